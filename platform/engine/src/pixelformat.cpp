/*
 * Translates between planes of float channels and packed pixels. A format code first becomes a
 * PixelLayout, through uncompressedLayout or producedLayout, which both end in layoutOf;
 * encodePixels and decodePixels then work from that record and do not look at the code again.
 * Encoding picks a loop compiled for the exact component and layout before the first pixel, while
 * decoding chooses by component inside its loop. Nothing is kept between calls.
 */
#include "pixelformat.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace mvn::engine {

namespace {

constexpr uint32_t FlagBits = 0xA0;

// Bits 0x50 choose the component and bits 0x0C the channels, so 0x5C is one half float per pixel.
// Callers must have checked the code first, since every value is accepted here.
bool layoutOf(uint32_t code, PixelLayout& out) {
  uint32_t base = code & 0x5F;
  switch (base & 0x50) {
    case 0x00: out.component = Component::U8; out.componentBytes = 1; break;
    case 0x10: out.component = Component::U16; out.componentBytes = 2; break;
    case 0x40: out.component = Component::F32; out.componentBytes = 4; break;
    default: out.component = Component::F16; out.componentBytes = 2; break;
  }
  switch (base & 0x0C) {
    case 0x00: out.layout = Layout::RGBA; out.channels = 4; break;
    case 0x04: out.layout = Layout::RGBx; out.channels = 4; break;
    case 0x08: out.layout = Layout::RGB; out.channels = 3; break;
    default: out.layout = Layout::L; out.channels = 1; break;
  }
  out.format = code;
  return true;
}

inline float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

template <typename T>
void store(uint8_t* destination, T value) {
  std::memcpy(destination, &value, sizeof value);
}

}  // namespace

bool uncompressedLayout(uint32_t format, PixelLayout& out) {
  if (format > 0xFF || (format & 0x03) != 0) return false;
  return layoutOf(format, out);
}

bool producedLayout(uint32_t requested, PixelLayout& out) {
  if (uncompressedLayout(requested, out)) return true;
  if (requested > 0xFF) return false;
  // A request of 0x35 splits into 0x15 (21) and flag 0x20, and comes out as 0x70: RGBA half with
  // the flag kept.
  uint32_t flags = requested & FlagBits;
  uint32_t uncompressed;
  switch (requested & 0x5F) {
    case 1: case 5: case 9: case 13: case 17: uncompressed = 0x00; break;  // colour blocks: RGBA 8-bit
    case 21: uncompressed = 0x50; break;                                   // half-float blocks: RGBA half
    case 25: uncompressed = 0x0C; break;                                   // one-channel blocks: L 8-bit
    default: return false;
  }
  return layoutOf(uncompressed | flags, out);
}

uint16_t floatToHalf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  uint32_t sign = (bits >> 16) & 0x8000u;
  uint32_t magnitude = bits & 0x7FFFFFFFu;
  // Any NaN becomes one quiet NaN with its sign kept; its payload is dropped.
  if (magnitude >= 0x7F800000u) return static_cast<uint16_t>(sign | (magnitude > 0x7F800000u ? 0x7E00u : 0x7C00u));
  // 0x477FF000 is 65520, midway between 65504, the largest finite half, and 65536; the tie already
  // goes to infinity.
  if (magnitude >= 0x477FF000u) return static_cast<uint16_t>(sign | 0x7C00u);  // rounds beyond the range
  if (magnitude < 0x38800000u) {                                               // subnormal or zero
    if (magnitude < 0x33000000u) return static_cast<uint16_t>(sign);
    uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    int shift = 126 - static_cast<int>(magnitude >> 23);
    uint32_t half = mantissa >> (shift + 1);
    uint32_t rest = mantissa & ((1u << (shift + 1)) - 1);
    uint32_t halfway = 1u << shift;
    if (rest > halfway || (rest == halfway && (half & 1))) ++half;
    return static_cast<uint16_t>(sign | half);
  }
  // Takes 112 off the exponent, the difference between the biases 127 and 15, and drops 13
  // mantissa bits: 1.0 is 0x3F800000 and gives 0x3C00.
  uint32_t half = ((magnitude - 0x38000000u) >> 13);
  uint32_t rest = magnitude & 0x1FFFu;
  // Ties go to the even value. A carry out of the mantissa runs into the exponent, which is the
  // right result: 0x3FFFF000 gives 0x3FFF with a tie, and becomes 0x4000, exactly 2. The range
  // check above keeps the carry from reaching infinity.
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1))) ++half;
  return static_cast<uint16_t>(sign | half);
}

