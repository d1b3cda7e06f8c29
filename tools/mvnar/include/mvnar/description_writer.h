// Writes a package's description XML (root "mvndescription"), the text the framework parses.
#pragma once

#include <string>

#include "mvnar/package_model.h"

namespace mvn::mvnar {

std::string writeDescription(const PackageDescription& package);

}  // namespace mvn::mvnar
