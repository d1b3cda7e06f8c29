// Wrapped indices and bilinear sampling of float planes at uv coordinates (pixel centres at
// (x + 0.5) / width), with the image repeated beyond its edges or clamped to them. Sides that are powers
// of two, as node sizes are, wrap with a mask instead of a division.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace mvn::engine {

inline int wrapIndex(int i, int n) {
  int r = i % n;
  return r < 0 ? r + n : r;
}

// Wraps indices into [0, n).
class Wrap {
 public:
  explicit Wrap(int n) : n_(n), mask_(n > 0 && (n & (n - 1)) == 0 ? n - 1 : -1) {}
  int operator()(int i) const { return mask_ >= 0 ? i & mask_ : wrapIndex(i, n_); }
  bool isMask() const { return mask_ >= 0; }

 private:
  int n_, mask_;
};

// The four texels and the weights of one bilinear lookup, shared by every channel of a pixel.
struct BilinearTap {
  size_t top0 = 0, top1 = 0, bottom0 = 0, bottom1 = 0;
  float tx = 0.f, ty = 0.f;
  bool valid = false;  // false: the coordinates were not finite, the sample is 0

  float sample(const float* plane) const {
    if (!valid) return 0.f;
    float top = plane[top0] + (plane[top1] - plane[top0]) * tx;
    float bottom = plane[bottom0] + (plane[bottom1] - plane[bottom0]) * tx;
    return top + (bottom - top) * ty;
  }
};

// Coordinates this far out are wrapped by fmod first, so that the integer conversion cannot overflow.
constexpr float DirectWrapLimit = 1e9f;

// Lookups of one width x height plane, its wraps worked out once.
struct BilinearGrid {
  BilinearGrid(int width, int height) : width(width), height(height), wrapX(width), wrapY(height) {}
  int width, height;
  Wrap wrapX, wrapY;
};

inline BilinearTap bilinearTap(const BilinearGrid& grid, float u, float v, bool wrap) {
  const int width = grid.width, height = grid.height;
  const Wrap& wrapX = grid.wrapX;
  const Wrap& wrapY = grid.wrapY;
  BilinearTap tap;
  float x = u * static_cast<float>(width) - 0.5f;
  float y = v * static_cast<float>(height) - 0.5f;
  if (!std::isfinite(x) || !std::isfinite(y)) return tap;
  tap.valid = true;
  int x0, y0, x1, y1;
  if (wrap && wrapX.isMask() && wrapY.isMask() && std::fabs(x) < DirectWrapLimit && std::fabs(y) < DirectWrapLimit) {
    // The fraction and the wrapped texel are those fmod would give: the fraction of x is exact, and the
    // mask keeps its integer part modulo the side.
    const float fx = std::floor(x), fy = std::floor(y);
    tap.tx = x - fx;
    tap.ty = y - fy;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    x0 = wrapX(ix), x1 = wrapX(ix + 1), y0 = wrapY(iy), y1 = wrapY(iy + 1);
  } else {
    if (wrap) {
      x = std::fmod(x, static_cast<float>(width));
      y = std::fmod(y, static_cast<float>(height));
    } else {
      x = x < 0.f ? 0.f : (x > width - 1.f ? width - 1.f : x);
      y = y < 0.f ? 0.f : (y > height - 1.f ? height - 1.f : y);
    }
    const float fx = std::floor(x), fy = std::floor(y);
    tap.tx = x - fx;
    tap.ty = y - fy;
    x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    x1 = x0 + 1, y1 = y0 + 1;
    if (wrap) {
      x0 = wrapX(x0), x1 = wrapX(x1), y0 = wrapY(y0), y1 = wrapY(y1);
    } else {
      if (x1 >= width) x1 = width - 1;
      if (y1 >= height) y1 = height - 1;
    }
  }
  const size_t r0 = static_cast<size_t>(y0) * width, r1 = static_cast<size_t>(y1) * width;
  tap.top0 = r0 + x0, tap.top1 = r0 + x1, tap.bottom0 = r1 + x0, tap.bottom1 = r1 + x1;
  return tap;
}

// Bilinear taps of a run of up to Run lookups in one plane, the same taps bilinearTap gives. When every
// coordinate of the run is finite (and, for a wrap, within the direct wrap limit of a power-of-two grid)
// they are worked out in loops the compiler vectorises; otherwise one lookup at a time.
class BilinearRun {
 public:
  static constexpr int Run = 256;

