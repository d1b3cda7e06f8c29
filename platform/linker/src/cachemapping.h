// Relates the nodes of one link's binary to the previous link's by structural identity: the same op,
// the same constants, parameters bound to the same inputs (by push tag and assembly uid, so renaming
// does not matter) and the same upstream structure.
#pragma once

#include <cstdint>
#include <vector>

#include "binarybuilder.h"

namespace mvn::linker {

// For each node of `current`, the index of a node of `previous` that computes the same thing, or
// CacheMapping::None.
std::vector<uint32_t> mapNodes(const LinkedBinary& previous, const LinkedBinary& current);

}  // namespace mvn::linker
