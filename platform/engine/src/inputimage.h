// An image input's pixels as the engine keeps them: copied out of the client's texture (level 0) into
// four float planes, with a hash of the content that enters the cache keys of the nodes reading it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "morvane_engine.h"

namespace mvn::engine {

struct InputImage {
  int width = 0, height = 0;
  std::vector<float> rgba;  // planar: channel c starts at c * width * height
  uint64_t contentHash = 0;

  const float* plane(int c) const { return rgba.data() + static_cast<size_t>(c) * width * height; }
};

// Copies a client texture; null when the record is unusable (no pixels, zero size, compressed or
// unknown format).
std::shared_ptr<const InputImage> readInputImage(const MorvaneTexture& texture);

}  // namespace mvn::engine
