// Per-pixel colour operations: blending, levels, gradient maps, HSL, inversion and channel work.
#include <algorithm>
#include <cmath>
#include <utility>

#include "operation.h"

namespace mvn::engine {

namespace {

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
inline float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

struct Rgba {
  float c[4];
};

// A colour result computed pixel by pixel from the RGBA values of the inputs named in `names`
// (unconnected inputs read as `missing`). Rows are read through plain pointers (constant channels from
// a row filled with their value), so that simple operations vectorise.
template <size_t N, typename Fn>
void colorFromInputs(const ResolvedNode& node, NodeComputation& out, const char* const (&names)[N],
                     const float (&missing)[N], Fn fn) {
  std::array<std::shared_ptr<const NodeImage>, N> inputs;
  std::array<std::array<ChannelReader, 4>, N> readers;
  for (size_t k = 0; k < N; ++k) {
    inputs[k] = node.input(names[k]);
    for (int c = 0; c < 4; ++c) readers[k][c] = ChannelReader(inputs[k].get(), c, c == 3 ? 1.f : missing[k]);
  }
  const int w = node.width, h = node.height;
  out.result = node.newResult(4);
  NodeImage* image = out.result.get();
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    (void)inputs;  // keeps the upstream results alive while the readers point into them
    std::array<std::array<std::vector<float>, 4>, N> constantRows;
    for (int y = y0; y < y1; ++y) {
      const size_t offset = static_cast<size_t>(y) * w;
      std::array<std::array<const float*, 4>, N> rows;
      for (size_t k = 0; k < N; ++k)
        for (int c = 0; c < 4; ++c) {
          if (readers[k][c].plane()) {
            rows[k][c] = readers[k][c].plane() + offset;
            continue;
          }
          if (constantRows[k][c].empty()) constantRows[k][c].assign(w, readers[k][c].constant());
          rows[k][c] = constantRows[k][c].data();
        }
      float* planes[4] = {image->plane(0) + offset, image->plane(1) + offset, image->plane(2) + offset,
                          image->plane(3) + offset};
      for (int x = 0; x < w; ++x) {
        std::array<Rgba, N> px;
        for (size_t k = 0; k < N; ++k)
          for (int c = 0; c < 4; ++c) px[k].c[c] = rows[k][c][x];
        Rgba r = fn(px);
        for (int c = 0; c < 4; ++c) planes[c][x] = r.c[c];
      }
    }
  }));
}

template <int Mode>
float blendChannel(float f, float b) {
  switch (Mode) {
    case 1: return f + b;
    case 2: return b - f;
    case 3: return f * b;
    case 4: return 1.f - (1.f - f) * (1.f - b);
    case 5: return b < 0.5f ? 2.f * f * b : 1.f - 2.f * (1.f - f) * (1.f - b);
    case 6: return std::min(f, b);
    case 7: return std::max(f, b);
    case 8: return std::fabs(f - b);
    case 9: return f > 1e-6f ? b / f : 1.f;
    default: return f;
  }
}

template <int Mode>
void blendWith(const ResolvedNode& node, NodeComputation& out, float opacity) {
  static const char* const names[] = {"foreground", "background", "mask"};
  const float missing[] = {0.f, 0.f, 1.f};
  colorFromInputs(node, out, names, missing, [=](const std::array<Rgba, 3>& p) {
    const Rgba& f = p[0];
    const Rgba& b = p[1];
    // The mask is grayscale: its red channel (a colour mask gives its red).
    float t = clamp01(opacity * p[2].c[0] * f.c[3]);
    Rgba r;
    for (int c = 0; c < 3; ++c) r.c[c] = b.c[c] + (blendChannel<Mode>(f.c[c], b.c[c]) - b.c[c]) * t;
    r.c[3] = b.c[3] + (1.f - b.c[3]) * t;
    return r;
  });
}

// One pixel loop per mode, with no choice left inside it.
template <int... Modes>
void blendByMode(int mode, const ResolvedNode& node, NodeComputation& out, float opacity,
                 std::integer_sequence<int, Modes...>) {
  ((mode == Modes ? blendWith<Modes>(node, out, opacity) : void()), ...);
}

