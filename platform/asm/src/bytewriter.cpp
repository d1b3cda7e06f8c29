/*
 * Splits numbers into bytes by shifting, lowest byte first, so the output does not depend on the
 * host's byte order.
 */
#include "bytewriter.h"

#include <cstring>

namespace mvn::asm_ {

void ByteWriter::u8(uint8_t value) { out_.push_back(static_cast<char>(value)); }

void ByteWriter::u16(uint16_t value) {
  u8(static_cast<uint8_t>(value));
  u8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::u32(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) u8(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::f32(float value) {
  uint32_t bits;
  // Copies the bit pattern without converting the number, so negative zero keeps its sign.
  std::memcpy(&bits, &value, sizeof bits);
  u32(bits);
}

void ByteWriter::str(const std::string& text) {
  count(text.size());
  raw(text.data(), text.size());
}

}  // namespace mvn::asm_
