// Operations on height maps: tangent-space normals, ambient occlusion and curvature. Neighbours wrap
// around the edges, so tiling heights give tiling results.
#include <algorithm>
#include <cmath>

#include "operation.h"
#include "opparams.h"
#include "sampling.h"

namespace mvn::engine {

namespace {

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// The height as one plane of the node's size: a grayscale input as it is; a colour input's luminance,
// or a flat plane for a value or an unconnected input, made by a first phase of the computation.
std::shared_ptr<const NodeImage> heightOf(const ResolvedNode& node, NodeComputation& out) {
  auto input = node.input("height");
  if (input && input->channels == 1) return input;
  auto height = node.newResult(1);
  NodeImage* plane = height.get();
  const int w = node.width;
  out.phases.push_back(rowPhase(node.width, node.height, [input, plane, w](int y0, int y1) {
    std::array<ChannelReader, 3> rgb;
    for (int c = 0; c < 3; ++c) rgb[c] = ChannelReader(input.get(), c, 0.f);
    for (size_t i = static_cast<size_t>(y0) * w; i < static_cast<size_t>(y1) * w; ++i)
      plane->plane(0)[i] = 0.2126f * rgb[0][i] + 0.7152f * rgb[1][i] + 0.0722f * rgb[2][i];
  }));
  return height;
}

void buildNormal(const ResolvedNode& node, NodeComputation& out) {
  const int w = node.width, h = node.height;
  const auto settings = params::normal(node);
  const float strength = settings.strength, greenSign = settings.greenSign;
  auto height = heightOf(node, out);
  out.result = node.newResult(4);
  NodeImage* image = out.result.get();
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    const float* hp = height->plane(0);
    const Wrap wrapX(w), wrapY(h);
    float* planes[4] = {image->plane(0), image->plane(1), image->plane(2), image->plane(3)};
    for (int y = y0; y < y1; ++y) {
      const float* up = hp + static_cast<size_t>(wrapY(y - 1)) * w;
      const float* down = hp + static_cast<size_t>(wrapY(y + 1)) * w;
      const float* row = hp + static_cast<size_t>(y) * w;
      const size_t offset = static_cast<size_t>(y) * w;
      auto pixel = [&](int x, float left, float right) {
        float dhdx = (right - left) * 0.5f * w;
        float dhdy = (down[x] - up[x]) * 0.5f * h;  // rows run downwards
        float nx = -dhdx * strength, ny = dhdy * strength * greenSign, nz = 1.f;
        float inv = 1.f / std::sqrt(nx * nx + ny * ny + nz * nz);
        planes[0][offset + x] = nx * inv * 0.5f + 0.5f;
        planes[1][offset + x] = ny * inv * 0.5f + 0.5f;
        planes[2][offset + x] = nz * inv * 0.5f + 0.5f;
        planes[3][offset + x] = 1.f;
      };
      // Neighbours inside the row without wrapping; the two edge pixels wrap.
      for (int x = 1; x < w - 1; ++x) pixel(x, row[x - 1], row[x + 1]);
      pixel(0, row[wrapX(-1)], row[wrapX(1)]);
      if (w > 1) pixel(w - 1, row[w - 2], row[wrapX(w)]);
    }
  }));
}

// One tap of ambient occlusion along a run of pixels: where the tap's height rises above the centre's,
// the horizon becomes the sine of its elevation if that is steeper. Square roots and divisions bound
// it, so it is also built for AVX2 (chosen when the processor has it): eight lanes instead of four,
// and the same results, since neither multiplies and adds fuse nor anything is reordered.
__attribute__((target_clones("avx2", "default"))) void raiseHorizon(const float* __restrict source,
                                                                      const float* __restrict centre,
                                                                      float* __restrict horizon, int count,
                                                                      float distance2) {
  for (int x = 0; x < count; ++x) {
    float rise = (source[x] - centre[x]) * params::OcclusionHeightScale;
    float sine = rise / std::sqrt(rise * rise + distance2);
    horizon[x] = rise > 0.f ? std::max(horizon[x], sine) : horizon[x];
  }
}

void buildAmbientOcclusion(const ResolvedNode& node, NodeComputation& out) {
  const int w = node.width, h = node.height;
  const auto settings = params::ambientOcclusion(node);
  const float intensity = settings.intensity;
  const std::vector<params::OcclusionTap> taps = settings.taps;
  constexpr int Directions = params::OcclusionDirections, Steps = params::OcclusionSteps;
  auto height = heightOf(node, out);
  out.result = node.newResult(1);
  float* result = out.result->plane(0);
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    const float* hp = height->plane(0);
    const Wrap wrapY(h);
    // Per pixel of a row: the steepest rise seen in the current direction, as the sine of its
    // elevation, and the sum over the directions so far. Each tap is one pass along the row, in two
    // runs of contiguous columns (before and after its offset wraps).
    std::vector<float> horizon(w), occlusion(w);
    for (int y = y0; y < y1; ++y) {
      const float* centre = hp + static_cast<size_t>(y) * w;
      std::fill(occlusion.begin(), occlusion.end(), 0.f);
      for (int d = 0; d < Directions; ++d) {
        std::fill(horizon.begin(), horizon.end(), 0.f);
        for (int s = 0; s < Steps; ++s) {
          const params::OcclusionTap& t = taps[static_cast<size_t>(d) * Steps + s];
          const float* row = hp + static_cast<size_t>(wrapY(y + t.dy)) * w;
          const float distance2 = t.distance * t.distance;
          const int shift = wrapIndex(t.dx, w);
          raiseHorizon(row + shift, centre, horizon.data(), w - shift, distance2);
          raiseHorizon(row, centre + (w - shift), horizon.data() + (w - shift), shift, distance2);
        }
        for (int x = 0; x < w; ++x) occlusion[x] += horizon[x];
      }
      float* out = result + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) out[x] = clamp01(1.f - intensity * occlusion[x] / Directions);
    }
  }));
}

void buildCurvature(const ResolvedNode& node, NodeComputation& out) {
  const int w = node.width, h = node.height;
  const auto settings = params::curvature(node);
  const float intensity = settings.intensity;
  const int step = settings.step;
  auto height = heightOf(node, out);
  out.result = node.newResult(1);
  float* result = out.result->plane(0);
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    const float* hp = height->plane(0);
    const Wrap wrapX(w), wrapY(h);
    for (int y = y0; y < y1; ++y) {
      const float* up = hp + static_cast<size_t>(wrapY(y - step)) * w;
      const float* down = hp + static_cast<size_t>(wrapY(y + step)) * w;
      const float* row = hp + static_cast<size_t>(y) * w;
      float* out = result + static_cast<size_t>(y) * w;
      auto pixel = [&](int x, float left, float right) {
        float laplacian = left + right + up[x] + down[x] - 4.f * row[x];
        out[x] = clamp01(0.5f - laplacian * intensity * 8.f);
      };
      // Columns whose neighbours lie inside the row, then those whose neighbours wrap.
      const int inner0 = std::min(step, w), inner1 = std::max(inner0, w - step);
      for (int x = inner0; x < inner1; ++x) pixel(x, row[x - step], row[x + step]);
      for (int x = 0; x < inner0; ++x) pixel(x, row[wrapX(x - step)], row[wrapX(x + step)]);
      for (int x = inner1; x < w; ++x) pixel(x, row[wrapX(x - step)], row[wrapX(x + step)]);
    }
  }));
}

}  // namespace

std::vector<OpRegistration> heightOps() {
  return {{"normal", buildNormal}, {"ambient_occlusion", buildAmbientOcclusion}, {"curvature", buildCurvature}};
}

}  // namespace mvn::engine
