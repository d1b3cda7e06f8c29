// The assembly: a package's compiled graphs, as the packer writes them into an archive and the linker
// reads them. A versioned binary of its own ("MVNASM", see docs/formats.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mvn/asm/types.h"

namespace mvn::asm_ {

// Where a node parameter takes its value from.
struct ParamSource {
  enum class Kind : uint8_t { Constant = 0, Input = 1 };
  Kind kind = Kind::Constant;
  Value constant;          // Kind::Constant: type equals the parameter's type
  uint32_t inputUid = 0;   // Kind::Input: uid of an input of the same graph, type allowed by bindingAllowed
};

struct Node {
  uint32_t op = 0;                     // index into opTable()
  std::vector<ParamSource> params;     // exactly one per parameter of the op, in table order
  // One per image input of the op, in table order: index of an earlier node of the same graph whose
  // result is an image, or NoNode when an optional input is left unconnected.
  std::vector<uint32_t> imageInputs;
  static constexpr uint32_t NoNode = 0xFFFFFFFFu;
};

struct GraphInput {
  uint32_t uid = 0;
  std::string identifier;
  IOType type = IOType::Float;
  Value defaultValue;                  // type equals `type`; images have no constant
};

struct GraphOutput {
  uint32_t uid = 0;
  std::string identifier;
  IOType type = IOType::Image;
  uint32_t format = 0;                 // engine pixel format (images)
  uint32_t mipmaps = 0;                // 0: full chain, n: n levels (images)
  bool relativeSize = true;            // size is "$outputsize" plus the log2 offsets, else absolute log2
  int32_t widthLog2 = 0, heightLog2 = 0;
  uint32_t node = 0;                   // node whose result this output delivers
  // uid of the graph's "$outputsize" input (int2, log2 width and height), 0 when the graph has none.
  uint32_t sizeInputUid = 0;
};

struct Graph {
  std::string packageUrl;              // identity of the graph inside its package
  std::vector<GraphInput> inputs;
  std::vector<GraphOutput> outputs;
  std::vector<Node> nodes;             // topological order: a node only reads earlier nodes
};

struct Assembly {
  uint32_t packageUid = 0;
  std::vector<Graph> graphs;
};

constexpr uint32_t AssemblyVersion = 1;

std::string encodeAssembly(const Assembly& assembly);
// Decodes and validates everything: magic and version, bounds of every count and string, value types,
// op ids and parameter counts and types, bindings to inputs of the same graph, image inputs pointing to
// earlier image nodes (so no cycle), output nodes of the right kind, uids unique within the package.
// Returns false with a reason in `error` (and `out` unspecified) when anything is wrong.
bool decodeAssembly(const void* data, size_t size, Assembly& out, std::string& error);

}  // namespace mvn::asm_
