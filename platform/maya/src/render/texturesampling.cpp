/*
 * Evaluates a sampler state in software. sampleTexture turns the level of detail into one or two
 * mipmap levels, sampleLevel reads one texel or blends four in each, and texel fetches them after
 * address has mapped their indices into the level. Indices may lie outside the level until address
 * has handled them.
 */
#include "render/texturesampling.h"

#include <algorithm>
#include <cmath>

namespace mimpl {
namespace render {

using MHWRender::MSamplerState;

namespace {
// A texel index taken through an address mode; false for a border texel.
bool address(MSamplerState::TextureAddress mode, long i, long size, long& out) {
  switch (mode) {
    // The remainder of a negative index is negative in C++, hence the added size: with size 4, -1
    // gives 3 and 5 gives 1.
    case MSamplerState::kTexWrap: out = ((i % size) + size) % size; return true;
    case MSamplerState::kTexMirror: {
      // The pattern repeats every 2 * size texels, its second half reversed: with size 4, index 5
      // gives 2 and -1 gives 0.
      long m = ((i % (2 * size)) + 2 * size) % (2 * size);
      out = m < size ? m : 2 * size - 1 - m;
      return true;
    }
    // Mirrors once about zero, then clamps: with size 4, -3 gives 2 and -9 gives 3.
    case MSamplerState::kTexMirrorOnce: out = std::min(i < 0 ? -i - 1 : i, size - 1); return true;
    case MSamplerState::kTexBorder:
      out = i;
      return i >= 0 && i < size;
    case MSamplerState::kTexClamp:
    default: out = std::min(std::max(i, 0L), size - 1); return true;
  }
}

void texel(const TextureData& tex, const MHWRender::MSamplerStateDesc& s, unsigned int level, long x, long y,
           float rgba[4]) {
  long w = tex.levelWidth(level), h = tex.levelHeight(level), ax = 0, ay = 0;
  // Being outside on one axis is enough for the border colour.
  if (!address(s.addressU, x, w, ax) || !address(s.addressV, y, h, ay)) {
    std::copy(s.borderColor, s.borderColor + 4, rgba);
    return;
  }
  decodeTexel(*tex.layout, &tex.levels[level][(static_cast<size_t>(ay) * w + ax) * tex.layout->bytesPerPixel()], rgba);
}

void sampleLevel(const TextureData& tex, const MHWRender::MSamplerStateDesc& s, unsigned int level, bool linear,
                 float u, float t, float rgba[4]) {
  float x = u * tex.levelWidth(level), y = t * tex.levelHeight(level);
  if (!linear) {
    texel(tex, s, level, static_cast<long>(std::floor(x)), static_cast<long>(std::floor(y)), rgba);
    return;
  }
  // Texel centres lie at half coordinates. With width 4, u = 0.5 gives x = 1.5, an equal blend of
  // texels 1 and 2; u = 0 gives x0 = -1, which the address mode resolves.
  x -= 0.5f;
  y -= 0.5f;
  long x0 = static_cast<long>(std::floor(x)), y0 = static_cast<long>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  float c[4][4];
  texel(tex, s, level, x0, y0, c[0]);
  texel(tex, s, level, x0 + 1, y0, c[1]);
  texel(tex, s, level, x0, y0 + 1, c[2]);
  texel(tex, s, level, x0 + 1, y0 + 1, c[3]);
  for (int k = 0; k < 4; ++k)
    rgba[k] = (c[0][k] * (1 - fx) + c[1][k] * fx) * (1 - fy) + (c[2][k] * (1 - fx) + c[3][k] * fx) * fy;
}
}  // namespace

void sampleTexture(const TextureData& tex, const MHWRender::MSamplerStateDesc& s, float u, float t, float lod,
                   float rgba[4]) {
  // Filter bits: 0x01 linear between levels, 0x04 linear magnification, 0x10 linear minification.
  int filter = s.filter;
  // Needs at least one level, as the unsigned size would wrap below zero.
  float maxLevel = static_cast<float>(tex.levels.size() - 1);
  float level = std::min(std::max(lod + s.mipLODBias, s.minLOD), std::min(s.maxLOD, maxLevel));
  // Comes after the upper limit because a negative maxLOD could pull the level below 0, and the
  // level is converted to unsigned further down.
  level = std::max(level, 0.0f);
  bool minifying = lod > 0.0f;
  bool linear = (filter & (minifying ? 0x10 : 0x04)) != 0;
  // Magnification reads level 0 whatever the bias; minification without linear mip filtering takes
  // the nearest level, so 1.5 reads level 2.
  if (!(filter & 0x01) || !minifying) {
    sampleLevel(tex, s, static_cast<unsigned int>(minifying ? std::lround(level) : 0), linear, u, t, rgba);
    return;
  }
  auto lower = static_cast<unsigned int>(std::floor(level));
  // The last level has no successor and blends with itself. Otherwise level 1.25 takes 0.75 of
  // level 1 and 0.25 of level 2.
  unsigned int upper = std::min(lower + 1, static_cast<unsigned int>(maxLevel));
  float f = level - lower, a[4], b[4];
  sampleLevel(tex, s, lower, linear, u, t, a);
  sampleLevel(tex, s, upper, linear, u, t, b);
  for (int k = 0; k < 4; ++k) rgba[k] = a[k] * (1 - f) + b[k] * f;
}

}  // namespace render
}  // namespace mimpl
