// Turns an output's node result into what the client receives: a texture of the output's format with
// its mipmap chain, flip and channel remapping applied, or the bytes of a value.
#pragma once

#include <cstdint>
#include <memory>

#include "evaluator.h"
#include "morvane_engine.h"
#include "pixelformat.h"

namespace mvn::engine {

// Levels of a full chain down to 1 x 1, or `requested` levels when that is fewer.
int mipLevelCount(int width, int height, uint32_t requested);
// Bytes of an image output's texture with its levels at width x height.
uint64_t textureBytes(const asm_::BinaryOutput& output, int width, int height);
// Working memory an output needs at width x height: its texture and two four-channel float node results
// of that size (a node and the input it reads), the least any chain of operations holds at once.
uint64_t workingMemory(const asm_::BinaryOutput& output, int width, int height);

// An image output being encoded: the texture and the remaining bands. Kept across a stop.
struct OutputEncoding {
  uint32_t output = 0;
  int width = 0, height = 0;
  TextureAgnostic texture{};
  PartialNode work;
};

enum class Produced { Done, Interrupted, OutOfMemory };

// Allocates the `bytes` of an image output's texture (`levelCount` levels of `layout` at width x height)
// through the context and starts `encoding` with its record; null when the allocation failed.
uint8_t* beginEncoding(const Evaluation& evaluation, uint32_t output, int width, int height, const PixelLayout& layout,
                       int levelCount, size_t bytes, OutputEncoding& encoding);

// Starts the encoding of an image output: evaluates its node and channel sources, allocates the
// texture through the context. `encoding` is filled unless the result is OutOfMemory or Interrupted.
Produced prepareImageOutput(const Evaluation& evaluation, uint32_t output, int width, int height,
                            OutputEncoding& encoding);
// Runs (or resumes) an encoding; Done leaves the finished texture in encoding.texture.
Produced runImageOutput(const Evaluation& evaluation, OutputEncoding& encoding);
// The 16 bytes of a value output: floats or 32-bit integers by the output's type, unused ones 0.
// Image nodes upstream of the value (an average, say) are computed at width x height.
Produced produceValueOutput(const Evaluation& evaluation, uint32_t output, int width, int height,
                            uint8_t bytes[16]);

}  // namespace mvn::engine
