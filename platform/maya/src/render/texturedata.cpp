#include "render/texturedata.h"

#include <algorithm>
#include <cstring>

namespace mimpl {
namespace render {

unsigned int mipLevelCount(const MHWRender::MTextureDescription& desc) {
  unsigned int full = 1;
  for (unsigned int size = std::max(desc.fWidth, desc.fHeight); size > 1; size >>= 1) ++full;
  return desc.fMipmaps == 0 ? full : std::min(desc.fMipmaps, full);
}

unsigned int TextureData::levelWidth(unsigned int level) const { return std::max(1u, desc.fWidth >> level); }
unsigned int TextureData::levelHeight(unsigned int level) const { return std::max(1u, desc.fHeight >> level); }

void TextureData::setLevel0(const void* pixels, unsigned int rowPitch) {
  std::vector<uint8_t>& level = levels[0];
  size_t rowBytes = levelRowBytes(0);
  if (!pixels) {
    std::fill(level.begin(), level.end(), 0);
    return;
  }
  size_t pitch = rowPitch ? rowPitch : rowBytes;
  const auto* source = static_cast<const uint8_t*>(pixels);
  for (unsigned int row = 0; row < desc.fHeight; ++row)
    std::memcpy(&level[row * rowBytes], source + row * pitch, rowBytes);
}

std::vector<float> TextureData::decodeLevel(unsigned int level) const {
  unsigned int w = levelWidth(level), h = levelHeight(level);
  std::vector<float> out(static_cast<size_t>(w) * h * 4);
  unsigned int bpp = layout->bytesPerPixel();
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) decodeTexel(*layout, &levels[level][i * bpp], &out[i * 4]);
  return out;
}

void TextureData::generateMipmaps() {
  unsigned int bpp = layout->bytesPerPixel();
  for (unsigned int level = 1; level < levels.size(); ++level) {
    std::vector<float> above = decodeLevel(level - 1);
    unsigned int aw = levelWidth(level - 1), ah = levelHeight(level - 1);
    unsigned int w = levelWidth(level), h = levelHeight(level);
    for (unsigned int y = 0; y < h; ++y) {
      for (unsigned int x = 0; x < w; ++x) {
        float sum[4] = {0, 0, 0, 0};
        int count = 0;
        for (unsigned int dy = 0; dy < 2; ++dy)
          for (unsigned int dx = 0; dx < 2; ++dx) {
            unsigned int sx = std::min(2 * x + dx, aw - 1), sy = std::min(2 * y + dy, ah - 1);
            const float* t = &above[(static_cast<size_t>(sy) * aw + sx) * 4];
            for (int c = 0; c < 4; ++c) sum[c] += t[c];
            ++count;
          }
        for (float& s : sum) s /= static_cast<float>(count);
        encodeTexel(*layout, sum, &levels[level][(static_cast<size_t>(y) * w + x) * bpp]);
      }
    }
  }
}

}  // namespace render
}  // namespace mimpl
