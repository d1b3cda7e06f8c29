/*
 * Estimates the memory a render needs from descriptions alone, without rendering. Each output's
 * size is settled as a pair of log2 values, then turned into the bytes of its delivered texture
 * with mipmaps and the bytes of the float planes its node and that node's image inputs occupy. The
 * total adds up the textures but takes the largest working set, so it models outputs that are
 * rendered one at a time while their finished textures are kept.
 */
#include "mvnar/render_memory.h"

#include <algorithm>

#include "mvn/asm/optable.h"

namespace mvn::mvnar {

namespace {

// Bytes per pixel of a node's result in the engine: four float planes for colour, one for grayscale.
uint64_t nodeBytesPerPixel(const asm_::Graph& graph, uint32_t node) {
  // An index past the node list counts as zero bytes, which keeps the table lookup below within
  // bounds.
  if (node >= graph.nodes.size()) return 0;
  switch (asm_::opTable()[graph.nodes[node].op].result) {
    case asm_::ResultKind::Color: return 4 * sizeof(float);
    case asm_::ResultKind::Gray: return sizeof(float);
    default: return 0;
  }
}

uint64_t textureBytes(const asm_::GraphOutput& output, std::pair<int, int> sizeLog2) {
  if (output.type != asm_::IOType::Image) return 0;
  // Block-compressed codes are delivered in their nearest uncompressed layout.
  const uint64_t pixelBytes = std::max(1u, asm_::bytesPerPixel(output.format & ~asm_::PixelFormat::Compressed));
  // A 512x128 texture has log2 sizes 9 and 7, so its full chain is 9 + 1 = 10 levels down to 1x1.
  // A mipmaps value of 0 asks for that chain, and a larger count is cut to it.
  const int fullChain = std::max(sizeLog2.first, sizeLog2.second) + 1;
  const int levels = output.mipmaps == 0 ? fullChain : std::min<int>(output.mipmaps, fullChain);
  uint64_t bytes = 0;
  // The shorter side stays at one pixel once its exponent reaches zero: log2 sizes (2, 0) give 4 +
  // 2 + 1 = 7 pixels.
  for (int level = 0; level < levels; ++level)
    bytes += (uint64_t{1} << std::max(0, sizeLog2.first - level)) * (uint64_t{1} << std::max(0, sizeLog2.second - level)) *
             pixelBytes;
  return bytes;
}

}  // namespace

std::pair<int, int> outputSizeLog2(const asm_::GraphOutput& output, std::pair<int, int> base) {
  // The sums are made in 64 bits and clamped afterwards, so an extreme relative offset ends at a
  // limit instead of wrapping. A base of 9 with an offset of -12 gives 0.
  int64_t width = output.widthLog2, height = output.heightLog2;
  if (output.relativeSize) {
    width += base.first;
    height += base.second;
  }
  return {static_cast<int>(std::clamp<int64_t>(width, 0, MaxNodeSizeLog2)),
          static_cast<int>(std::clamp<int64_t>(height, 0, MaxNodeSizeLog2))};
}

OutputMemory outputMemory(const asm_::Graph& graph, const asm_::GraphOutput& output, std::pair<int, int> sizeLog2) {
  OutputMemory memory;
  memory.textureBytes = textureBytes(output, sizeLog2);
  uint64_t perPixel = nodeBytesPerPixel(graph, output.node);
  if (output.node < graph.nodes.size())
    for (uint32_t input : graph.nodes[output.node].imageInputs) perPixel += nodeBytesPerPixel(graph, input);
  // Width times height is 2 to the sum of the exponents, so both must be non-negative, as
  // outputSizeLog2() delivers them. A colour node with one gray input at (9, 9) needs 20 << 18 =
  // 5242880 bytes.
  memory.workingBytes = perPixel << (sizeLog2.first + sizeLog2.second);
  return memory;
}

uint64_t renderMemory(const std::vector<OutputMemory>& outputs) {
  uint64_t textures = 0, working = 0;
  for (const OutputMemory& output : outputs) {
    textures += output.textureBytes;
    working = std::max(working, output.workingBytes);
  }
  return textures + working;
}

}  // namespace mvn::mvnar
