#include "render/texturedata.h"

#include <emmintrin.h>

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

namespace {

// Texels that already are R, G, B, A floats copy straight in and out.
bool isFloatRgba(const RasterLayout& layout) {
  return layout.component == Component::Float && std::strcmp(layout.channels, "RGBA") == 0;
}

void decodeTexels(const RasterLayout& layout, const uint8_t* texels, unsigned int width, float* rgba) {
  const unsigned int bpp = layout.bytesPerPixel();
  if (isFloatRgba(layout)) {
    std::memcpy(rgba, texels, static_cast<size_t>(width) * bpp);
    return;
  }
  for (unsigned int x = 0; x < width; ++x) decodeTexel(layout, texels + static_cast<size_t>(x) * bpp, rgba + x * 4);
}

// Copies into texture levels past the caches: they are far larger than the caches and nothing reads
// them right after an update. Stretches of 16 aligned target bytes are streamed, the ends copied.
void streamBytes(uint8_t* target, const uint8_t* source, size_t bytes) {
  const size_t head = std::min(bytes, (16 - reinterpret_cast<uintptr_t>(target) % 16) % 16);
  std::memcpy(target, source, head);
  size_t done = head;
  for (; done + 16 <= bytes; done += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(target + done),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + done)));
  std::memcpy(target + done, source + done, bytes - done);
}

// One row of a level from two rows of the level above, each texel the average of a 2 x 2 block; an odd
// edge repeats its last column. The rows are read through unaligned vector loads, so they may lie in any
// memory that holds floats.
void averageRows(const float* top, const float* bottom, unsigned int aboveWidth, unsigned int width, float* out) {
  const unsigned int pairs = std::min(width, aboveWidth / 2);
  auto average = [&](size_t left, size_t right, float* texel) {
    const __m128 sum = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_loadu_ps(top + left), _mm_loadu_ps(top + right)), _mm_loadu_ps(bottom + left)),
        _mm_loadu_ps(bottom + right));
    _mm_storeu_ps(texel, _mm_mul_ps(sum, _mm_set1_ps(0.25f)));
  };
  for (unsigned int x = 0; x < pairs; ++x) average(8 * size_t(x), 8 * size_t(x) + 4, out + 4 * x);
  for (unsigned int x = pairs; x < width; ++x) {
    const size_t last = static_cast<size_t>(std::min(2 * x, aboveWidth - 1)) * 4;
    average(last, last, out + 4 * x);
  }
}

}  // namespace

void TextureData::decodeRow(unsigned int level, unsigned int row, float* rgba) const {
  decodeTexels(*layout, &levels[level][row * levelRowBytes(level)], levelWidth(level), rgba);
}

void TextureData::storeRow(unsigned int level, unsigned int row, float* rgba) {
  const unsigned int w = levelWidth(level), bpp = layout->bytesPerPixel();
  uint8_t* texels = &levels[level][row * levelRowBytes(level)];
  if (isFloatRgba(*layout)) {
    streamBytes(texels, reinterpret_cast<const uint8_t*>(rgba), static_cast<size_t>(w) * bpp);
    return;
  }
  for (unsigned int x = 0; x < w; ++x) encodeTexel(*layout, rgba + x * 4, texels + static_cast<size_t>(x) * bpp);
  decodeRow(level, row, rgba);
}

std::vector<float> TextureData::decodeLevel(unsigned int level) const {
  unsigned int w = levelWidth(level), h = levelHeight(level);
  std::vector<float> out(static_cast<size_t>(w) * h * 4);
  for (unsigned int y = 0; y < h; ++y) decodeRow(level, y, &out[static_cast<size_t>(y) * w * 4]);
  return out;
}

namespace {

// Builds the mipmap levels while the rows of level 0 pass by: each pair of rows of a level, as stored,
// gives one row of the level below, so every level comes from one pass over level 0 with the rows it
// needs still in cache.
class MipmapCascade {
 public:
  explicit MipmapCascade(TextureData& texture) : mTexture(texture), mRows(texture.levels.size()) {
    for (unsigned int level = 0; level < mRows.size(); ++level)
      for (std::vector<float>& row : mRows[level].buffers)
        row.resize(static_cast<size_t>(texture.levelWidth(level)) * 4);
  }

  // Room for row `row` of `level`, four floats per texel, to pass to `add`.
  float* rowBuffer(unsigned int level, unsigned int row) { return mRows[level].buffers[row % 2].data(); }

  // Takes row `row` of `level` as stored, which stays readable until the row after it is added; with the
  // row it pairs with, makes a row of the next level.
  void add(unsigned int level, unsigned int row, const float* rgba) {
    const unsigned int next = level + 1;
    if (next >= mRows.size()) return;
    const unsigned int y = row / 2;
    // The last row of an odd height has no pair and is left out.
    if (y >= mTexture.levelHeight(next)) return;
    // A level one row high repeats it.
    if (row % 2 == 0 && mTexture.levelHeight(level) > 1) {
      mRows[level].waiting = rgba;
      return;
    }
    const float* top = row % 2 == 0 ? rgba : mRows[level].waiting;
    float* out = rowBuffer(next, y);
    averageRows(top, rgba, mTexture.levelWidth(level), mTexture.levelWidth(next), out);
    // The next level averages what this one stores.
    mTexture.storeRow(next, y, out);
    add(next, y, out);
  }

 private:
  struct LevelRows {
    std::vector<float> buffers[2];
    const float* waiting = nullptr;
  };
  TextureData& mTexture;
  std::vector<LevelRows> mRows;
};

}  // namespace

void TextureData::replaceLevel0(const void* pixels, unsigned int rowPitch, bool generateMipmaps) {
  const size_t rowBytes = levelRowBytes(0);
  const size_t pitch = rowPitch ? rowPitch : rowBytes;
  const std::vector<uint8_t> black(pixels ? 0 : rowBytes, 0);
  MipmapCascade cascade(*this);
  for (unsigned int row = 0; row < desc.fHeight; ++row) {
    const uint8_t* source = pixels ? static_cast<const uint8_t*>(pixels) + row * pitch : black.data();
    streamBytes(&levels[0][row * rowBytes], source, rowBytes);
    if (!generateMipmaps || levels.size() == 1) continue;
    // Level 0 stores the source bytes as they are, so the source row, still in cache, stands for it.
    if (isFloatRgba(*layout)) {
      cascade.add(0, row, reinterpret_cast<const float*>(source));
    } else {
      float* rgba = cascade.rowBuffer(0, row);
      decodeTexels(*layout, source, desc.fWidth, rgba);
      cascade.add(0, row, rgba);
    }
  }
  _mm_sfence();
}

}  // namespace render
}  // namespace mimpl
