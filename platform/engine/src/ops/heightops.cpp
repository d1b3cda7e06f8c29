// Operations on height maps: tangent-space normals, ambient occlusion and curvature. Neighbours wrap
// around the edges, so tiling heights give tiling results.
#include <algorithm>
#include <cmath>

#include "operation.h"
#include "sampling.h"

namespace mvn::engine {

namespace {

inline float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// The height as one plane of the node's size: a grayscale input as it is; a colour input's luminance,
// or a flat plane for a value or an unconnected input, made by a first phase of the computation.
std::shared_ptr<const NodeImage> heightOf(const ResolvedNode& node, NodeComputation& out) {
  auto input = node.input("height");
  if (input && input->channels == 1) return input;
  auto height = NodeImage::image(node.width, node.height, 1);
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
  // Slopes are measured per unit of uv, so the look does not change with the resolution.
  const float strength = finiteOr(node.f("intensity"), 1.f) / 16.f;
  const float greenSign = node.i("format") == 1 ? -1.f : 1.f;  // 1: DirectX, green down
  auto height = heightOf(node, out);
  out.result = NodeImage::image(w, h, 4);
  NodeImage* image = out.result.get();
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    const float* hp = height->plane(0);
    for (int y = y0; y < y1; ++y) {
      const float* up = hp + static_cast<size_t>(wrapIndex(y - 1, h)) * w;
      const float* down = hp + static_cast<size_t>(wrapIndex(y + 1, h)) * w;
      const float* row = hp + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        float dhdx = (row[wrapIndex(x + 1, w)] - row[wrapIndex(x - 1, w)]) * 0.5f * w;
        float dhdy = (down[x] - up[x]) * 0.5f * h;  // rows run downwards
        float nx = -dhdx * strength, ny = dhdy * strength * greenSign, nz = 1.f;
        float inv = 1.f / std::sqrt(nx * nx + ny * ny + nz * nz);
        size_t i = static_cast<size_t>(y) * w + x;
        image->plane(0)[i] = nx * inv * 0.5f + 0.5f;
        image->plane(1)[i] = ny * inv * 0.5f + 0.5f;
        image->plane(2)[i] = nz * inv * 0.5f + 0.5f;
        image->plane(3)[i] = 1.f;
      }
    }
  }));
}

void buildAmbientOcclusion(const ResolvedNode& node, NodeComputation& out) {
  const int w = node.width, h = node.height;
  const float radius = std::clamp(finiteOr(node.f("radius"), 0.05f), 0.f, 0.5f);
  const float intensity = std::max(finiteOr(node.f("intensity"), 1.f), 0.f);
  constexpr int Directions = 8, Steps = 4;
  // Heights are taken as a tenth of the image's width at full value.
  constexpr float HeightScale = 0.1f;
  struct Tap {
    int dx, dy;
    float distance;
  };
  std::vector<Tap> taps;
  for (int d = 0; d < Directions; ++d) {
    float angle = 6.28318530718f * (d + 0.5f) / Directions;
    for (int s = 1; s <= Steps; ++s) {
      float r = radius * s / Steps;
      int dx = static_cast<int>(std::lround(std::cos(angle) * r * w));
      int dy = static_cast<int>(std::lround(std::sin(angle) * r * h));
      if (dx == 0 && dy == 0) continue;
      taps.push_back({dx, dy, std::max(r, 1e-6f)});
    }
  }
  auto height = heightOf(node, out);
  out.result = NodeImage::image(w, h, 1);
  float* result = out.result->plane(0);
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    const float* hp = height->plane(0);
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; ++x) {
        float centre = hp[static_cast<size_t>(y) * w + x];
        float occlusion = 0.f;
        for (int d = 0; d < Directions; ++d) {
          // The steepest rise seen in this direction, as the sine of its elevation.
          float horizon = 0.f;
          for (int s = 0; s < Steps; ++s) {
            size_t k = static_cast<size_t>(d) * Steps + s;
            if (k >= taps.size()) break;
            const Tap& t = taps[k];
            float rise = (hp[static_cast<size_t>(wrapIndex(y + t.dy, h)) * w + wrapIndex(x + t.dx, w)] - centre) *
                         HeightScale;
            if (rise > 0.f) horizon = std::max(horizon, rise / std::sqrt(rise * rise + t.distance * t.distance));
          }
          occlusion += horizon;
        }
        result[static_cast<size_t>(y) * w + x] = clamp01(1.f - intensity * occlusion / Directions);
      }
  }));
}

void buildCurvature(const ResolvedNode& node, NodeComputation& out) {
  const int w = node.width, h = node.height;
  const float intensity = finiteOr(node.f("intensity"), 1.f);
  // Neighbours a 512th of the image away, so the result looks alike at every resolution.
  const int step = std::max(1, w / 512);
  auto height = heightOf(node, out);
  out.result = NodeImage::image(w, h, 1);
  float* result = out.result->plane(0);
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    const float* hp = height->plane(0);
    for (int y = y0; y < y1; ++y) {
      const float* up = hp + static_cast<size_t>(wrapIndex(y - step, h)) * w;
      const float* down = hp + static_cast<size_t>(wrapIndex(y + step, h)) * w;
      const float* row = hp + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        float laplacian = row[wrapIndex(x - step, w)] + row[wrapIndex(x + step, w)] + up[x] + down[x] - 4.f * row[x];
        result[static_cast<size_t>(y) * w + x] = clamp01(0.5f - laplacian * intensity * 8.f);
      }
    }
  }));
}

}  // namespace

std::vector<OpRegistration> heightOps() {
  return {{"normal", buildNormal}, {"ambient_occlusion", buildAmbientOcclusion}, {"curvature", buildCurvature}};
}

}  // namespace mvn::engine
