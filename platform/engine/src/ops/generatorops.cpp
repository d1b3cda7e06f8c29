// Pattern generators: uniform colour, gradients, tiles and bricks, repeated shapes. All are periodic
// over the image, so they tile without seams.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "kernels/noise.h"
#include "operation.h"
#include "opparams.h"

namespace mvn::engine {

namespace {

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
// Without a branch, so that pixel loops calling it vectorise.
inline float smoothstep(float e0, float e1, float x) {
  const float t = clamp01((x - e0) / (e1 - e0));
  const float step = x < e0 ? 0.f : 1.f;
  return e1 <= e0 ? step : t * t * (3.f - 2.f * t);
}
// floor, exactly, in a form that vectorises without SSE4.1's rounding instructions: floats of 2^23 and
// beyond (and infinities and NaN) are their own floor, zeros keep their sign, and the rest truncate
// through an integer, one less for negative fractions.
inline float floorOf(float v) {
  const bool small = std::fabs(v) < 8388608.f;
  const int truncated = static_cast<int>(small ? v : 0.f);
  const float whole = static_cast<float>(truncated);
  const float floor = v < whole ? whole - 1.f : whole;
  return small && v != 0.f ? floor : v;
}
inline float fract(float v) { return v - floorOf(v); }

// A grayscale result filled pixel by pixel from uv coordinates at pixel centres.
template <typename Fn>
void grayFromUv(const ResolvedNode& node, NodeComputation& out, Fn fn) {
  const int w = node.width, h = node.height;
  out.result = node.newResult(1);
  float* plane = out.result->plane(0);
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    const Fn value = fn;  // on the stack, which no stored pixel can alias: its values stay in registers
    for (int y = y0; y < y1; ++y) {
      float v = (y + 0.5f) / h;
      float* row = plane + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) row[x] = value((x + 0.5f) / w, v);
    }
  }));
}

void buildUniform(const ResolvedNode& node, NodeComputation& out) {
  const auto color = params::uniform(node).color;
  out.result = node.newResult(4);
  auto* image = out.result.get();
  out.phases.push_back(rowPhase(node.width, node.height, [image, color](int y0, int y1) {
    for (int c = 0; c < 4; ++c) {
      float* plane = image->plane(c);
      std::fill(plane + static_cast<size_t>(y0) * image->width, plane + static_cast<size_t>(y1) * image->width,
                color[c]);
    }
  }));
}

void buildGradientLinear(const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::gradientLinear(node);
  grayFromUv(node, out, [p](float u, float v) {
    float t = fract((p.alongY ? v : u) * p.repeat);
    return p.mirror ? 1.f - std::fabs(2.f * t - 1.f) : t;
  });
}

void buildGradientRadial(const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::gradientRadial(node);
  grayFromUv(node, out, [p](float u, float v) {
    float dx = std::fabs(fract(u - p.cx + 0.5f) - 0.5f);
    float dy = std::fabs(fract(v - p.cy + 0.5f) - 0.5f);
    return clamp01(1.f - std::sqrt(dx * dx + dy * dy) / p.radius);
  });
}

float random01(uint32_t hash) { return static_cast<float>(hash >> 8) * (1.f / 16777216.f); }

void buildTiles(const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::tiles(node);
  const int nx = p.nx, ny = p.ny, mode = p.mode;
  const float offset = p.offset, mortar = p.mortar, bevel = p.bevel, jitter = p.jitter;
  const uint32_t seed = p.seed;
  // Mortar and bevel are fractions of a tile's shorter side, so joints are as wide across as down.
  const float aspect = p.aspect;
  auto tilesOf = [&](auto wrapColumn, auto mode) {
    constexpr int Mode = decltype(mode)::value;
    grayFromUv(node, out, [=](float u, float v) {
      float ty = v * ny;
      int row = std::min(static_cast<int>(ty), ny - 1);
      // Odd rows are shifted; the shift repeats every two rows and the columns wrap, so edges match.
      float tx = u * nx - ((row & 1) ? offset : 0.f);
      float column = floorOf(tx);
      const int tile = wrapColumn(static_cast<int>(column));
      float lx = tx - column, ly = ty - row;
      uint32_t hash = kernels::latticeHash(static_cast<uint32_t>(tile), static_cast<uint32_t>(row), seed);
      if constexpr (Mode == 1) return random01(kernels::latticeHash(hash, 0x71E5u, seed));
      if constexpr (Mode == 2) return lx;
      float brightness = 1.f - jitter * random01(hash);
      float ex = std::min(lx, 1.f - lx), ey = std::min(ly, 1.f - ly);
      // Distances to the edge in units of the shorter tile side.
      float edge = aspect >= 1.f ? std::min(ex, ey / aspect) : std::min(ex * aspect, ey);
      float half = mortar * 0.5f;
      return brightness * smoothstep(half, half + bevel, edge);
    });
  };
  // One pixel loop per mode, with no choice left inside it.
  auto tiles = [&](auto wrapColumn) {
    if (mode == 1) tilesOf(wrapColumn, std::integral_constant<int, 1>{});
    else if (mode == 2) tilesOf(wrapColumn, std::integral_constant<int, 2>{});
    else tilesOf(wrapColumn, std::integral_constant<int, 0>{});
  };
  // Columns wrap into [0, nx). An offset of less than nx - 1 tiles keeps every column in [-nx, 2nx),
  // where a comparison wraps it without a division, in a loop that vectorises.
  if (std::fabs(offset) < static_cast<float>(nx - 1)) {
    tiles([nx](int column) { return column < 0 ? column + nx : (column >= nx ? column - nx : column); });
  } else {
    tiles([nx](int column) {
      const int tile = column % nx;
      return tile < 0 ? tile + nx : tile;
    });
  }
}

void buildShape(const ResolvedNode& node, NodeComputation& out) {
  const auto p = params::shape(node);
  const int kind = p.kind;
  const float size = p.size, tiling = p.tiling, softness = p.softness;
  grayFromUv(node, out, [=](float u, float v) {
    // Cell-local coordinates in [-1, 1].
    float x = fract(u * tiling) * 2.f - 1.f, y = fract(v * tiling) * 2.f - 1.f;
    float round = std::sqrt(x * x + y * y);
    float square = std::max(std::fabs(x), std::fabs(y));
    switch (kind) {
      case 1: return 1.f - smoothstep(size - softness, size + softness, square);
      case 2: {
        float thickness = size * 0.25f;
        return 1.f - smoothstep(thickness - softness, thickness + softness, std::fabs(round - size * 0.75f));
      }
      case 3: return std::exp(-(round * round) / (size * size * 0.25f));
      case 4: return clamp01(1.f - square / size);
      default: return 1.f - smoothstep(size - softness, size + softness, round);
    }
  });
}

}  // namespace

std::vector<OpRegistration> generatorOps() {
  return {{"uniform", buildUniform},   {"gradient_linear", buildGradientLinear},
          {"gradient_radial", buildGradientRadial}, {"tiles", buildTiles},
          {"shape", buildShape}};
}

}  // namespace mvn::engine
