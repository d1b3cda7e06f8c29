// Value types and pixel formats shared by the packer, the linker and the engine.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mvn::asm_ {

// Value type numbers as the archive description writes them in "type" attributes.
enum class IOType : uint32_t {
  Float = 0,
  Float2 = 1,
  Float3 = 2,
  Float4 = 3,
  Int = 4,
  Image = 5,
  String = 6,
  Int2 = 8,
  Int3 = 9,
  Int4 = 10,
};

// True for the ten numbers above; 7 and everything above 10 are not value types.
bool isValidIOType(uint32_t type);
// Components of a numerical type (1-4), 0 for image and string.
int componentCount(IOType type);
bool isFloatKind(IOType type);    // Float .. Float4
bool isIntKind(IOType type);      // Int, Int2 .. Int4
bool isNumerical(IOType type);    // float or int kind
// "float", "float2", ..., "int4", "image", "string"; parseIOTypeName returns false for anything else.
const char* ioTypeName(IOType type);
bool parseIOTypeName(const std::string& name, IOType& type);

// A constant of any value type. Numerical components live in f (float kinds) or i (int kinds); unused
// components are 0. Strings use text. Images carry no constant (an image value is always bound).
struct Value {
  IOType type = IOType::Float;
  std::array<float, 4> f{};
  std::array<int32_t, 4> i{};
  std::string text;

  static Value floats(IOType type, float x, float y = 0, float z = 0, float w = 0);
  static Value ints(IOType type, int32_t x, int32_t y = 0, int32_t z = 0, int32_t w = 0);
  static Value string(std::string text);
  static Value image();
  // Components as floats whatever the kind (ints converted), zero-padded to four.
  std::array<float, 4> asFloat4() const;
  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }
};

// Engine pixel-format codes. Component type in bits 0x50, layout in bits 0x0C; 0x20 and 0x80 are flags
// that do not change the memory layout. Codes 1, 5, 9, 13, 17, 21, 25 (layout bits with bit 0 set) are
// block-compressed formats that this engine produces as their nearest uncompressed format.
namespace PixelFormat {
constexpr uint32_t RGBA8 = 0x00, RGBx8 = 0x04, RGB8 = 0x08, L8 = 0x0C;
constexpr uint32_t RGBA16 = 0x10, RGBx16 = 0x14, RGB16 = 0x18, L16 = 0x1C;
constexpr uint32_t RGBA32F = 0x40, RGBx32F = 0x44, RGB32F = 0x48, L32F = 0x4C;
constexpr uint32_t RGBA16F = 0x50, RGBx16F = 0x54, RGB16F = 0x58, L16F = 0x5C;
constexpr uint32_t ComponentMask = 0x50, LayoutMask = 0x0C, Compressed = 0x01;
}  // namespace PixelFormat

// True for every uncompressed code (any combination of component type, layout and the two flag bits).
bool isUncompressedFormat(uint32_t format);
// True for the seven block-compressed codes (with or without the flag bits).
bool isCompressedFormat(uint32_t format);
// Largest mipmap count an image output may ask for (a 2^32 pixel edge has 33 levels).
constexpr uint32_t MaxMipmaps = 32;

// Bytes per pixel of an uncompressed format (1-16), 0 for anything else.
uint32_t bytesPerPixel(uint32_t format);
// Channels stored per pixel of an uncompressed format: 4 for RGBA and RGBx, 3 for RGB, 1 for L; 0 otherwise.
uint32_t storedChannels(uint32_t format);

}  // namespace mvn::asm_
