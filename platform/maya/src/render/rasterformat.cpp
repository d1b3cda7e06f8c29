/*
 * Converts single texels between their stored bytes and four RGBA floats, for the formats listed
 * in one table. rasterLayout finds the entry for a format, and decodeTexel and encodeTexel walk
 * its channel string, which gives the channels in memory order. Each channel goes through
 * readComponent or writeComponent, which handle the number type.
 */
#include "render/rasterformat.h"

#include <maya/MViewport2Renderer.h>

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mimpl {
namespace render {

namespace {
using namespace MHWRender;

// A format is supported when it has a row here. Each letter takes one component: L is grey, and X
// is padding that carries no value.
const RasterLayout kLayouts[] = {
    {kA8, "A", Component::UNorm8},
    {kR8_UNORM, "R", Component::UNorm8},
    {kR8_UINT, "R", Component::UNorm8},
    {kL8, "L", Component::UNorm8},
    {kR16_FLOAT, "R", Component::Half},
    {kR16_UNORM, "R", Component::UNorm16},
    {kR16_UINT, "R", Component::UNorm16},
    {kL16, "L", Component::UNorm16},
    {kR8G8_UNORM, "RG", Component::UNorm8},
    {kR32_FLOAT, "R", Component::Float},
    {kR16G16_FLOAT, "RG", Component::Half},
    {kR16G16_UNORM, "RG", Component::UNorm16},
    {kR8G8B8A8_UNORM, "RGBA", Component::UNorm8},
    {kR8G8B8A8_UINT, "RGBA", Component::UNorm8},
    {kB8G8R8A8, "BGRA", Component::UNorm8},
    {kB8G8R8X8, "BGRX", Component::UNorm8},
    {kR8G8B8X8, "RGBX", Component::UNorm8},
    {kA8B8G8R8, "ABGR", Component::UNorm8},
    {kR32G32_FLOAT, "RG", Component::Float},
    {kR16G16B16A16_FLOAT, "RGBA", Component::Half},
    {kR16G16B16A16_UNORM, "RGBA", Component::UNorm16},
    {kR16G16B16A16_UINT, "RGBA", Component::UNorm16},
    {kR32G32B32_FLOAT, "RGB", Component::Float},
    {kR32G32B32A32_FLOAT, "RGBA", Component::Float},
};

unsigned int componentBytes(Component c) {
  switch (c) {
    case Component::UNorm8: return 1;
    case Component::UNorm16:
    case Component::Half: return 2;
    case Component::Float: return 4;
  }
  return 1;
}

// Multi-byte values are copied out with memcpy because a texel pointer need not be aligned for
// them.
float readComponent(Component c, const uint8_t* p) {
  switch (c) {
    case Component::UNorm8: return *p / 255.0f;
    case Component::UNorm16: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v / 65535.0f;
    }
    case Component::Half: {
      Imath::half h;
      uint16_t bits;
      std::memcpy(&bits, p, 2);
      h.setBits(bits);
      return static_cast<float>(h);
    }
    case Component::Float: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
  return 0.0f;
}

void writeComponent(Component c, float v, uint8_t* p) {
  // Clamped for the normalised types only; half and float store v itself, so values above 1
  // survive there. NaN becomes 0 because rounding it to an integer has no defined result.
  float unit = std::isnan(v) ? 0.0f : std::min(std::max(v, 0.0f), 1.0f);
  switch (c) {
    // Rounds to the nearest step: 0.5 * 255 = 127.5 is stored as 128 and reads back as about
    // 0.502.
    case Component::UNorm8: *p = static_cast<uint8_t>(std::lround(unit * 255.0f)); return;
    case Component::UNorm16: {
      auto s = static_cast<uint16_t>(std::lround(unit * 65535.0f));
      std::memcpy(p, &s, 2);
      return;
    }
    case Component::Half: {
      uint16_t bits = Imath::half(v).bits();
      std::memcpy(p, &bits, 2);
      return;
    }
    case Component::Float: std::memcpy(p, &v, 4); return;
  }
}

// L and X have no slot of their own and give -1, so callers must deal with them before using the
// result as an index.
int channelIndex(char c) {
  switch (c) {
    case 'R': return 0;
    case 'G': return 1;
    case 'B': return 2;
    case 'A': return 3;
    default: return -1;
  }
}
}  // namespace

unsigned int RasterLayout::channelCount() const { return static_cast<unsigned int>(std::strlen(channels)); }
// For example "BGRX" with 8-bit components takes 4 * 1 = 4 bytes, and "RGB" with floats takes 3 *
// 4 = 12.
unsigned int RasterLayout::bytesPerPixel() const { return channelCount() * componentBytes(component); }
// Padding does not count as alpha, so "BGRX" gives false.
bool RasterLayout::hasAlpha() const { return std::strchr(channels, 'A') != nullptr; }

// Null means the format has no row. Other results point into a static table and stay valid for the
// life of the program.
const RasterLayout* rasterLayout(int format) {
  for (const auto& l : kLayouts)
    if (l.format == format) return &l;
  return nullptr;
}

void decodeTexel(const RasterLayout& layout, const uint8_t* texel, float rgba[4]) {
  // Channels the format lacks keep these values: "RG" decodes with blue 0 and alpha 1, and "A"
  // alone gives black with the stored alpha.
  rgba[0] = rgba[1] = rgba[2] = 0.0f;
  rgba[3] = 1.0f;
  unsigned int size = componentBytes(layout.component);
  for (unsigned int i = 0; layout.channels[i]; ++i) {
    float v = readComponent(layout.component, texel + i * size);
    char c = layout.channels[i];
    // An X component is read but dropped, which leaves alpha at 1.
    if (c == 'L') rgba[0] = rgba[1] = rgba[2] = v;
    else if (channelIndex(c) >= 0) rgba[channelIndex(c)] = v;
  }
}

void encodeTexel(const RasterLayout& layout, const float rgba[4], uint8_t* texel) {
  unsigned int size = componentBytes(layout.component);
  for (unsigned int i = 0; layout.channels[i]; ++i) {
    char c = layout.channels[i];
    // Grey is taken from red alone, not from a mix of the three colours, and padding is written as
    // 1. Testing L and X first keeps -1 from being used as an index.
    float v = c == 'L' ? rgba[0] : c == 'X' ? 1.0f : rgba[channelIndex(c)];
    writeComponent(layout.component, v, texel + i * size);
  }
}

}  // namespace render
}  // namespace mimpl
