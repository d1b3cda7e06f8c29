// The noise kernels written once over a vector of LANES floats (GCC vector extensions). Included by one
// translation unit per instruction set, each inside its own namespace NOISE_ISA, so that nothing
// compiled for a wider instruction set can be picked by the linker for another.
#include <cstring>

#include "kernels/noise.h"

namespace mvn::engine::kernels::NOISE_ISA {
namespace {

typedef float vf __attribute__((vector_size(LANES * 4)));
typedef int32_t vi __attribute__((vector_size(LANES * 4)));
typedef uint32_t vu __attribute__((vector_size(LANES * 4)));

inline vf splat(float v) { return vf{} + v; }
inline vi splati(int32_t v) { return vi{} + v; }
inline vu splatu(uint32_t v) { return vu{} + v; }

inline vf laneOffsets() {
  vf r;
  for (int k = 0; k < LANES; ++k) r[k] = static_cast<float>(k);
  return r;
}

inline vu hashFinish(vu h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

inline vf fade(vf t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }
inline vf lerp(vf a, vf b, vf t) { return a + (b - a) * t; }
inline vf minv(vf a, vf b) { return a < b ? a : b; }
inline vf maxv(vf a, vf b) { return a > b ? a : b; }
inline vf absv(vf a) { return a < 0.f ? -a : a; }
// Gradient components in [-1, 1) from the two halves of a hash.
inline vf gradX(vu h) { return __builtin_convertvector((vi)h, vf) * (1.f / 2147483648.f); }
inline vf gradY(vu h) { return __builtin_convertvector((vi)(h << 16), vf) * (1.f / 2147483648.f); }

inline void storeRow(float* out, int x, int width, vf v) {
  int n = width - x < LANES ? width - x : LANES;
  std::memcpy(out + x, &v, sizeof(float) * n);
}

struct RowOctave {
  float fy, fy1, sy;
  uint32_t ry0, ry1;
  float step;  // lattice units per pixel along x
};

void fractalRows(const FractalParams& p, float* out, int y0, int y1) {
  const vf lanes = laneOffsets();
  RowOctave rows[MaxOctaves];
  for (int y = y0; y < y1; ++y) {
    for (int o = 0; o < p.octaveCount; ++o) {
      const PerlinOctave& oct = p.octaves[o];
      float v = (static_cast<float>(y) + 0.5f) * static_cast<float>(oct.periods) / static_cast<float>(p.height);
      int iy = static_cast<int>(v);
      if (iy >= oct.periods) iy = oct.periods - 1;
      int iy1 = iy + 1 == oct.periods ? 0 : iy + 1;
      float fy = v - static_cast<float>(iy);
      rows[o].fy = fy;
      rows[o].fy1 = fy - 1.f;
      rows[o].sy = fy * fy * fy * (fy * (fy * 6.f - 15.f) + 10.f);
      rows[o].ry0 = static_cast<uint32_t>(iy) * 0x165667B1u + oct.seed;
      rows[o].ry1 = static_cast<uint32_t>(iy1) * 0x165667B1u + oct.seed;
      rows[o].step = static_cast<float>(oct.periods) / static_cast<float>(p.width);
    }
    float* row = out + static_cast<size_t>(y) * p.width;
    for (int x = 0; x < p.width; x += LANES) {
      vf px = lanes + (static_cast<float>(x) + 0.5f);
      vf sum = splat(0.f);
      for (int o = 0; o < p.octaveCount; ++o) {
        const RowOctave& r = rows[o];
        const int periods = p.octaves[o].periods;
        vf u = px * r.step;
        vi ix = __builtin_convertvector(u, vi);
        ix = ix >= periods ? splati(periods - 1) : ix;
        vf fx = u - __builtin_convertvector(ix, vf);
        vi ix1 = ix + 1;
        ix1 = ix1 == periods ? splati(0) : ix1;
        vu hx0 = (vu)ix * 0x27D4EB2Du;
        vu hx1 = (vu)ix1 * 0x27D4EB2Du;
        vu h00 = hashFinish(hx0 ^ r.ry0), h10 = hashFinish(hx1 ^ r.ry0);
        vu h01 = hashFinish(hx0 ^ r.ry1), h11 = hashFinish(hx1 ^ r.ry1);
        vf fx1 = fx - 1.f;
        vf n00 = gradX(h00) * fx + gradY(h00) * r.fy;
        vf n10 = gradX(h10) * fx1 + gradY(h10) * r.fy;
        vf n01 = gradX(h01) * fx + gradY(h01) * r.fy1;
        vf n11 = gradX(h11) * fx1 + gradY(h11) * r.fy1;
        vf sx = fade(fx);
        vf n = lerp(lerp(n00, n10, sx), lerp(n01, n11, sx), splat(r.sy));
        sum += n * p.octaves[o].amplitude;
      }
      vf value = sum * p.scale + 0.5f;
      storeRow(row, x, p.width, minv(maxv(value, splat(0.f)), splat(1.f)));
    }
  }
}

inline vf distanceOf(vf dx, vf dy, CellularMetric metric) {
  switch (metric) {
    case CellularMetric::Manhattan: return absv(dx) + absv(dy);
    case CellularMetric::Chebyshev: return maxv(absv(dx), absv(dy));
    default: return dx * dx + dy * dy;
  }
}

template <CellularMetric Metric>
void cellularRowsFor(const CellularParams& p, float* out, int y0, int y1) {
  const vf lanes = laneOffsets();
  const int cells = p.cells;
  const float step = static_cast<float>(cells) / static_cast<float>(p.width);
  const float half = 0.5f;
  for (int y = y0; y < y1; ++y) {
    float v = (static_cast<float>(y) + 0.5f) * static_cast<float>(cells) / static_cast<float>(p.height);
    int cy = static_cast<int>(v);
    if (cy >= cells) cy = cells - 1;
    float fy = v - static_cast<float>(cy);
    uint32_t ry[3];
    for (int d = -1; d <= 1; ++d) {
      int yy = cy + d;
      yy = yy < 0 ? yy + cells : (yy >= cells ? yy - cells : yy);
      ry[d + 1] = static_cast<uint32_t>(yy) * 0x165667B1u + p.seed;
    }
    float* row = out + static_cast<size_t>(y) * p.width;
    for (int x = 0; x < p.width; x += LANES) {
      vf u = (lanes + (static_cast<float>(x) + 0.5f)) * step;
      vi cx = __builtin_convertvector(u, vi);
      cx = cx >= cells ? splati(cells - 1) : cx;
      vf fx = u - __builtin_convertvector(cx, vf);
      vf f1 = splat(1e9f), f2 = splat(1e9f);
      vu id1 = splatu(0);
      for (int dxc = -1; dxc <= 1; ++dxc) {
        vi xx = cx + dxc;
        xx = xx < 0 ? xx + cells : xx;
        xx = xx >= cells ? xx - cells : xx;
        vu hx = (vu)xx * 0x27D4EB2Du;
        vf ox = splat(static_cast<float>(dxc)) - fx;
        for (int dyc = 0; dyc < 3; ++dyc) {
          vu h = hashFinish(hx ^ ry[dyc]);
          vf jx = __builtin_convertvector((vi)(h & 0xFFFFu), vf) * (1.f / 65536.f) - half;
          vf jy = __builtin_convertvector((vi)(h >> 16), vf) * (1.f / 65536.f) - half;
          vf dx = ox + half + jx * p.jitter;
          vf dy = static_cast<float>(dyc - 1) - fy + half + jy * p.jitter;
          vf d = distanceOf(dx, dy, Metric);
          vi closer = d < f1;
          f2 = closer ? f1 : minv(f2, d);
          id1 = closer ? h : id1;
          f1 = closer ? d : f1;
        }
      }
      if (Metric == CellularMetric::Euclidean) {
        for (int k = 0; k < LANES; ++k) {
          f1[k] = __builtin_sqrtf(f1[k]);
          f2[k] = __builtin_sqrtf(f2[k]);
        }
      }
      vf value;
      switch (p.mode) {
        case CellularMode::F2: value = f2 * 0.7f; break;
        case CellularMode::Borders: value = (f2 - f1) * 1.6f; break;
        case CellularMode::CellValue:
          value = __builtin_convertvector((vi)(hashFinish(id1 ^ 0x9E3779B9u) >> 8), vf) * (1.f / 16777216.f);
          break;
        default: value = f1; break;
      }
      storeRow(row, x, p.width, minv(maxv(value, splat(0.f)), splat(1.f)));
    }
  }
}

void cellularRows(const CellularParams& p, float* out, int y0, int y1) {
  switch (p.metric) {
    case CellularMetric::Manhattan: return cellularRowsFor<CellularMetric::Manhattan>(p, out, y0, y1);
    case CellularMetric::Chebyshev: return cellularRowsFor<CellularMetric::Chebyshev>(p, out, y0, y1);
    default: return cellularRowsFor<CellularMetric::Euclidean>(p, out, y0, y1);
  }
}

}  // namespace

const NoiseKernels& kernels() {
  static const NoiseKernels table{NOISE_ISA_NAME, fractalRows, cellularRows};
  return table;
}

}  // namespace mvn::engine::kernels::NOISE_ISA
