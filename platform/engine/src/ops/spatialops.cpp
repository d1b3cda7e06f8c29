// Operations that move pixels: blur, directional and vector warps, transforms and image-input sampling.
// Every lookup wraps around the image, so tiling inputs stay tiling.
#include <algorithm>
#include <cmath>
#include <memory>

#include "grayinputs.h"
#include "operation.h"
#include "opparams.h"
#include "sampling.h"

namespace mvn::engine {

namespace {

std::array<ChannelReader, 4> colorReaders(const NodeImage* input) {
  std::array<ChannelReader, 4> readers;
  for (int c = 0; c < 4; ++c) readers[c] = ChannelReader(input, c, c == 3 ? 1.f : 0.f);
  return readers;
}

// Three passes of a sliding box along one line of `n` samples with stride `stride`, wrapping.
void boxBlurLine(float* line, size_t stride, int n, int radius, std::vector<float>& a, std::vector<float>& b) {
  radius = std::min(radius, (n - 1) / 2);  // a wider box than the line averages it whole
  if (radius <= 0) return;
  a.resize(n);
  b.resize(n);
  for (int k = 0; k < n; ++k) a[k] = line[k * stride];
  const float scale = 1.f / static_cast<float>(2 * radius + 1);
  for (int pass = 0; pass < 3; ++pass) {
    double sum = 0.0;
    for (int k = -radius; k <= radius; ++k) sum += a[wrapIndex(k, n)];
    int enter = radius + 1, leave = n - radius;  // indices entering and leaving the box, kept in [0, n)
    for (int k = 0; k < n; ++k) {
      b[k] = static_cast<float>(sum) * scale;
      sum += a[enter] - a[leave];
      if (++enter == n) enter = 0;
      if (++leave == n) leave = 0;
    }
    std::swap(a, b);
  }
  for (int k = 0; k < n; ++k) line[k * stride] = a[k];
}

void buildBlur(const ResolvedNode& node, NodeComputation& out) {
  const int w = node.width, h = node.height;
  const int box = params::blurBox(node);
  auto input = node.input("input");
  const auto readers = colorReaders(input.get());
  out.result = node.newResult(4);
  NodeImage* image = out.result.get();
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    (void)input;
    std::vector<float> a, b;
    for (int c = 0; c < 4; ++c)
      for (int y = y0; y < y1; ++y) {
        size_t offset = static_cast<size_t>(y) * w;
        float* row = image->plane(c) + offset;
        for (int x = 0; x < w; ++x) row[x] = readers[c][offset + x];
        if (box > 0) boxBlurLine(row, 1, w, box, a, b);
      }
  }));
  if (box <= 0) return;
  // Columns in strips of 16, each strip blurred down the whole height.
  constexpr int Strip = 16;
  Phase vertical;
  vertical.bands = (w + Strip - 1) / Strip;
  vertical.run = [=](int band) {
    std::vector<float> a, b;
    for (int c = 0; c < 4; ++c)
      for (int x = band * Strip; x < std::min(w, (band + 1) * Strip); ++x)
        boxBlurLine(image->plane(c) + x, static_cast<size_t>(w), h, box, a, b);
  };
  out.phases.push_back(std::move(vertical));
}

// The input resampled: pixel (u, v) of the result samples the input at map(u, v, index). A grey input
// gives a grayscale result.
template <typename Map>
void resample(const ResolvedNode& node, NodeComputation& out, std::shared_ptr<const NodeImage> input, bool wrap,
              Map map) {
  const int w = node.width, h = node.height;
  const auto readers = colorReaders(input.get());
  const int channels = readsAsGray(input.get()) ? 1 : 4;
  out.result = node.newResult(channels);
  NodeImage* image = out.result.get();
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    const BilinearGrid grid(w, h);
    const Map move = map;  // on the stack, which no stored pixel can alias: its values stay in registers
    auto taps = std::make_unique<BilinearRun>();
    float us[BilinearRun::Run], vs[BilinearRun::Run];
    for (int y = y0; y < y1; ++y)
      for (int x0 = 0; x0 < w; x0 += BilinearRun::Run) {
        const int count = std::min(BilinearRun::Run, w - x0);
        const size_t first = static_cast<size_t>(y) * w + x0;
        for (int k = 0; k < count; ++k) {
          us[k] = (x0 + k + 0.5f) / w;
          vs[k] = (y + 0.5f) / h;
          move(us[k], vs[k], first + k);
        }
        taps->compute(grid, us, vs, count, wrap);
        for (int c = 0; c < channels; ++c) {
          float* row = image->plane(c) + first;
          if (readers[c].plane()) taps->sample(readers[c].plane(), row);
          else std::fill(row, row + count, readers[c].constant());
        }
      }
  }));
}

void buildWarp(const ResolvedNode& node, NodeComputation& out) {
  const auto shift = params::warp(node);
  const float dx = shift.dx, dy = shift.dy;
  auto intensity = node.input("intensity");
  ChannelReader strength(intensity.get(), 0, 0.f);
  resample(node, out, node.input("input"), true,
           [=](float& u, float& v, size_t i) {
             (void)intensity;
             float s = strength[i];
             u += dx * s;
             v += dy * s;
           });
}

void buildVectorWarp(const ResolvedNode& node, NodeComputation& out) {
  const float amount = params::vectorWarpAmount(node);
  auto vector = node.input("vector");
  ChannelReader vx(vector.get(), 0, 0.5f), vy(vector.get(), 1, 0.5f);
  resample(node, out, node.input("input"), true,
           [=](float& u, float& v, size_t i) {
             (void)vector;
             u += (vx[i] - 0.5f) * 2.f * amount;
             v += (vy[i] - 0.5f) * 2.f * amount;
           });
}

void buildTransform(const ResolvedNode& node, NodeComputation& out) {
  const auto t = params::transform(node);
  resample(node, out, node.input("input"), t.wrap,
           [t](float& u, float& v, size_t) {
             // The inverse of: scale down by `scale`, rotate, then move by `offset`, about the centre.
             float x = u - 0.5f - t.ox, y = v - 0.5f - t.oy;
             float rx = t.c * x + t.s * y, ry = -t.s * x + t.c * y;
             u = rx * t.sx + 0.5f;
             v = ry * t.sy + 0.5f;
           });
}

void buildImage(const ResolvedNode& node, NodeComputation& out) {
  const int w = node.width, h = node.height;
  const auto source = node.image("image");
  const auto fallback = params::imageFallback(node);
  out.result = node.newResult(4);
  NodeImage* image = out.result.get();
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    const BilinearGrid grid(source ? source->width : 1, source ? source->height : 1);
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < w; ++x) {
        size_t i = static_cast<size_t>(y) * w + x;
        if (!source) {
          for (int c = 0; c < 4; ++c) image->plane(c)[i] = fallback[c];
          continue;
        }
        const BilinearTap tap = bilinearTap(grid, (x + 0.5f) / w, (y + 0.5f) / h, true);
        for (int c = 0; c < 4; ++c) image->plane(c)[i] = tap.sample(source->plane(c));
      }
  }));
}

}  // namespace

std::vector<OpRegistration> spatialOps() {
  return {{"blur", buildBlur},           {"warp", buildWarp}, {"vector_warp", buildVectorWarp},
          {"transform", buildTransform}, {"image", buildImage}};
}

}  // namespace mvn::engine