float halfToFloat(uint16_t half) {
  uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  uint32_t exponent = (half >> 10) & 0x1F;
  uint32_t mantissa = half & 0x3FFu;
  uint32_t bits;
  if (exponent == 0) {
    // Zero and subnormals have no implicit leading one, so the value is mantissa x 2^-24; negating
    // the float keeps the sign of a negative zero.
    float value = std::ldexp(static_cast<float>(mantissa), -24);
    return sign ? -value : value;
  }
  // Exponent 31 marks infinity or NaN and must become 255, not 31 + 112 = 143, which would be an
  // ordinary number.
  if (exponent == 31) bits = sign | 0x7F800000u | (mantissa << 13);
  else bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

namespace {

// An integer component's stored value, through a 32-bit integer as the conversion to a narrow type
// would go, in a form that vectorises.
template <Component C>
inline uint32_t quantise(float v) {
  // At 1.0 the sum is 255.5 or 65535.5, which truncates to the top value and cannot pass it; 0.5
  // in U8 gives 128.
  constexpr float top = C == Component::U8 ? 255.f : 65535.f;
  return static_cast<uint32_t>(static_cast<int32_t>(clamp01(v) * top + 0.5f));
}

template <Component C>
inline void put(uint8_t* at, float v) {
  // Integer components are clamped to 0..1, whereas the float ones keep values outside it.
  if constexpr (C == Component::U8) *at = static_cast<uint8_t>(quantise<C>(v));
  else if constexpr (C == Component::U16) store(at, static_cast<uint16_t>(quantise<C>(v)));
  else if constexpr (C == Component::F32) store(at, v);
  else store(at, floatToHalf(v));
}

constexpr size_t bytesOf(Component c) { return c == Component::U8 ? 1 : (c == Component::F32 ? 4 : 2); }

// Integer colour pixels as one little-endian word each (red in the lowest bits), stored whole: a
// three-channel pixel's word spills into the next pixel, which is written after it, except for the
// last pixel of the run.
template <Component C, Layout L>
void encodeWords(const float* __restrict r, const float* __restrict g, const float* __restrict b,
                 const float* __restrict a, size_t count, uint8_t* __restrict destination) {
  using Word = std::conditional_t<C == Component::U8, uint32_t, uint64_t>;
  constexpr int bits = 8 * static_cast<int>(bytesOf(C));
  constexpr size_t pixelBytes = (L == Layout::RGB ? 3 : 4) * bytesOf(C);
  auto word = [&](size_t i) {
    // Each value is widened to Word before the shift, as 16-bit blue moves up 32 bits. In U8 RGBA,
    // (1, 0.5, 0, 1) gives 0xFF0080FF.
    Word w = Word(quantise<C>(r[i])) | Word(quantise<C>(g[i])) << bits | Word(quantise<C>(b[i])) << 2 * bits;
    if constexpr (L == Layout::RGBA) w |= Word(quantise<C>(a[i])) << 3 * bits;
    if constexpr (L == Layout::RGBx) w |= Word(quantise<C>(1.f)) << 3 * bits;
    return w;
  };
  if constexpr (L == Layout::RGB) {
    // The count is unsigned, so count - 1 below would wrap round on an empty run.
    if (count == 0) return;
    for (size_t i = 0; i + 1 < count; ++i) {
      const Word w = word(i);
      std::memcpy(destination + i * pixelBytes, &w, sizeof w);
    }
    const Word last = word(count - 1);
    // Only the pixel's own bytes are copied, so the run ends at count * pixelBytes: two U8 pixels
    // write bytes 0 to 3, then 3 to 5.
    std::memcpy(destination + (count - 1) * pixelBytes, &last, pixelBytes);
  } else {
    for (size_t i = 0; i < count; ++i) {
      const Word w = word(i);
      std::memcpy(destination + i * pixelBytes, &w, sizeof w);
    }
  }
}

// One pixel loop per component type and layout, with nothing left to decide inside it, so that the
// compiler can vectorise it.
template <Component C, Layout L, bool Grayscale>
void encodeAs(const float* const rgba[4], size_t count, uint8_t* __restrict destination) {
  constexpr size_t step = bytesOf(C);
  constexpr size_t stored = L == Layout::L ? 1 : (L == Layout::RGB ? 3 : 4);
  const float* __restrict r = rgba[0];
  const float* __restrict g = rgba[1];
  const float* __restrict b = rgba[2];
  const float* __restrict a = rgba[3];
  if constexpr ((C == Component::U8 || C == Component::U16) && L != Layout::L) {
    encodeWords<C, L>(r, g, b, a, count, destination);
  } else {
    for (size_t i = 0; i < count; ++i) {
      uint8_t* pixel = destination + i * stored * step;
      if constexpr (L == Layout::L) {
        // The weights add up to 1, so white stays 1. A grayscale source reads red alone.
        put<C>(pixel, Grayscale ? r[i] : 0.2126f * r[i] + 0.7152f * g[i] + 0.0722f * b[i]);
      } else {
        put<C>(pixel, r[i]);
        put<C>(pixel + step, g[i]);
        put<C>(pixel + 2 * step, b[i]);
        if constexpr (L == Layout::RGBA) put<C>(pixel + 3 * step, a[i]);
        if constexpr (L == Layout::RGBx) put<C>(pixel + 3 * step, 1.f);
      }
    }
  }
}

// Grayscale matters only when a single channel is stored, so the colour layouts have no grayscale
// loop.
template <Component C>
void encodeComponent(Layout layout, const float* const rgba[4], bool grayscale, size_t count, uint8_t* destination) {
  switch (layout) {
    case Layout::RGBA: return encodeAs<C, Layout::RGBA, false>(rgba, count, destination);
    case Layout::RGBx: return encodeAs<C, Layout::RGBx, false>(rgba, count, destination);
    case Layout::RGB: return encodeAs<C, Layout::RGB, false>(rgba, count, destination);
    case Layout::L:
      return grayscale ? encodeAs<C, Layout::L, true>(rgba, count, destination)
                       : encodeAs<C, Layout::L, false>(rgba, count, destination);
  }
}

}  // namespace

void encodePixels(const PixelLayout& layout, const float* const rgba[4], bool grayscale, size_t count,
                  uint8_t* destination) {
  switch (layout.component) {
    case Component::U8: return encodeComponent<Component::U8>(layout.layout, rgba, grayscale, count, destination);
    case Component::U16: return encodeComponent<Component::U16>(layout.layout, rgba, grayscale, count, destination);
    case Component::F32: return encodeComponent<Component::F32>(layout.layout, rgba, grayscale, count, destination);
    case Component::F16: return encodeComponent<Component::F16>(layout.layout, rgba, grayscale, count, destination);
  }
}

void decodePixels(const PixelLayout& layout, const uint8_t* source, size_t count, float* const rgba[4]) {
  const int stored = layout.channels;
  const size_t step = static_cast<size_t>(layout.componentBytes);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* pixel = source + i * stored * step;
    float c[4] = {0.f, 0.f, 0.f, 1.f};
    for (int k = 0; k < stored; ++k) {
      const uint8_t* at = pixel + k * step;
      switch (layout.component) {
        case Component::U8: c[k] = *at * (1.f / 255.f); break;
        case Component::U16: {
          uint16_t v;
          std::memcpy(&v, at, 2);
          c[k] = v * (1.f / 65535.f);
          break;
        }
        case Component::F32: std::memcpy(&c[k], at, 4); break;
        case Component::F16: {
          uint16_t v;
          std::memcpy(&v, at, 2);
          c[k] = halfToFloat(v);
          break;
        }
      }
    }
    if (layout.layout == Layout::L) c[1] = c[2] = c[0];
    // The fourth component of RGBx is read by the loop above like an alpha, then replaced here
    // since it carries none.
    if (layout.layout == Layout::RGBx || layout.layout == Layout::L || layout.layout == Layout::RGB) c[3] = 1.f;
    // A float texture can hold NaN or infinity; each such channel becomes 0, so the planes receive
    // finite values only.
    for (int k = 0; k < 4; ++k) rgba[k][i] = std::isfinite(c[k]) ? c[k] : 0.f;
  }
}

}  // namespace mvn::engine
