#pragma once
// The texel layouts of the raster formats the viewport can store: channels in memory order, their
// component type, and conversion of one texel to and from four floats.
#include <cstdint>

namespace mimpl {
namespace render {

enum class Component { UNorm8, UNorm16, Half, Float };

struct RasterLayout {
  int format;
  // One letter per channel in memory order: R, G, B, A, L (luminance), X (padding).
  const char* channels;
  Component component;
  unsigned int channelCount() const;
  unsigned int bytesPerPixel() const;
  bool hasAlpha() const;
};

// The layout of a raster format value; null for formats that textures cannot use (compressed,
// depth, signed and packed formats).
const RasterLayout* rasterLayout(int format);
// Reads one texel as R, G, B, A; missing colour channels are 0 and a missing alpha is 1. Integer
// formats read as normalised values.
void decodeTexel(const RasterLayout& layout, const uint8_t* texel, float rgba[4]);
void encodeTexel(const RasterLayout& layout, const float rgba[4], uint8_t* texel);

}  // namespace render
}  // namespace mimpl
