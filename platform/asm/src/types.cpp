/*
 * Holds the basic rules for input and output types, constant values and pixel formats that the
 * decoders and checks build on. Type names are looked up both ways in one table, and the factory
 * functions use componentCount to fill a Value with just the components its type has. The format
 * functions first strip or mask bits of a format number, then derive channels and bytes per pixel
 * from what remains.
 */
#include "mvn/asm/types.h"

namespace mvn::asm_ {

namespace {

struct TypeName {
  IOType type;
  const char* name;
};

// Serves both directions of lookup, so a new type needs an entry here as well as in isValidIOType
// and componentCount.
constexpr TypeName typeNames[] = {
    {IOType::Float, "float"}, {IOType::Float2, "float2"}, {IOType::Float3, "float3"},
    {IOType::Float4, "float4"}, {IOType::Int, "int"},      {IOType::Image, "image"},
    {IOType::String, "string"}, {IOType::Int2, "int2"},    {IOType::Int3, "int3"},
    {IOType::Int4, "int4"},
};

constexpr uint32_t FlagBits = 0x20 | 0x80;

}  // namespace

// Type numbers run from 0 to 10 with a gap at 7, which leaves ten, as many as the name table has.
bool isValidIOType(uint32_t type) { return type <= 10 && type != 7; }

// Strings and images have 0 components, so the factory loops below copy nothing for them.
int componentCount(IOType type) {
  switch (type) {
    case IOType::Float: case IOType::Int: return 1;
    case IOType::Float2: case IOType::Int2: return 2;
    case IOType::Float3: case IOType::Int3: return 3;
    case IOType::Float4: case IOType::Int4: return 4;
    default: return 0;
  }
}

// Relies on the four float types having the numbers 0 to 3.
bool isFloatKind(IOType type) { return static_cast<uint32_t>(type) <= 3; }

bool isIntKind(IOType type) {
  return type == IOType::Int || type == IOType::Int2 || type == IOType::Int3 || type == IOType::Int4;
}

bool isNumerical(IOType type) { return isFloatKind(type) || isIntKind(type); }

const char* ioTypeName(IOType type) {
  for (const TypeName& entry : typeNames)
    if (entry.type == type) return entry.name;
  return "";
}

// `type` is left untouched when the name is unknown.
bool parseIOTypeName(const std::string& name, IOType& type) {
  for (const TypeName& entry : typeNames) {
    if (name == entry.name) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

Value Value::floats(IOType type, float x, float y, float z, float w) {
  Value v;
  v.type = type;
  const float components[4] = {x, y, z, w};
  // Surplus arguments are dropped, so they cannot make two otherwise equal values differ in
  // operator==.
  for (int k = 0; k < componentCount(type); ++k) v.f[k] = components[k];
  return v;
}

Value Value::ints(IOType type, int32_t x, int32_t y, int32_t z, int32_t w) {
  Value v;
  v.type = type;
  const int32_t components[4] = {x, y, z, w};
  for (int k = 0; k < componentCount(type); ++k) v.i[k] = components[k];
  return v;
}

Value Value::string(std::string text) {
  Value v;
  v.type = IOType::String;
  v.text = std::move(text);
  return v;
}

Value Value::image() {
  Value v;
  v.type = IOType::Image;
  return v;
}

// Integers beyond 2^24 may be rounded: 16777217 becomes 16777216. Strings and images give four
// zeros.
std::array<float, 4> Value::asFloat4() const {
  if (isFloatKind(type)) return f;
  std::array<float, 4> out{};
  if (isIntKind(type))
    for (int k = 0; k < 4; ++k) out[k] = static_cast<float>(i[k]);
  return out;
}

// Compares all fields, including those the type does not use. A NaN component makes a value
// unequal even to itself.
bool Value::operator==(const Value& other) const {
  return type == other.type && f == other.f && i == other.i && text == other.text;
}

bool isUncompressedFormat(uint32_t format) {
  return (format & ~(PixelFormat::ComponentMask | PixelFormat::LayoutMask | FlagBits)) == 0;
}

// The flag bits are ignored: 0x25 without 0x20 is 5, which is in the list.
bool isCompressedFormat(uint32_t format) {
  switch (format & ~FlagBits) {
    case 1: case 5: case 9: case 13: case 17: case 21: case 25: return true;
    default: return false;
  }
}

// 0 means that the format is not an uncompressed one.
uint32_t storedChannels(uint32_t format) {
  if (!isUncompressedFormat(format)) return 0;
  switch (format & PixelFormat::LayoutMask) {
    case PixelFormat::RGB8: return 3;
    case PixelFormat::L8: return 1;
    default: return 4;
  }
}

// Bytes per component times channels: RGBA32F component bits with the RGB8 layout give 4 * 3 = 12.
// The result is 0 for other formats, so check it before dividing.
uint32_t bytesPerPixel(uint32_t format) {
  if (!isUncompressedFormat(format)) return 0;
  uint32_t componentBytes = 1;
  switch (format & PixelFormat::ComponentMask) {
    case PixelFormat::RGBA16: componentBytes = 2; break;
    case PixelFormat::RGBA32F: componentBytes = 4; break;
    case PixelFormat::RGBA16F: componentBytes = 2; break;
    default: break;
  }
  return componentBytes * storedChannels(format);
}

}  // namespace mvn::asm_
