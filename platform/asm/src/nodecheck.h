// Validation shared by the assembly and binary decoders: a node against its op's table entry and an
// output against the node it delivers. Each check returns an empty string when all is well, else the
// reason (without the "graph g: node n:" prefix that the caller adds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mvn/asm/optable.h"
#include "mvn/asm/types.h"

namespace mvn::asm_ {

// Bounds of the log2 size fields: offsets to "$outputsize" for relative sizes, exponents for absolute.
constexpr int32_t MaxRelativeLog2 = 16;
constexpr int32_t MaxAbsoluteLog2 = 16;

// What a decoder knows about one parameter of a node.
struct ParamCheck {
  bool bound = false;          // bound to an input rather than a constant
  IOType type = IOType::Float; // the constant's type or the bound input's type
};

// `earlierResults` holds the result kind of every node before this one.
std::string checkNode(uint32_t op, const std::vector<ParamCheck>& params,
                      const std::vector<uint32_t>& imageInputs, const std::vector<ResultKind>& earlierResults);

// Output fields common to assemblies and binaries; `result` is the kind of the delivering node.
struct OutputCheck {
  IOType type = IOType::Image;
  uint32_t format = 0;
  uint32_t mipmaps = 0;
  bool relativeSize = true;
  int32_t widthLog2 = 0, heightLog2 = 0;
  ResultKind result = ResultKind::Color;
};
std::string checkOutput(const OutputCheck& output);

}  // namespace mvn::asm_