void buildBlend(const ResolvedNode& node, NodeComputation& out) {
  const int mode = std::clamp(node.i("mode"), 0, 9);
  const float opacity = clamp01(finiteOr(node.f("opacity"), 1.f));
  blendByMode(mode, node, out, opacity, std::make_integer_sequence<int, 10>{});
}

void buildLevels(const ResolvedNode& node, NodeComputation& out) {
  const float inLow = finiteOr(node.f("inlow"), 0.f), inHigh = finiteOr(node.f("inhigh"), 1.f);
  const float gamma = std::max(finiteOr(node.f("gamma"), 1.f), 1e-3f);
  const float outLow = finiteOr(node.f("outlow"), 0.f), outHigh = finiteOr(node.f("outhigh"), 1.f);
  const float span = std::fabs(inHigh - inLow) < 1e-6f ? 1e-6f : inHigh - inLow;
  static const char* const names[] = {"input"};
  const float missing[] = {0.f};
  // A gamma of 1 is the common case: t to the power 1 is t.
  const float exponent = 1.f / gamma;
  colorFromInputs(node, out, names, missing, [=](const std::array<Rgba, 1>& p) {
    Rgba r = p[0];
    for (int c = 0; c < 3; ++c) {
      float t = clamp01((r.c[c] - inLow) / span);
      r.c[c] = outLow + (outHigh - outLow) * (exponent == 1.f ? t : std::pow(t, exponent));
    }
    return r;
  });
}

inline float luminance(const Rgba& p) { return 0.2126f * p.c[0] + 0.7152f * p.c[1] + 0.0722f * p.c[2]; }

void buildGradientMap(const ResolvedNode& node, NodeComputation& out) {
  const int count = std::clamp(node.i("count"), 2, 4);
  const auto positions = node.f4("positions");
  const std::array<std::array<float, 4>, 4> colors = {node.f4("color0"), node.f4("color1"), node.f4("color2"),
                                                      node.f4("color3")};
  static const char* const names[] = {"input"};
  const float missing[] = {0.f};
  colorFromInputs(node, out, names, missing, [=](const std::array<Rgba, 1>& p) {
    float l = luminance(p[0]);
    Rgba r;
    int k = 0;
    while (k + 1 < count && l > positions[k + 1]) ++k;
    if (l <= positions[0]) k = -1;
    if (k < 0 || k + 1 >= count) {
      const auto& c = colors[k < 0 ? 0 : count - 1];
      for (int ch = 0; ch < 4; ++ch) r.c[ch] = c[ch];
      return r;
    }
    float span = positions[k + 1] - positions[k];
    float t = span > 1e-6f ? clamp01((l - positions[k]) / span) : 1.f;
    for (int ch = 0; ch < 4; ++ch) r.c[ch] = colors[k][ch] + (colors[k + 1][ch] - colors[k][ch]) * t;
    return r;
  });
}

float hueToRgb(float p, float q, float t) {
  t -= std::floor(t);
  if (t < 1.f / 6.f) return p + (q - p) * 6.f * t;
  if (t < 0.5f) return q;
  if (t < 2.f / 3.f) return p + (q - p) * (2.f / 3.f - t) * 6.f;
  return p;
}

