// The engine binary: what the linker produces from pushed assemblies and the engine evaluates.
// A versioned binary of its own ("MVNBIN", see docs/formats.md). Inputs and nodes are flat across all
// pushed graphs; every reference is an index into this binary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mvn/asm/types.h"

namespace mvn::asm_ {

struct BinaryParam {
  enum class Kind : uint8_t { Constant = 0, Input = 1 };
  Kind kind = Kind::Constant;
  Value constant;
  uint32_t input = 0;                  // Kind::Input: index into Binary::inputs
};

struct BinaryNode {
  uint32_t op = 0;                     // index into opTable()
  std::vector<BinaryParam> params;     // one per op parameter
  std::vector<uint32_t> imageInputs;   // earlier node indices or NoNode
  static constexpr uint32_t NoNode = 0xFFFFFFFFu;
};

struct BinaryInput {
  uint32_t uid = 0;                    // final uid after collision renaming
  std::string identifier;
  IOType type = IOType::Float;
  Value defaultValue;
  uint32_t graphUid = 0;               // the tag of the push it came from
};

// Where one channel of a created output comes from.
struct ChannelSource {
  static constexpr uint32_t None = 0xFFFFFFFFu;
  uint32_t output = None;              // index into Binary::outputs, None: channel is 0
  uint32_t channel = 0;                // 0-3 of that output's RGBA result
  float rangeLow = 0.f, rangeHigh = 1.f;  // the source channel's [0,1] is mapped onto [low, high]
};

struct BinaryOutput {
  uint32_t uid = 0;                    // final uid
  std::string identifier;
  IOType type = IOType::Image;
  uint32_t format = 0;
  uint32_t mipmaps = 0;
  bool relativeSize = true;
  int32_t widthLog2 = 0, heightLog2 = 0;
  // Absolute size overrides in pixels, 0 when not overridden.
  uint32_t widthOverride = 0, heightOverride = 0;
  uint32_t flip = 0;                   // 0 none, 1 horizontal, 2 vertical, 3 both
  uint32_t node = 0;                   // index into Binary::nodes
  uint32_t sizeInput = NoInput;        // index of the "$outputsize" input of its graph, or NoInput
  bool remapped = false;               // channels[] replace the node's channels
  std::array<ChannelSource, 4> channels{};
  uint32_t graphUid = 0;
  static constexpr uint32_t NoInput = 0xFFFFFFFFu;
};

struct Binary {
  std::vector<BinaryInput> inputs;
  std::vector<BinaryNode> nodes;       // topological order
  std::vector<BinaryOutput> outputs;
};

constexpr uint32_t BinaryVersion = 1;

std::string encodeBinary(const Binary& binary);
// Decodes and validates (magic, version, bounds, types, op parameters, references to earlier nodes,
// channel sources naming image outputs). Returns false with a reason on any fault.
bool decodeBinary(const void* data, size_t size, Binary& out, std::string& error);

}  // namespace mvn::asm_

namespace mvn::asm_ {

// The cache mapping that the linker hands out after a link and the engine reads in its cache transfer:
// for each node of the new binary, the index of the node of the previous binary that computes the same
// thing (same op, parameters and upstream nodes), or CacheMapping::None.
struct CacheMapping {
  static constexpr uint32_t Magic = 0x4D4E5643u;  // "CVNM"
  static constexpr uint32_t None = 0xFFFFFFFFu;
  uint32_t magic = Magic;
  uint32_t nodeCount = 0;
  const uint32_t* previousNode = nullptr;  // nodeCount entries
};

}  // namespace mvn::asm_
