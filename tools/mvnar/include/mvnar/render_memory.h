// The least memory that rendering outputs needs, to refuse sizes beyond the memory budget before the
// engine is asked for them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "mvn/asm/assembly.h"

namespace mvn::mvnar {

// Memory the engine may use for a render of the tool.
constexpr uint64_t RenderMemoryBudget = 1ull << 30;
// log2 of the largest width and height the engine is asked to compute (8192 pixels).
constexpr int MaxNodeSizeLog2 = 13;

// log2 width and height of an output: its absolute size, or its offset from the "$outputsize" value
// `outputSizeLog2`, within 0..MaxNodeSizeLog2 as the engine limits it.
std::pair<int, int> outputSizeLog2(const asm_::GraphOutput& output, std::pair<int, int> outputSizeLog2);

struct OutputMemory {
  uint64_t textureBytes = 0;  // the delivered texture with its mipmap levels; 0 for a value
  uint64_t workingBytes = 0;  // the output node's result and its image inputs, held at once as planar floats
};

// What computing and delivering one output of `graph` at that size holds at least.
OutputMemory outputMemory(const asm_::Graph& graph, const asm_::GraphOutput& output, std::pair<int, int> sizeLog2);
// At least what a render of all of them needs: every texture (each is held until written) and the
// largest working set.
uint64_t renderMemory(const std::vector<OutputMemory>& outputs);

}  // namespace mvn::mvnar
