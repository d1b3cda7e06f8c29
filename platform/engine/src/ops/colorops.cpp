// Per-pixel colour operations: blending, levels, gradient maps, HSL, inversion and channel work.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>

#include "grayinputs.h"
#include "operation.h"
#include "opparams.h"

namespace mvn::engine {

namespace {

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

struct Rgba {
  float c[4];
};

// The result's planes: Color, or Gray (the red plane alone) where the operation is known to give grey,
// opaque pixels for the inputs at hand.
enum class Planes { Color, Gray };

// Whether the named inputs of a node all read as grey.
template <size_t N>
bool inputsReadAsGray(const ResolvedNode& node, const char* const (&names)[N]) {
  return std::all_of(std::begin(names), std::end(names), [&](const char* name) {
    return readsAsGray(node.input(name).get());
  });
}

// A result computed pixel by pixel from the RGBA values of the inputs named in `names` (unconnected
// inputs read as `missing`). Rows are read through plain pointers (constant channels from a row filled
// with their value), so that simple operations vectorise.
template <size_t N, typename Fn>
void colorFromInputs(const ResolvedNode& node, NodeComputation& out, const char* const (&names)[N],
                     const float (&missing)[N], Planes planes, Fn fn) {
  std::array<std::shared_ptr<const NodeImage>, N> inputs;
  std::array<std::array<ChannelReader, 4>, N> readers;
  for (size_t k = 0; k < N; ++k) {
    inputs[k] = node.input(names[k]);
    for (int c = 0; c < 4; ++c) readers[k][c] = ChannelReader(inputs[k].get(), c, c == 3 ? 1.f : missing[k]);
  }
  const int w = node.width, h = node.height;
  const int channels = planes == Planes::Gray ? 1 : 4;
  out.result = node.newResult(channels);
  NodeImage* image = out.result.get();
  out.phases.push_back(rowPhase(w, h, [=](int y0, int y1) {
    (void)inputs;  // keeps the upstream results alive while the readers point into them
    const Fn compute = fn;  // on the stack, which no stored pixel can alias: its values stay in registers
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
      auto pixel = [&](int x) {
        std::array<Rgba, N> px;
        for (size_t k = 0; k < N; ++k)
          for (int c = 0; c < 4; ++c) px[k].c[c] = rows[k][c][x];
        return compute(px);
      };
      if (channels == 1) {
        float* plane = image->plane(0) + offset;
        for (int x = 0; x < w; ++x) plane[x] = pixel(x).c[0];
        continue;
      }
      float* planes[4] = {image->plane(0) + offset, image->plane(1) + offset, image->plane(2) + offset,
                          image->plane(3) + offset};
      for (int x = 0; x < w; ++x) {
        const Rgba r = pixel(x);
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
  // Grey layers give a grey, opaque blend whatever the mask, which is read for its red only.
  static const char* const layers[] = {"foreground", "background"};
  const Planes planes = inputsReadAsGray(node, layers) ? Planes::Gray : Planes::Color;
  colorFromInputs(node, out, names, missing, planes, [=](const std::array<Rgba, 3>& p) {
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
  const auto settings = params::blend(node);
  const int mode = settings.mode;
  const float opacity = settings.opacity;
  blendByMode(mode, node, out, opacity, std::make_integer_sequence<int, 10>{});
}

void buildLevels(const ResolvedNode& node, NodeComputation& out) {
  const auto settings = params::levels(node);
  const float inLow = settings.inLow, span = settings.span, outLow = settings.outLow, outHigh = settings.outHigh;
  static const char* const names[] = {"input"};
  const float missing[] = {0.f};
  const float exponent = settings.exponent;
  auto levels = [&](auto curve) {
    colorFromInputs(node, out, names, missing, Planes::Color, [=](const std::array<Rgba, 1>& p) {
      Rgba r = p[0];
      for (int c = 0; c < 3; ++c) {
        float t = clamp01((r.c[c] - inLow) / span);
        r.c[c] = outLow + (outHigh - outLow) * curve(t);
      }
      return r;
    });
  };
  // A gamma of 1 is the common case: t to the power 1 is t, in a loop that vectorises.
  if (exponent == 1.f) levels([](float t) { return t; });
  else levels([exponent](float t) { return std::pow(t, exponent); });
}

inline float luminance(const Rgba& p) { return 0.2126f * p.c[0] + 0.7152f * p.c[1] + 0.0722f * p.c[2]; }

void buildGradientMap(const ResolvedNode& node, NodeComputation& out) {
  const auto settings = params::gradientMap(node);
  const int colorCount = settings.count;
  const auto positions = settings.positions;
  const auto colors = settings.colors;
  static const char* const names[] = {"input"};
  const float missing[] = {0.f};
  // Without branches on the pixel and with the number of colours fixed, so that the loop vectorises:
  // every segment's colour is worked out and the pixel's own selected.
  auto map = [&](auto fixedCount) {
    constexpr int count = decltype(fixedCount)::value;
    colorFromInputs(node, out, names, missing, Planes::Color, [=](const std::array<Rgba, 1>& p) {
      const float l = luminance(p[0]);
      // The segment: the first whose end the luminance does not pass (positions need not be sorted).
      int k = 0;
      bool passing = true;
      for (int j = 1; j < count; ++j) {
        passing = passing && l > positions[j];
        k += passing;
      }
      // At or below the first position the first colour; past the last segment the last colour.
      const bool below = l <= positions[0];
      Rgba r;
      for (int ch = 0; ch < 4; ++ch) r.c[ch] = below ? colors[0][ch] : colors[count - 1][ch];
      for (int j = 0; j + 1 < count; ++j) {
        const float span = positions[j + 1] - positions[j];
        const float t = span > 1e-6f ? clamp01((l - positions[j]) / span) : 1.f;
        const bool inside = !below && k == j;
        for (int ch = 0; ch < 4; ++ch) {
          const float blended = colors[j][ch] + (colors[j + 1][ch] - colors[j][ch]) * t;
          r.c[ch] = inside ? blended : r.c[ch];
        }
      }
      return r;
    });
  };
  if (colorCount == 2) map(std::integral_constant<int, 2>{});
  else if (colorCount == 3) map(std::integral_constant<int, 3>{});
  else map(std::integral_constant<int, 4>{});
}

float hueToRgb(float p, float q, float t) {
  t -= std::floor(t);
  if (t < 1.f / 6.f) return p + (q - p) * 6.f * t;
  if (t < 0.5f) return q;
  if (t < 2.f / 3.f) return p + (q - p) * (2.f / 3.f - t) * 6.f;
  return p;
}

void buildHsl(const ResolvedNode& node, NodeComputation& out) {
  const auto settings = params::hsl(node);
  const float hueShift = settings.hueShift, saturation = settings.saturation, lightness = settings.lightness;
  static const char* const names[] = {"input"};
  const float missing[] = {0.f};
  // A grey input has no saturation to shift or scale: it stays grey.
  const Planes planes = inputsReadAsGray(node, names) ? Planes::Gray : Planes::Color;
  colorFromInputs(node, out, names, missing, planes, [=](const std::array<Rgba, 1>& p) {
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
  colorFromInputs(node, out, names, missing, Planes::Color, [](const std::array<Rgba, 1>& p) {
    Rgba r = p[0];
    for (int c = 0; c < 3; ++c) r.c[c] = 1.f - r.c[c];
    return r;
  });
}

void buildMerge(const ResolvedNode& node, NodeComputation& out) {
  const auto defaults = params::merge(node).defaults;
  static const char* const names[] = {"red", "green", "blue", "alpha"};
  std::array<std::shared_ptr<const NodeImage>, 4> inputs;
  std::array<ChannelReader, 4> readers;
  for (int k = 0; k < 4; ++k) {
    inputs[k] = node.input(names[k]);
    // Each channel takes the red (grayscale value) of its input.
    readers[k] = ChannelReader(inputs[k].get(), 0, defaults[k]);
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
    const Fn value = fn;  // on the stack, which no stored pixel can alias: its values stay in registers
    for (size_t i = static_cast<size_t>(y0) * w; i < static_cast<size_t>(y1) * w; ++i) {
      Rgba p{{readers[0][i], readers[1][i], readers[2][i], readers[3][i]}};
      plane[i] = value(p);
    }
  }));
}

void buildGrayscale(const ResolvedNode& node, NodeComputation& out) {
  grayFromInput(node, out, [](const Rgba& p) { return luminance(p); });
}

void buildChannel(const ResolvedNode& node, NodeComputation& out) {
  const int channel = params::channel(node);
  grayFromInput(node, out, [channel](const Rgba& p) { return p.c[channel]; });
}

}  // namespace

std::vector<OpRegistration> colorOps() {
  return {{"blend", buildBlend}, {"levels", buildLevels}, {"gradient_map", buildGradientMap},
          {"hsl", buildHsl},     {"invert", buildInvert}, {"merge", buildMerge},
          {"grayscale", buildGrayscale}, {"channel", buildChannel}};
}

}  // namespace mvn::engine
