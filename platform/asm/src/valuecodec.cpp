/*
 * Writes a Value as its type number followed by its payload, and reads it back. The payload has no
 * component count of its own: both directions derive it from the type, so their branches must stay
 * in step or the reader loses its place in the stream. A type with three float components takes 4
 * + 3 * 4 = 16 bytes.
 */
#include "valuecodec.h"

#include <cmath>

namespace mvn::asm_ {

void writeValue(ByteWriter& out, const Value& value) {
  out.u32(static_cast<uint32_t>(value.type));
  const int components = componentCount(value.type);
  if (isFloatKind(value.type)) {
    for (int k = 0; k < components; ++k) out.f32(value.f[k]);
  } else if (isIntKind(value.type)) {
    for (int k = 0; k < components; ++k) out.i32(value.i[k]);
  } else if (value.type == IOType::String) {
    out.str(value.text);
  }
}

Value readValue(ByteReader& in) {
  // Taken before the type is read, so that both errors point at the start of the value.
  const size_t at = in.offset();
  const uint32_t type = in.u32();
  // Must come before the cast and componentCount, which rely on a known type.
  if (!isValidIOType(type))
    throw DecodeError("value type " + std::to_string(type) + " at offset " + std::to_string(at) +
                      " is not a value type");
  Value value;
  value.type = static_cast<IOType>(type);
  const int components = componentCount(value.type);
  if (isFloatKind(value.type)) {
    for (int k = 0; k < components; ++k) {
      value.f[k] = in.f32();
      // Stops NaN and infinities at decoding, before a caller can receive the value.
      if (!std::isfinite(value.f[k]))
        throw DecodeError("value at offset " + std::to_string(at) + " holds a float that is not finite");
    }
  } else if (isIntKind(value.type)) {
    for (int k = 0; k < components; ++k) value.i[k] = in.i32();
  } else if (value.type == IOType::String) {
    value.text = in.str();
  }
  return value;
}

}  // namespace mvn::asm_
