/*
 * Turns a client texture into four planar float channels and hashes those decoded floats, not the
 * client's bytes, so the hash follows what the nodes will read.
 */
#include "inputimage.h"

#include "contenthash.h"
#include "pixelformat.h"

namespace mvn::engine {

std::shared_ptr<const InputImage> readInputImage(const MorvaneTexture& texture) {
  PixelLayout layout;
  if (!texture.pixels || texture.width == 0 || texture.height == 0 || !uncompressedLayout(texture.format, layout))
    return nullptr;
  auto image = std::make_shared<InputImage>();
  image->width = texture.width;
  image->height = texture.height;
  const size_t count = static_cast<size_t>(image->width) * image->height;
  image->rgba.resize(count * 4);
  float* planes[4];
  for (int c = 0; c < 4; ++c) planes[c] = image->rgba.data() + c * count;
  const auto* pixels = static_cast<const uint8_t*>(texture.pixels);
  decodePixels(layout, pixels, count, planes);
  ContentHash hash;
  // The size goes in first because the pixels alone are ambiguous: 2x8 and 4x4 images both hold 64
  // floats.
  hash.add(static_cast<uint64_t>(image->width) << 32 | image->height);
  hash.addBytes(image->rgba.data(), image->rgba.size() * sizeof(float));
  image->contentHash = hash.value();
  return image;
}

}  // namespace mvn::engine
