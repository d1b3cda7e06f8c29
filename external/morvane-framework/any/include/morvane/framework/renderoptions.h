// Options handed to the engine by the renderer.
#pragma once

#include <cstdint>

namespace MorvaneAir {

struct RenderOptions {
  std::uint64_t mMemoryBudget = 0;  // engine memory budget in bytes
  std::uint64_t mCpuCount = 0;      // processor cores the engine may use
  std::uint64_t mMaxNodeSize = 0;   // log2 of the largest node width and height
};

}  // namespace MorvaneAir
