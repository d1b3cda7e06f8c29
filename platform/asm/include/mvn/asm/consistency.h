// Agreement between an archive's description XML and its assembly: everything the description names
// must exist in the assembly, so that nothing inconsistent reaches the framework.
#pragma once

#include <string>

#include "mvn/asm/assembly.h"

namespace mvn::asm_ {

// Checks every "input" and "output" element of the description's graphs ("mvndescription"/"graphs"/
// "graph"/"inputs"|"outputs") and global inputs ("mvndescription"/"global"/"inputs"): each must name by
// "uid" an input or output of the assembly with the same "type" (an output without "type" is an
// image), and image outputs must give the assembly's "format" (0 when absent). Inputs without a type or of a type that is no input type are skipped, as the framework skips
// them. Numbers are read as the framework reads them (formatted extraction, 0 when unreadable).
// Returns false with a reason when the XML is no description or anything disagrees.
bool checkConsistency(const std::string& descriptionXml, const Assembly& assembly, std::string& error);

}  // namespace mvn::asm_