void buildHsl(const ResolvedNode& node, NodeComputation& out) {
  const float hueShift = finiteOr(node.f("hue"), 0.f);
  const float saturation = std::max(finiteOr(node.f("saturation"), 1.f), 0.f);
  const float lightness = finiteOr(node.f("lightness"), 0.f);
  static const char* const names[] = {"input"};
  const float missing[] = {0.f};
  colorFromInputs(node, out, names, missing, [=](const std::array<Rgba, 1>& p) {
    float r = clamp01(p[0].c[0]), g = clamp01(p[0].c[1]), b = clamp01(p[0].c[2]);
    float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    float l = (mx + mn) * 0.5f, h = 0.f, s = 0.f;
    float d = mx - mn;
    if (d > 1e-6f) {
      s = l > 0.5f ? d / (2.f - mx - mn) : d / (mx + mn);
      if (mx == r) h = (g - b) / d + (g < b ? 6.f : 0.f);
      else if (mx == g) h = (b - r) / d + 2.f;
      else h = (r - g) / d + 4.f;
      h /= 6.f;
    }
    h += hueShift;
    s = clamp01(s * saturation);
    l = clamp01(l + lightness);
    Rgba result;
    if (s <= 0.f) {
      result.c[0] = result.c[1] = result.c[2] = l;
    } else {
      float q = l < 0.5f ? l * (1.f + s) : l + s - l * s;
      float pp = 2.f * l - q;
      result.c[0] = hueToRgb(pp, q, h + 1.f / 3.f);
      result.c[1] = hueToRgb(pp, q, h);
      result.c[2] = hueToRgb(pp, q, h - 1.f / 3.f);
    }
    result.c[3] = p[0].c[3];
    return result;
  });
}

void buildInvert(const ResolvedNode& node, NodeComputation& out) {
  static const char* const names[] = {"input"};
  const float missing[] = {0.f};
  colorFromInputs(node, out, names, missing, [](const std::array<Rgba, 1>& p) {
    Rgba r = p[0];
    for (int c = 0; c < 3; ++c) r.c[c] = 1.f - r.c[c];
    return r;
  });
}

void buildMerge(const ResolvedNode& node, NodeComputation& out) {
  const auto defaults = node.f4("defaults");
  static const char* const names[] = {"red", "green", "blue", "alpha"};
  std::array<std::shared_ptr<const NodeImage>, 4> inputs;
  std::array<ChannelReader, 4> readers;
  for (int k = 0; k < 4; ++k) {
    inputs[k] = node.input(names[k]);
    // Each channel takes the red (grayscale value) of its input.
    readers[k] = ChannelReader(inputs[k].get(), 0, finiteOr(defaults[k], 0.f));
  }
  const int w = node.width, h = node.height;
  out.result = node.newResult(4);
  NodeImage* image = out.result.get();
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    (void)inputs;
    for (int c = 0; c < 4; ++c) {
      float* plane = image->plane(c);
      for (size_t i = static_cast<size_t>(y0) * w; i < static_cast<size_t>(y1) * w; ++i) plane[i] = readers[c][i];
    }
  }));
}

// A grayscale result from one input's RGBA values.
template <typename Fn>
void grayFromInput(const ResolvedNode& node, NodeComputation& out, Fn fn) {
  auto input = node.input("input");
  std::array<ChannelReader, 4> readers;
  for (int c = 0; c < 4; ++c) readers[c] = ChannelReader(input.get(), c, c == 3 ? 1.f : 0.f);
  const int w = node.width, h = node.height;
  out.result = node.newResult(1);
  float* plane = out.result->plane(0);
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    (void)input;
    for (size_t i = static_cast<size_t>(y0) * w; i < static_cast<size_t>(y1) * w; ++i) {
      Rgba p{{readers[0][i], readers[1][i], readers[2][i], readers[3][i]}};
      plane[i] = fn(p);
    }
  }));
}

void buildGrayscale(const ResolvedNode& node, NodeComputation& out) {
  grayFromInput(node, out, [](const Rgba& p) { return luminance(p); });
}

void buildChannel(const ResolvedNode& node, NodeComputation& out) {
  const int channel = std::clamp(node.i("channel"), 0, 3);
  grayFromInput(node, out, [channel](const Rgba& p) { return p.c[channel]; });
}

}  // namespace

std::vector<OpRegistration> colorOps() {
  return {{"blend", buildBlend}, {"levels", buildLevels}, {"gradient_map", buildGradientMap},
          {"hsl", buildHsl},     {"invert", buildInvert}, {"merge", buildMerge},
          {"grayscale", buildGrayscale}, {"channel", buildChannel}};
}

}  // namespace mvn::engine
