// Pattern generators: uniform colour, gradients, tiles and bricks, repeated shapes. All are periodic
// over the image, so they tile without seams.
#include <algorithm>
#include <cmath>

#include "kernels/noise.h"
#include "operation.h"

namespace mvn::engine {

namespace {

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
inline float smoothstep(float e0, float e1, float x) {
  if (e1 <= e0) return x < e0 ? 0.f : 1.f;
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.f - 2.f * t);
}
inline float fract(float v) { return v - std::floor(v); }
inline float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A grayscale result filled pixel by pixel from uv coordinates at pixel centres.
template <typename Fn>
void grayFromUv(const ResolvedNode& node, NodeComputation& out, Fn fn) {
  const int w = node.width, h = node.height;
  out.result = node.newResult(1);
  float* plane = out.result->plane(0);
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      float v = (y + 0.5f) / h;
      float* row = plane + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) row[x] = fn((x + 0.5f) / w, v);
    }
  }));
}

void buildUniform(const ResolvedNode& node, NodeComputation& out) {
  const auto color = node.f4("color");
  out.result = node.newResult(4);
  auto* image = out.result.get();
  out.phases.push_back(rowPhase(node.width, node.height, [image, color](int y0, int y1) {
    for (int c = 0; c < 4; ++c) {
      float* plane = image->plane(c);
      std::fill(plane + static_cast<size_t>(y0) * image->width, plane + static_cast<size_t>(y1) * image->width,
                finiteOr(color[c], 0.f));
    }
  }));
}

void buildGradientLinear(const ResolvedNode& node, NodeComputation& out) {
  const bool alongY = node.i("direction") == 1;
  const float repeat = static_cast<float>(std::clamp(node.i("repeat"), 1, 4096));
  const bool mirror = node.i("mirror") != 0;
  grayFromUv(node, out, [=](float u, float v) {
    float t = fract((alongY ? v : u) * repeat);
    return mirror ? 1.f - std::fabs(2.f * t - 1.f) : t;
  });
}

void buildGradientRadial(const ResolvedNode& node, NodeComputation& out) {
  const auto center = node.f4("center");
  const float cx = finiteOr(center[0], 0.5f), cy = finiteOr(center[1], 0.5f);
  const float radius = std::max(finiteOr(node.f("radius"), 0.5f), 1e-6f);
  grayFromUv(node, out, [=](float u, float v) {
    float dx = std::fabs(fract(u - cx + 0.5f) - 0.5f);
    float dy = std::fabs(fract(v - cy + 0.5f) - 0.5f);
    return clamp01(1.f - std::sqrt(dx * dx + dy * dy) / radius);
  });
}

float random01(uint32_t hash) { return static_cast<float>(hash >> 8) * (1.f / 16777216.f); }

void buildTiles(const ResolvedNode& node, NodeComputation& out) {
  const auto count = node.i4("count");
  const int nx = std::clamp(count[0], 1, 1024), ny = std::clamp(count[1], 1, 1024);
  const float offset = finiteOr(node.f("offset"), 0.5f);
  const float mortar = clamp01(finiteOr(node.f("mortar"), 0.05f));
  const float bevel = std::max(0.f, finiteOr(node.f("bevel"), 0.05f));
  const float jitter = clamp01(finiteOr(node.f("jitter"), 0.f));
  const int mode = std::clamp(node.i("mode"), 0, 2);
  const uint32_t seed = node.seed();
  // Mortar and bevel are fractions of a tile's shorter side, so joints are as wide across as down.
  const float aspect = static_cast<float>(nx) / static_cast<float>(ny);
  grayFromUv(node, out, [=](float u, float v) {
    float ty = v * ny;
    int row = std::min(static_cast<int>(ty), ny - 1);
    // Odd rows are shifted; the shift repeats every two rows and the columns wrap, so edges match.
    float tx = u * nx - ((row & 1) ? offset : 0.f);
    float column = std::floor(tx);
    int tile = static_cast<int>(column) % nx;
    if (tile < 0) tile += nx;
    float lx = tx - column, ly = ty - row;
    uint32_t hash = kernels::latticeHash(static_cast<uint32_t>(tile), static_cast<uint32_t>(row), seed);
    float brightness = 1.f - jitter * random01(hash);
    if (mode == 1) return random01(kernels::latticeHash(hash, 0x71E5u, seed));
    if (mode == 2) return lx;
    float ex = std::min(lx, 1.f - lx), ey = std::min(ly, 1.f - ly);
    // Distances to the edge in units of the shorter tile side.
    float edge = aspect >= 1.f ? std::min(ex, ey / aspect) : std::min(ex * aspect, ey);
    float half = mortar * 0.5f;
    return brightness * smoothstep(half, half + bevel, edge);
  });
}

void buildShape(const ResolvedNode& node, NodeComputation& out) {
  const int kind = std::clamp(node.i("kind"), 0, 4);
  const float size = std::max(finiteOr(node.f("size"), 0.8f), 1e-4f);
  const float tiling = static_cast<float>(std::clamp(node.i("tiling"), 1, 4096));
  const float softness = std::max(finiteOr(node.f("softness"), 0.02f), 0.f);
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
