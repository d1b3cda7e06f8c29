// Bilinear sampling of one float plane at uv coordinates (pixel centres at (x + 0.5) / width), with the
// image repeated beyond its edges or clamped to them.
#pragma once

#include <cmath>

namespace mvn::engine {

inline int wrapIndex(int i, int n) {
  int r = i % n;
  return r < 0 ? r + n : r;
}

inline float sampleBilinear(const float* plane, int width, int height, float u, float v, bool wrap) {
  float x = u * static_cast<float>(width) - 0.5f;
  float y = v * static_cast<float>(height) - 0.5f;
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.f;
  // Keep coordinates small so that the integer conversion below cannot overflow.
  if (wrap) {
    x = std::fmod(x, static_cast<float>(width));
    y = std::fmod(y, static_cast<float>(height));
  } else {
    x = x < 0.f ? 0.f : (x > width - 1.f ? width - 1.f : x);
    y = y < 0.f ? 0.f : (y > height - 1.f ? height - 1.f : y);
  }
  float fx = std::floor(x), fy = std::floor(y);
  float tx = x - fx, ty = y - fy;
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  int x1 = x0 + 1, y1 = y0 + 1;
  if (wrap) {
    x0 = wrapIndex(x0, width), x1 = wrapIndex(x1, width);
    y0 = wrapIndex(y0, height), y1 = wrapIndex(y1, height);
  } else {
    if (x1 >= width) x1 = width - 1;
    if (y1 >= height) y1 = height - 1;
  }
  const float* r0 = plane + static_cast<size_t>(y0) * width;
  const float* r1 = plane + static_cast<size_t>(y1) * width;
  float top = r0[x0] + (r0[x1] - r0[x0]) * tx;
  float bottom = r1[x0] + (r1[x1] - r1[x0]) * tx;
  return top + (bottom - top) * ty;
}

}  // namespace mvn::engine