  void compute(const BilinearGrid& grid, const float* u, const float* v, int count, bool wrap) {
    count_ = count;
    const float width = static_cast<float>(grid.width), height = static_cast<float>(grid.height);
    float x[Run], y[Run];
    bool direct = !wrap || (grid.wrapX.isMask() && grid.wrapY.isMask());
    const float limit = wrap ? DirectWrapLimit : 3.4e38f;
    for (int i = 0; i < count; ++i) {
      x[i] = u[i] * width - 0.5f;
      y[i] = v[i] * height - 0.5f;
    }
    bool inside = true;
    for (int i = 0; i < count; ++i) inside &= std::fabs(x[i]) < limit && std::fabs(y[i]) < limit;
    if (!(direct && inside)) {
      for (int i = 0; i < count; ++i) store(i, bilinearTap(grid, u[i], v[i], wrap));
      return;
    }
    if (wrap) {
      const int maskX = grid.width - 1, maskY = grid.height - 1;
      for (int i = 0; i < count; ++i) {
        const int ix = floorToInt(x[i]), iy = floorToInt(y[i]);
        tx_[i] = x[i] - static_cast<float>(ix);
        ty_[i] = y[i] - static_cast<float>(iy);
        setCorners(i, grid.width, ix & maskX, (ix + 1) & maskX, iy & maskY, (iy + 1) & maskY);
      }
    } else {
      const float right = width - 1.f, bottom = height - 1.f;
      const int lastX = grid.width - 1, lastY = grid.height - 1;
      for (int i = 0; i < count; ++i) {
        const float cx = x[i] < 0.f ? 0.f : (x[i] > right ? right : x[i]);
        const float cy = y[i] < 0.f ? 0.f : (y[i] > bottom ? bottom : y[i]);
        const int ix = static_cast<int>(cx), iy = static_cast<int>(cy);  // not negative: the floor
        tx_[i] = cx - static_cast<float>(ix);
        ty_[i] = cy - static_cast<float>(iy);
        setCorners(i, grid.width, ix, std::min(ix + 1, lastX), iy, std::min(iy + 1, lastY));
      }
    }
    for (int i = 0; i < count; ++i) valid_[i] = 1;
  }

  // The run's samples of a plane of the grid's size.
  void sample(const float* plane, float* out) const {
    for (int i = 0; i < count_; ++i) {
      const float a = plane[top0_[i]], b = plane[top1_[i]], c = plane[bottom0_[i]], d = plane[bottom1_[i]];
      const float top = a + (b - a) * tx_[i];
      const float lower = c + (d - c) * tx_[i];
      out[i] = valid_[i] ? top + (lower - top) * ty_[i] : 0.f;
    }
  }

 private:
  // floor for |x| below the direct wrap limit: the truncation, one less for negative fractions.
  static int floorToInt(float x) {
    const int t = static_cast<int>(x);
    return x < static_cast<float>(t) ? t - 1 : t;
  }
  void setCorners(int i, int width, int x0, int x1, int y0, int y1) {
    const uint32_t r0 = static_cast<uint32_t>(y0 * width), r1 = static_cast<uint32_t>(y1 * width);
    top0_[i] = r0 + x0, top1_[i] = r0 + x1, bottom0_[i] = r1 + x0, bottom1_[i] = r1 + x1;
  }
  void store(int i, const BilinearTap& tap) {
    top0_[i] = static_cast<uint32_t>(tap.top0), top1_[i] = static_cast<uint32_t>(tap.top1);
    bottom0_[i] = static_cast<uint32_t>(tap.bottom0), bottom1_[i] = static_cast<uint32_t>(tap.bottom1);
    tx_[i] = tap.tx, ty_[i] = tap.ty;
    valid_[i] = tap.valid;
  }

  int count_ = 0;
  uint32_t top0_[Run], top1_[Run], bottom0_[Run], bottom1_[Run];
  float tx_[Run], ty_[Run];
  uint8_t valid_[Run];
};

inline float sampleBilinear(const float* plane, int width, int height, float u, float v, bool wrap) {
  return bilinearTap(BilinearGrid(width, height), u, v, wrap).sample(plane);
}

}  // namespace mvn::engine
