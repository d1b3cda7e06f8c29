/*
 * Turns a node's raw parameter values into bounded settings for the pixel code. Each function
 * reads by name through ResolvedNode, where an absent parameter gives 0, then mostly replaces
 * non-finite floats with a default before limiting the range. Integer choices are clamped so they
 * can serve directly as modes or indices. Lengths given as fractions of the image become pixel
 * counts here, using the node's size.
 */
#include "opparams.h"

#include <algorithm>
#include <cmath>

namespace mvn::engine::params {

namespace {

// Angles arrive in whole turns: 0.25 times this is a quarter turn.
constexpr float TwoPi = 6.28318530718f;
// Maps the sum of Perlin octaves (about [-0.7, 0.7] for one octave) onto [0, 1].
constexpr float PerlinRange = 0.7f;

// At least one period and at most one per pixel of the given side; the inner max keeps the clamp's
// bounds in order.
int periodsOf(int32_t scale, int width) { return std::clamp<int>(scale, 1, std::max(width, 1)); }

// Builds the octaves from coarse to fine, then a scale that normalises their summed amplitudes.
// With scale 4 and lacunarity 2 on a large image the periods run 4, 8, 16.
kernels::FractalParams fractalOf(const ResolvedNode& node, int octaves, float lacunarity, float gain) {
  kernels::FractalParams p;
  p.width = node.width;
  p.height = node.height;
  p.octaveCount = std::clamp(octaves, 1, kernels::MaxOctaves);
  const uint32_t seed = node.seed();
  const int maxPeriods = std::max(node.width, node.height);
  float amplitude = 1.f, total = 0.f;
  double frequency = periodsOf(node.i("scale"), maxPeriods);
  for (int o = 0; o < p.octaveCount; ++o) {
    // Whole periods keep every octave tiling; each octave at least one period finer than the last.
    int periods = static_cast<int>(std::lround(std::min(frequency, 65536.0)));
    // With a lacunarity of 1 the frequency stands still, so this step makes the periods 4, 5, 6
    // instead of repeating 4. Octaves that reach maxPeriods stay there.
    if (o > 0) periods = std::max(periods, p.octaves[o - 1].periods + 1);
    p.octaves[o].periods = std::clamp(periods, 1, maxPeriods);
    // The octave index enters the hash so that octaves do not share one lattice pattern.
    p.octaves[o].seed = kernels::latticeHash(static_cast<uint32_t>(o), 0x0C7A7Eu, seed);
    p.octaves[o].amplitude = amplitude;
    total += amplitude;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  // One octave of amplitude 1 gets 0.5 / 0.7, about 0.714, which takes a sum of 0.7 to 0.5, half
  // of the output range.
  p.scale = total > 0.f ? 0.5f / (PerlinRange * total) : 0.f;
  // Sums of several octaves rarely reach their theoretical range: spread them over [0, 1].
  if (p.octaveCount > 1) p.scale *= 1.6f;
  return p;
}

}  // namespace

// NaN fails both comparisons and comes back unchanged, so callers here pass values through
// finiteOr first.
float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
// Infinities take the fallback too, rather than the nearest bound of a later clamp.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

Uniform uniform(const ResolvedNode& node) {
  Uniform u{node.f4("color")};
  for (float& c : u.color) c = finiteOr(c, 0.f);
  return u;
}

GradientLinear gradientLinear(const ResolvedNode& node) {
  return {node.i("direction") == 1, static_cast<float>(std::clamp(node.i("repeat"), 1, 4096)),
          node.i("mirror") != 0};
}

GradientRadial gradientRadial(const ResolvedNode& node) {
  const auto center = node.f4("center");
  return {finiteOr(center[0], 0.5f), finiteOr(center[1], 0.5f), std::max(finiteOr(node.f("radius"), 0.5f), 1e-6f)};
}

Tiles tiles(const ResolvedNode& node) {
  const auto count = node.i4("count");
  Tiles t;
  t.nx = std::clamp(count[0], 1, 1024);
  t.ny = std::clamp(count[1], 1, 1024);
  t.offset = finiteOr(node.f("offset"), 0.5f);
  t.mortar = clamp01(finiteOr(node.f("mortar"), 0.05f));
  t.bevel = std::max(0.f, finiteOr(node.f("bevel"), 0.05f));
  t.jitter = clamp01(finiteOr(node.f("jitter"), 0.f));
  t.mode = std::clamp(node.i("mode"), 0, 2);
  t.seed = node.seed();
  // Taken from the clamped counts, so the divisor is at least 1; 8 by 4 tiles give 2.
  t.aspect = static_cast<float>(t.nx) / static_cast<float>(t.ny);
  return t;
}

Shape shape(const ResolvedNode& node) {
  return {std::clamp(node.i("kind"), 0, 4), std::max(finiteOr(node.f("size"), 0.8f), 1e-4f),
          static_cast<float>(std::clamp(node.i("tiling"), 1, 4096)),
          std::max(finiteOr(node.f("softness"), 0.02f), 0.f)};
}

// Plain Perlin is the one-octave case, where lacunarity and gain have no effect on the result.
kernels::FractalParams perlin(const ResolvedNode& node) { return fractalOf(node, 1, 2.f, 0.5f); }

kernels::FractalParams fractal(const ResolvedNode& node) {
  float lacunarity = std::clamp(node.f("lacunarity"), 1.f, 8.f);
  float gain = std::clamp(node.f("gain"), 0.f, 1.f);
  // An infinite value has already been clamped to a bound; NaN passes through std::clamp and is
  // replaced here.
  if (!std::isfinite(lacunarity)) lacunarity = 2.f;
  if (!std::isfinite(gain)) gain = 0.5f;
  return fractalOf(node, node.i("octaves"), lacunarity, gain);
}

kernels::CellularParams cellular(const ResolvedNode& node) {
  kernels::CellularParams p;
  p.width = node.width;
  p.height = node.height;
  p.cells = periodsOf(node.i("scale"), std::max(node.width, node.height));
  p.seed = node.seed();
  // Clamped before the cast, so the enum receives only 0 to 3.
  p.mode = static_cast<kernels::CellularMode>(std::clamp(node.i("mode"), 0, 3));
  p.metric = static_cast<kernels::CellularMetric>(std::clamp(node.i("metric"), 0, 2));
  const float jitter = node.f("jitter");
  p.jitter = std::isfinite(jitter) ? std::clamp(jitter, 0.f, 1.f) : 1.f;
  return p;
}

Blend blend(const ResolvedNode& node) {
  // The bounds match the ten modes that blendByMode instantiates; a mode outside them would match
  // none and leave the node without a result.
  return {std::clamp(node.i("mode"), 0, 9), clamp01(finiteOr(node.f("opacity"), 1.f))};
}

Levels levels(const ResolvedNode& node) {
  const float inLow = finiteOr(node.f("inlow"), 0.f), inHigh = finiteOr(node.f("inhigh"), 1.f);
  const float gamma = std::max(finiteOr(node.f("gamma"), 1.f), 1e-3f);
  // Equal ends would divide by zero, so a tiny span makes a hard step instead. A negative span is
  // kept and inverts the input: from 1 to 0, a value of 0.25 becomes (0.25 - 1) / -1 = 0.75.
  const float span = std::fabs(inHigh - inLow) < 1e-6f ? 1e-6f : inHigh - inLow;
  // The exponent is the inverse of gamma, so gamma 2 lifts 0.25 to 0.5. Gamma 1 gives exactly 1,
  // which buildLevels tests for to skip the power.
  return {inLow, span, 1.f / gamma, finiteOr(node.f("outlow"), 0.f), finiteOr(node.f("outhigh"), 1.f)};
}

GradientMap gradientMap(const ResolvedNode& node) {
  // Four is the number of positions and colours available; two is the fewest that form a segment.
  return {std::clamp(node.i("count"), 2, 4),
          node.f4("positions"),
          {node.f4("color0"), node.f4("color1"), node.f4("color2"), node.f4("color3")}};
}

Hsl hsl(const ResolvedNode& node) {
  // Hue is a shift in turns that wraps around, saturation a factor, and lightness an amount added.
  return {finiteOr(node.f("hue"), 0.f), std::max(finiteOr(node.f("saturation"), 1.f), 0.f),
          finiteOr(node.f("lightness"), 0.f)};
}

Merge merge(const ResolvedNode& node) {
  Merge m{node.f4("defaults")};
  for (float& d : m.defaults) d = finiteOr(d, 0.f);
  return m;
}

// Used directly as an index into the four RGBA values.
int channel(const ResolvedNode& node) { return std::clamp(node.i("channel"), 0, 3); }

int blurBox(const ResolvedNode& node) {
  // The radius is a fraction of the width: 0.01 at width 1024 is 10.24 pixels, and times 0.58
  // rounds to a box radius of 6.
  const float radius = std::max(finiteOr(node.f("radius"), 0.01f), 0.f) * static_cast<float>(node.width);
  // Three box passes of radius r approximate a gaussian of deviation about r.
  return std::min(static_cast<int>(std::lround(radius * 0.58f)), std::max(node.width, node.height));
}

Warp warp(const ResolvedNode& node) {
  const float angle = finiteOr(node.f("angle"), 0.f) * TwoPi;
  const float amount = finiteOr(node.f("amount"), 0.05f);
  // Splits the amount along the angle, so a quarter turn moves almost wholly in y.
  return {std::cos(angle) * amount, std::sin(angle) * amount};
}

float vectorWarpAmount(const ResolvedNode& node) { return finiteOr(node.f("amount"), 0.05f); }

Transform transform(const ResolvedNode& node) {
  const auto offset = node.f4("offset");
  const auto scale = node.f4("scale");
  const float rotation = finiteOr(node.f("rotation"), 0.f) * TwoPi;
  return {std::cos(rotation),        std::sin(rotation),       finiteOr(offset[0], 0.f), finiteOr(offset[1], 0.f),
          finiteOr(scale[0], 1.f),   finiteOr(scale[1], 1.f),  node.i("tile") != 0};
}

std::array<float, 4> imageFallback(const ResolvedNode& node) {
  auto fallback = node.f4("fallback");
  for (float& c : fallback) c = finiteOr(c, 0.f);
  return fallback;
}

Normal normal(const ResolvedNode& node) {
  // Slopes are measured per unit of uv, so the look does not change with the resolution.
  return {finiteOr(node.f("intensity"), 1.f) / 16.f, node.i("format") == 1 ? -1.f : 1.f};  // 1: DirectX
}

AmbientOcclusion ambientOcclusion(const ResolvedNode& node) {
  const float radius = std::clamp(finiteOr(node.f("radius"), 0.05f), 0.f, 0.5f);
  AmbientOcclusion ao{std::max(finiteOr(node.f("intensity"), 1.f), 0.f), {}};
  for (int d = 0; d < OcclusionDirections; ++d) {
    // The half step centres each direction in its sector: 22.5 degrees first, then every 45.
    const float angle = TwoPi * (d + 0.5f) / OcclusionDirections;
    for (int s = 1; s <= OcclusionSteps; ++s) {
      // Steps are evenly spaced and end on the full radius: 0.05 gives 0.0125, 0.025, 0.0375 and
      // 0.05.
      const float r = radius * s / OcclusionSteps;
      const int dx = static_cast<int>(std::lround(std::cos(angle) * r * node.width));
      const int dy = static_cast<int>(std::lround(std::sin(angle) * r * node.height));
      // A tap that rounds to the centre pixel is kept: it rises nothing, and every direction's taps
      // stay at their place in the list, where both back ends look for them.
      ao.taps.push_back({dx, dy, std::max(r, 1e-6f)});
    }
  }
  return ao;
}

Curvature curvature(const ResolvedNode& node) {
  // Neighbours a 512th of the image away, so the result looks alike at every resolution.
  return {finiteOr(node.f("intensity"), 1.f), std::max(1, node.width / 512)};
}

}  // namespace mvn::engine::params
