// The settings of each operation as its pixel code uses them, derived from the node's parameter values
// (clamped, defaulted, turned into steps and constants). Both back ends compute from these, so an
// operation reads its parameters the same way whatever runs its pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kernels/noise.h"
#include "operation.h"

namespace mvn::engine::params {

float clamp01(float v);
float finiteOr(float v, float fallback);

struct Uniform { std::array<float, 4> color; };
Uniform uniform(const ResolvedNode& node);

struct GradientLinear { bool alongY; float repeat; bool mirror; };
GradientLinear gradientLinear(const ResolvedNode& node);

struct GradientRadial { float cx, cy, radius; };
GradientRadial gradientRadial(const ResolvedNode& node);

struct Tiles {
  int nx, ny;
  float offset, mortar, bevel, jitter;
  int mode;
  uint32_t seed;
  float aspect;  // nx / ny: mortar and bevel are fractions of a tile's shorter side
};
Tiles tiles(const ResolvedNode& node);

struct Shape { int kind; float size, tiling, softness; };
Shape shape(const ResolvedNode& node);

kernels::FractalParams perlin(const ResolvedNode& node);
kernels::FractalParams fractal(const ResolvedNode& node);
kernels::CellularParams cellular(const ResolvedNode& node);

struct Blend { int mode; float opacity; };
Blend blend(const ResolvedNode& node);

struct Levels { float inLow, span, exponent, outLow, outHigh; };
Levels levels(const ResolvedNode& node);

struct GradientMap {
  int count;
  std::array<float, 4> positions;
  std::array<std::array<float, 4>, 4> colors;
};
GradientMap gradientMap(const ResolvedNode& node);

struct Hsl { float hueShift, saturation, lightness; };
Hsl hsl(const ResolvedNode& node);

struct Merge { std::array<float, 4> defaults; };
Merge merge(const ResolvedNode& node);

int channel(const ResolvedNode& node);

// Radius of each of the three box passes, in pixels.
int blurBox(const ResolvedNode& node);

struct Warp { float dx, dy; };
Warp warp(const ResolvedNode& node);

float vectorWarpAmount(const ResolvedNode& node);

// The inverse of: scale down by `scale`, rotate, then move by `offset`, about the centre.
struct Transform { float c, s, ox, oy, sx, sy; bool wrap; };
Transform transform(const ResolvedNode& node);

std::array<float, 4> imageFallback(const ResolvedNode& node);

struct Normal { float strength, greenSign; };
Normal normal(const ResolvedNode& node);

struct OcclusionTap { int dx, dy; float distance; };
constexpr int OcclusionDirections = 8, OcclusionSteps = 4;
// Heights are taken as a tenth of the image's width at full value.
constexpr float OcclusionHeightScale = 0.1f;
struct AmbientOcclusion {
  float intensity;
  std::vector<OcclusionTap> taps;  // OcclusionSteps taps for each direction in turn
};
AmbientOcclusion ambientOcclusion(const ResolvedNode& node);

struct Curvature { float intensity; int step; };
Curvature curvature(const ResolvedNode& node);

}  // namespace mvn::engine::params
