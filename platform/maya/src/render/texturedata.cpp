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

namespace {
// Texels that already are R, G, B, A floats copy straight in and out.
bool isFloatRgba(const RasterLayout& layout) {
  return layout.component == Component::Float && std::strcmp(layout.channels, "RGBA") == 0;
}
}  // namespace

void TextureData::decodeRow(unsigned int level, unsigned int row, float* rgba) const {
  unsigned int w = levelWidth(level), bpp = layout->bytesPerPixel();
  const uint8_t* texels = &levels[level][row * levelRowBytes(level)];
  if (isFloatRgba(*layout)) {
    std::memcpy(rgba, texels, static_cast<size_t>(w) * bpp);
    return;
  }
  for (unsigned int x = 0; x < w; ++x) decodeTexel(*layout, texels + static_cast<size_t>(x) * bpp, rgba + x * 4);
}

void TextureData::encodeRow(unsigned int level, unsigned int row, const float* rgba) {
  unsigned int w = levelWidth(level), bpp = layout->bytesPerPixel();
  uint8_t* texels = &levels[level][row * levelRowBytes(level)];
  if (isFloatRgba(*layout)) {
    std::memcpy(texels, rgba, static_cast<size_t>(w) * bpp);
    return;
  }
  for (unsigned int x = 0; x < w; ++x) encodeTexel(*layout, rgba + x * 4, texels + static_cast<size_t>(x) * bpp);
}

std::vector<float> TextureData::decodeLevel(unsigned int level) const {
  unsigned int w = levelWidth(level), h = levelHeight(level);
  std::vector<float> out(static_cast<size_t>(w) * h * 4);
  for (unsigned int y = 0; y < h; ++y) decodeRow(level, y, &out[static_cast<size_t>(y) * w * 4]);
  return out;
}

void TextureData::generateMipmaps() {
  // Each level from the level above, two rows at a time, through buffers reused for every row.
  std::vector<float> top, bottom, row;
  for (unsigned int level = 1; level < levels.size(); ++level) {
    unsigned int aw = levelWidth(level - 1), ah = levelHeight(level - 1);
    unsigned int w = levelWidth(level), h = levelHeight(level);
    top.resize(static_cast<size_t>(aw) * 4);
    bottom.resize(static_cast<size_t>(aw) * 4);
    row.resize(static_cast<size_t>(w) * 4);
    for (unsigned int y = 0; y < h; ++y) {
      // An odd edge repeats its last row or column.
      decodeRow(level - 1, std::min(2 * y, ah - 1), top.data());
      decodeRow(level - 1, std::min(2 * y + 1, ah - 1), bottom.data());
      const float* t = top.data();
      const float* b = bottom.data();
      float* out = row.data();
      // Texels with both columns above, then the repeated last column of an odd width.
      unsigned int pairs = std::min(w, aw / 2);
      for (unsigned int x = 0; x < pairs; ++x, t += 8, b += 8, out += 4)
        for (int c = 0; c < 4; ++c) out[c] = (t[c] + t[c + 4] + b[c] + b[c + 4]) / 4.0f;
      for (unsigned int x = pairs; x < w; ++x, out += 4) {
        size_t last = static_cast<size_t>(std::min(2 * x, aw - 1)) * 4;
        for (int c = 0; c < 4; ++c)
          out[c] = (top[last + c] + top[last + c] + bottom[last + c] + bottom[last + c]) / 4.0f;
      }
      encodeRow(level, y, row.data());
    }
  }
}

}  // namespace render
}  // namespace mimpl
