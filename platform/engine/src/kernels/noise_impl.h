// The noise kernels written once over a vector of LANES floats (GCC vector extensions). Included by one
// translation unit per instruction set, each inside its own namespace NOISE_ISA, so that nothing
// compiled for a wider instruction set can be picked by the linker for another.
//
// The lattice hashes are hoisted out of the pixel loop: per image row and octave (per row of cells for
// the cellular noise) the kernels hash each lattice column once into small tables, and the pixels read
// the tables back with in-register permutes (a scalar gather on SSE2). Every pixel depends on its own
// coordinates only, so the result is the same whatever rows a thread computes.
#include <immintrin.h>

#include <cstring>
#include <vector>

#include "kernels/noise.h"

namespace mvn::engine::kernels::NOISE_ISA {
namespace {

typedef float vf __attribute__((vector_size(LANES * 4)));
typedef int32_t vi __attribute__((vector_size(LANES * 4)));
typedef uint32_t vu __attribute__((vector_size(LANES * 4)));

inline vf splat(float v) { return vf{} + v; }
inline vi splati(int32_t v) { return vi{} + v; }

inline vf laneOffsets() {
  vf r;
  for (int k = 0; k < LANES; ++k) r[k] = static_cast<float>(k);
  return r;
}

inline vi laneIndices() {
  vi r;
  for (int k = 0; k < LANES; ++k) r[k] = k;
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
inline vf minv(vf a, vf b) { return a < b ? a : b; }
inline vf maxv(vf a, vf b) { return a > b ? a : b; }
inline vf absv(vf a) { return a < 0.f ? -a : a; }
// Gradient components in [-1, 1) from the two halves of a hash.
inline vf gradX(vu h) { return __builtin_convertvector((vi)h, vf) * (1.f / 2147483648.f); }
inline vf gradY(vu h) { return __builtin_convertvector((vi)(h << 16), vf) * (1.f / 2147483648.f); }

inline vf sqrtv(vf v) {
#if LANES == 16
  return (vf)_mm512_maskz_sqrt_ps(0xFFFF, (__m512)v);  // the unmasked form warns of an undefined source
#elif LANES == 8
  return (vf)_mm256_sqrt_ps((__m256)v);
#else
  return (vf)_mm_sqrt_ps((__m128)v);
#endif
}

inline vf loadv(const float* p) {
  vf v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Entries of a table read for the lanes' indices, all within [0, Window) of `window` (a table position
// with Window readable entries after it).
constexpr int Window = 2 * LANES;
inline vf lookup(const float* window, vi index) {
#if LANES == 16
  return (vf)_mm512_permutex2var_ps((__m512)loadv(window), (__m512i)index, (__m512)loadv(window + 16));
#elif LANES == 8
  const __m256 low = _mm256_permutevar8x32_ps((__m256)loadv(window), (__m256i)index);
  const __m256 high = _mm256_permutevar8x32_ps((__m256)loadv(window + 8), (__m256i)(index - 8));
  return (vf)_mm256_blendv_ps(low, high, (__m256)(index > 7));
#else
  vf r;
  for (int k = 0; k < LANES; ++k) r[k] = window[index[k]];
  return r;
#endif
}

inline void storeRow(float* out, int x, int width, vf v) {
  if (width - x >= LANES) std::memcpy(out + x, &v, sizeof v);  // one vector store
  else std::memcpy(out + x, &v, sizeof(float) * (width - x));
}

// Tables of one thread, kept between calls so that a steady stream of bands allocates nothing.
std::vector<float>& scratch(size_t floats) {
  static thread_local std::vector<float> tables;
  if (tables.size() < floats) tables.resize(floats);
  return tables;
}

// The lattice row of an octave for image row y.
struct RowOctave {
  int iy, periods;
  float fy, fy1, sy;
  uint32_t ry0, ry1;
  float step;  // lattice units per pixel along x
};

RowOctave rowOctave(const FractalParams& p, int o, int y) {
  const PerlinOctave& oct = p.octaves[o];
  RowOctave r;
  float v = (static_cast<float>(y) + 0.5f) * static_cast<float>(oct.periods) / static_cast<float>(p.height);
  int iy = static_cast<int>(v);
  if (iy >= oct.periods) iy = oct.periods - 1;
  int iy1 = iy + 1 == oct.periods ? 0 : iy + 1;
  float fy = v - static_cast<float>(iy);
  r.iy = iy;
  r.periods = oct.periods;
  r.fy = fy;
  r.fy1 = fy - 1.f;
  r.sy = fy * fy * fy * (fy * (fy * 6.f - 15.f) + 10.f);
  r.ry0 = static_cast<uint32_t>(iy) * 0x165667B1u + oct.seed;
  r.ry1 = static_cast<uint32_t>(iy1) * 0x165667B1u + oct.seed;
  r.step = static_cast<float>(oct.periods) / static_cast<float>(p.width);
  return r;
}

// Per octave, for the current image row, over the lattice columns i (entry `periods` repeats entry 0):
// G[i], the x gradient interpolated between the two lattice rows, and C[i], the y part of the corner
// products, likewise. A pixel in cell i at fraction fx then has the noise
//   lerp(fx G[i] + C[i], (fx - 1) G[i + 1] + C[i + 1], fade(fx)).
// The gradients of the two lattice rows are kept while the image rows stay in the same lattice row.
struct OctaveTables {
  int cachedRow = -1;
  float *gx0, *gy0, *gx1, *gy1, *G, *C;
};

size_t tableLength(int periods) { return static_cast<size_t>(periods) + 1 + Window + LANES; }

void fractalRows(const FractalParams& p, float* out, int y0, int y1) {
  const vf lanes = laneOffsets();
  const vi indices = laneIndices();
  size_t total = 0;
  for (int o = 0; o < p.octaveCount; ++o) total += 6 * tableLength(p.octaves[o].periods);
  float* block = scratch(total).data();
  OctaveTables tables[MaxOctaves];
  for (int o = 0; o < p.octaveCount; ++o) {
    const size_t n = tableLength(p.octaves[o].periods);
    OctaveTables& t = tables[o];
    t.gx0 = block, t.gy0 = block + n, t.gx1 = block + 2 * n, t.gy1 = block + 3 * n, t.G = block + 4 * n,
    t.C = block + 5 * n;
    block += 6 * n;
    std::memset(t.G, 0, 2 * n * sizeof(float));  // the window reads past the last column
  }
  RowOctave rows[MaxOctaves];
  for (int y = y0; y < y1; ++y) {
    for (int o = 0; o < p.octaveCount; ++o) {
      const RowOctave r = rowOctave(p, o, y);
      rows[o] = r;
      OctaveTables& t = tables[o];
      if (t.cachedRow != r.iy) {
        for (int i = 0; i < r.periods; i += LANES) {
          const vu hx = (vu)(indices + i) * 0x27D4EB2Du;
          const vu h0 = hashFinish(hx ^ r.ry0), h1 = hashFinish(hx ^ r.ry1);
          const vf a = gradX(h0), b = gradY(h0), c = gradX(h1), d = gradY(h1);
          std::memcpy(t.gx0 + i, &a, sizeof a);
          std::memcpy(t.gy0 + i, &b, sizeof b);
          std::memcpy(t.gx1 + i, &c, sizeof c);
          std::memcpy(t.gy1 + i, &d, sizeof d);
        }
        t.cachedRow = r.iy;
      }
      const vf sy = splat(r.sy), fy = splat(r.fy), fy1 = splat(r.fy1);
      for (int i = 0; i < r.periods; i += LANES) {
        const vf gx0 = loadv(t.gx0 + i), gx1 = loadv(t.gx1 + i);
        const vf c0 = loadv(t.gy0 + i) * fy, c1 = loadv(t.gy1 + i) * fy1;
        const vf g = gx0 + (gx1 - gx0) * sy, c = c0 + (c1 - c0) * sy;
        std::memcpy(t.G + i, &g, sizeof g);
        std::memcpy(t.C + i, &c, sizeof c);
      }
      t.G[r.periods] = t.G[0];
      t.C[r.periods] = t.C[0];
    }
    float* row = out + static_cast<size_t>(y) * p.width;
    for (int x = 0; x < p.width; x += LANES) {
      const float x0 = static_cast<float>(x) + 0.5f;
      const vf px = lanes + x0;
      vf sum = splat(0.f);
      for (int o = 0; o < p.octaveCount; ++o) {
        const RowOctave& r = rows[o];
        const OctaveTables& t = tables[o];
        const vf u = px * r.step;
        vi ix = __builtin_convertvector(u, vi);
        ix = ix >= r.periods ? splati(r.periods - 1) : ix;
        const vf fx = u - __builtin_convertvector(ix, vf);
        vf g0, g1, c0, c1;
        if (r.step * LANES <= static_cast<float>(Window - 2)) {
          // The lanes' columns lie within a window that starts at the first lane's.
          const int first = ix[0];
          const vi index = ix - first;
          g0 = lookup(t.G + first, index), g1 = lookup(t.G + first, index + 1);
          c0 = lookup(t.C + first, index), c1 = lookup(t.C + first, index + 1);
        } else {
          for (int k = 0; k < LANES; ++k) {
            g0[k] = t.G[ix[k]], g1[k] = t.G[ix[k] + 1];
            c0[k] = t.C[ix[k]], c1[k] = t.C[ix[k] + 1];
          }
        }
        const vf a = fx * g0 + c0, b = (fx - 1.f) * g1 + c1;
        const vf n = a + (b - a) * fade(fx);
        sum += n * p.octaves[o].amplitude;
      }
      const vf value = sum * p.scale + 0.5f;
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

// Per image row, for each of the three cell rows around it and each cell column c (wrapped, stored at
// c + 1 so that columns -1 .. cells are direct indices): the feature point's x offset inside its cell,
// its y offset from the row and its hash (as float bits, for the cell value).
struct CellTables {
  float* px[3];
  float* dy[3];
  float* id[3];
};

// Metric and mode fixed at compile time, so that F1 alone tracks neither F2 nor the cell's hash.
template <CellularMetric Metric, CellularMode Mode>
void cellularRowsFor(const CellularParams& p, float* out, int y0, int y1) {
  const vf lanes = laneOffsets();
  const vi indices = laneIndices();
  const int cells = p.cells;
  const float step = static_cast<float>(cells) / static_cast<float>(p.width);
  const float half = 0.5f;
  const size_t n = static_cast<size_t>(cells) + 2 + Window + LANES;
  float* block = scratch(9 * n).data();
  CellTables t;
  for (int d = 0; d < 3; ++d) {
    t.px[d] = block + (3 * d) * n, t.dy[d] = block + (3 * d + 1) * n, t.id[d] = block + (3 * d + 2) * n;
    std::memset(t.px[d], 0, 3 * n * sizeof(float));
  }
  constexpr bool needF2 = Mode == CellularMode::F2 || Mode == CellularMode::Borders;
  constexpr bool needId = Mode == CellularMode::CellValue;
  for (int y = y0; y < y1; ++y) {
    float v = (static_cast<float>(y) + 0.5f) * static_cast<float>(cells) / static_cast<float>(p.height);
    int cy = static_cast<int>(v);
    if (cy >= cells) cy = cells - 1;
    float fy = v - static_cast<float>(cy);
    for (int d = 0; d < 3; ++d) {
      int yy = cy + d - 1;
      yy = yy < 0 ? yy + cells : (yy >= cells ? yy - cells : yy);
      const uint32_t ry = static_cast<uint32_t>(yy) * 0x165667B1u + p.seed;
      const float oy = static_cast<float>(d - 1) - fy + half;
      for (int j = 0; j < cells + 2; j += LANES) {
        vi c = indices + (j - 1);
        c = c < 0 ? c + cells : c;
        c = c >= cells ? c - cells : c;
        c = c >= cells ? c - cells : c;
        const vu h = hashFinish((vu)c * 0x27D4EB2Du ^ ry);
        const vf jx = __builtin_convertvector((vi)(h & 0xFFFFu), vf) * (1.f / 65536.f) - half;
        const vf jy = __builtin_convertvector((vi)(h >> 16), vf) * (1.f / 65536.f) - half;
        const vf pxv = half + jx * p.jitter, dyv = oy + jy * p.jitter;
        std::memcpy(t.px[d] + j, &pxv, sizeof pxv);
        std::memcpy(t.dy[d] + j, &dyv, sizeof dyv);
        std::memcpy(t.id[d] + j, &h, sizeof h);
      }
    }
    float* row = out + static_cast<size_t>(y) * p.width;
    for (int x = 0; x < p.width; x += LANES) {
      const vf u = (lanes + (static_cast<float>(x) + 0.5f)) * step;
      vi cx = __builtin_convertvector(u, vi);
      cx = cx >= cells ? splati(cells - 1) : cx;
      const vf fx = u - __builtin_convertvector(cx, vf);
      const bool windowed = step * LANES <= static_cast<float>(Window - 3);
      const int first = cx[0];
      const vi index = cx - first;
      vf f1 = splat(1e9f), f2 = splat(1e9f);
      vu id1 = vu{};
#pragma GCC unroll 3
      for (int k = 0; k < 3; ++k) {  // column cx + k - 1, stored at cx + k
#pragma GCC unroll 3
        for (int d = 0; d < 3; ++d) {
          vf pxv, dyv, idv{};
          if (windowed) {
            pxv = lookup(t.px[d] + first, index + k);
            dyv = lookup(t.dy[d] + first, index + k);
            if (needId) idv = lookup(t.id[d] + first, index + k);
          } else {
            for (int l = 0; l < LANES; ++l) {
              pxv[l] = t.px[d][cx[l] + k], dyv[l] = t.dy[d][cx[l] + k];
              if (needId) idv[l] = t.id[d][cx[l] + k];
            }
          }
          const vf dx = (static_cast<float>(k - 1) - fx) + pxv;
          const vf dist = distanceOf(dx, dyv, Metric);
          if (needF2 || needId) {
            const vi closer = dist < f1;
            if (needF2) f2 = closer ? f1 : minv(f2, dist);
            if (needId) id1 = closer ? (vu)idv : id1;
            f1 = closer ? dist : f1;
          } else {
            f1 = minv(f1, dist);
          }
        }
      }
      if (Metric == CellularMetric::Euclidean) {
        f1 = sqrtv(f1);
        if (needF2) f2 = sqrtv(f2);
      }
      vf value;
      switch (Mode) {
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

template <CellularMetric Metric>
void cellularRowsIn(const CellularParams& p, float* out, int y0, int y1) {
  switch (p.mode) {
    case CellularMode::F2: return cellularRowsFor<Metric, CellularMode::F2>(p, out, y0, y1);
    case CellularMode::Borders: return cellularRowsFor<Metric, CellularMode::Borders>(p, out, y0, y1);
    case CellularMode::CellValue: return cellularRowsFor<Metric, CellularMode::CellValue>(p, out, y0, y1);
    default: return cellularRowsFor<Metric, CellularMode::F1>(p, out, y0, y1);
  }
}

void cellularRows(const CellularParams& p, float* out, int y0, int y1) {
  switch (p.metric) {
    case CellularMetric::Manhattan: return cellularRowsIn<CellularMetric::Manhattan>(p, out, y0, y1);
    case CellularMetric::Chebyshev: return cellularRowsIn<CellularMetric::Chebyshev>(p, out, y0, y1);
    default: return cellularRowsIn<CellularMetric::Euclidean>(p, out, y0, y1);
  }
}

}  // namespace

const NoiseKernels& kernels() {
  static const NoiseKernels table{NOISE_ISA_NAME, fractalRows, cellularRows};
  return table;
}

}  // namespace mvn::engine::kernels::NOISE_ISA
