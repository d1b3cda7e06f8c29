// Perlin, fractal and cellular noise: parameters turned into kernel settings, rows filled by the
// vectorised kernels.
#include <algorithm>
#include <cmath>

#include "kernels/noise.h"
#include "operation.h"

namespace mvn::engine {

namespace {

// Maps the sum of Perlin octaves (about [-0.7, 0.7] for one octave) onto [0, 1].
constexpr float PerlinRange = 0.7f;

int periodsOf(int32_t scale, int width) { return std::clamp<int>(scale, 1, std::max(width, 1)); }

kernels::FractalParams fractalParams(const ResolvedNode& node, int octaves, float lacunarity, float gain) {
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
    if (o > 0) periods = std::max(periods, p.octaves[o - 1].periods + 1);
    p.octaves[o].periods = std::clamp(periods, 1, maxPeriods);
    p.octaves[o].seed = kernels::latticeHash(static_cast<uint32_t>(o), 0x0C7A7Eu, seed);
    p.octaves[o].amplitude = amplitude;
    total += amplitude;
    amplitude *= gain;
    frequency *= lacunarity;
  }
  p.scale = total > 0.f ? 0.5f / (PerlinRange * total) : 0.f;
  // Sums of several octaves rarely reach their theoretical range: spread them over [0, 1].
  if (p.octaveCount > 1) p.scale *= 1.6f;
  return p;
}

NodeComputation fractalComputation(const ResolvedNode& node, const kernels::FractalParams& params) {
  NodeComputation out;
  out.result = node.newResult(1);
  float* plane = out.result->plane(0);
  out.phases.push_back(rowPhase(node.width, node.height, [params, plane](int y0, int y1) {
    kernels::noiseKernels().fractalRows(params, plane, y0, y1);
  }));
  return out;
}

void buildPerlin(const ResolvedNode& node, NodeComputation& out) {
  out = fractalComputation(node, fractalParams(node, 1, 2.f, 0.5f));
}

void buildFractal(const ResolvedNode& node, NodeComputation& out) {
  float lacunarity = std::clamp(node.f("lacunarity"), 1.f, 8.f);
  float gain = std::clamp(node.f("gain"), 0.f, 1.f);
  if (!std::isfinite(lacunarity)) lacunarity = 2.f;
  if (!std::isfinite(gain)) gain = 0.5f;
  out = fractalComputation(node, fractalParams(node, node.i("octaves"), lacunarity, gain));
}

void buildCellular(const ResolvedNode& node, NodeComputation& out) {
  kernels::CellularParams p;
  p.width = node.width;
  p.height = node.height;
  p.cells = periodsOf(node.i("scale"), std::max(node.width, node.height));
  p.seed = node.seed();
  p.mode = static_cast<kernels::CellularMode>(std::clamp(node.i("mode"), 0, 3));
  p.metric = static_cast<kernels::CellularMetric>(std::clamp(node.i("metric"), 0, 2));
  float jitter = node.f("jitter");
  p.jitter = std::isfinite(jitter) ? std::clamp(jitter, 0.f, 1.f) : 1.f;
  out.result = node.newResult(1);
  float* plane = out.result->plane(0);
  out.phases.push_back(rowPhase(node.width, node.height, [p, plane](int y0, int y1) {
    kernels::noiseKernels().cellularRows(p, plane, y0, y1);
  }));
}

}  // namespace

std::vector<OpRegistration> noiseOps() {
  return {{"perlin", buildPerlin}, {"fractal", buildFractal}, {"cellular", buildCellular}};
}

}  // namespace mvn::engine
