// An image input's pixels as the engine keeps them: copied out of the client's texture (level 0) into
// four float planes, with a hash of the content that enters the cache keys of the nodes reading it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "morvane_engine.h"
#include "nodeimage.h"

namespace mvn::engine {

struct InputImage {
  int width = 0, height = 0;
  std::vector<float> rgba;  // planar: channel c starts at c * width * height
  uint64_t contentHash = 0;
  // The copy a device back end made of it on first use (one upload per image).
  mutable std::shared_ptr<const DeviceImage> device;

  const float* plane(int c) const { return rgba.data() + static_cast<size_t>(c) * width * height; }
};

// Copies a client texture; null when the record is unusable (no pixels, zero size, compressed or
// unknown format).
std::shared_ptr<const InputImage> readInputImage(const MorvaneTexture& texture);

}  // namespace mvn::engine
