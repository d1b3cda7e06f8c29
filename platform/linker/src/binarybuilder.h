// Turns a link session into one engine binary: every input of every push, only the nodes that the
// delivered outputs need (renumbered, order kept), and the selected and created outputs together with
// any output they take channels from.
#pragma once

#include <cstdint>
#include <vector>

#include "linksession.h"
#include "mvn/asm/binary.h"

namespace mvn::linker {

// Where a binary input came from, stable across links whatever renaming happened: the tag of its push
// and its uid in the assembly.
struct InputOrigin {
  uint32_t graphUid = 0;
  uint32_t assemblyUid = 0;
};

struct LinkedBinary {
  asm_::Binary binary;
  std::vector<InputOrigin> inputOrigins;  // one per binary input
};

LinkedBinary buildBinary(const LinkSession& session);

}  // namespace mvn::linker
