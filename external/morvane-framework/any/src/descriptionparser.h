// Parsing of an archive's description XML into the package's graphs.
#pragma once

#include "morvane/framework/package.h"

namespace MorvaneAir {

// Fills `package.mUid` and `package.mGraphs` from `package.mDescriptionXml`; on failure the graphs are
// left empty and false is returned.
bool parseDescription(PackageDesc& package);

}  // namespace MorvaneAir
