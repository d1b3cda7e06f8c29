// "mvnar info": what an archive holds, as readable tables.
#pragma once

#include <ostream>
#include <string>

namespace mvn::mvnar {

// Reads the container, decodes the assembly and parses the description; false with a reason in
// `error` (and nothing printed) when any of them is damaged.
bool describeArchive(const std::string& archiveBytes, std::ostream& out, std::string& error);

}  // namespace mvn::mvnar
