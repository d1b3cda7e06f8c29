// Engine pixel formats: the memory layout of each code, conversion of float channels to and from it,
// and the uncompressed format produced for a block-compressed request.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mvn::engine {

enum class Component : uint8_t { U8, U16, F32, F16 };
enum class Layout : uint8_t { RGBA, RGBx, RGB, L };

struct PixelLayout {
  uint32_t format = 0;     // the code produced (flag bits 0x20 and 0x80 kept as requested)
  Component component = Component::U8;
  Layout layout = Layout::RGBA;
  int channels = 4;        // stored per pixel
  int componentBytes = 1;
  int pixelBytes() const { return channels * componentBytes; }
};

// The layout an output of the requested format is produced in: uncompressed codes as they are, the
// block-compressed codes 1, 5, 9, 13, 17, 21 and 25 as the nearest uncompressed format. Returns false
// for a code that is neither.
bool producedLayout(uint32_t requested, PixelLayout& out);
// The layout of an uncompressed input texture; false for anything else.
bool uncompressedLayout(uint32_t format, PixelLayout& out);

// Writes `count` pixels from float channels (rows of planes, all four given; the format reads what it
// stores). A grayscale source stores red as luminance, a colour source its Rec. 709 luminance.
void encodePixels(const PixelLayout& layout, const float* const rgba[4], bool grayscale, size_t count,
                  uint8_t* destination);
// Reads `count` pixels into four float channels (missing channels: grey copies, alpha 1).
void decodePixels(const PixelLayout& layout, const uint8_t* source, size_t count, float* const rgba[4]);

uint16_t floatToHalf(float value);
float halfToFloat(uint16_t half);

}  // namespace mvn::engine
