// The usage names that outputs and inputs give their channels ("baseColor", "normal", ...).
#pragma once

#include <string>
#include <vector>

namespace mvn::mvnar {

// The 37 texts in their fixed order; the last is "UNKNOWN".
const std::vector<std::string>& channelUsages();
bool isChannelUsage(const std::string& name);  // exact, case-sensitive

}  // namespace mvn::mvnar
