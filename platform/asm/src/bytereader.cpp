/*
 * Assembles numbers from single bytes, lowest first, so neither the host's byte order nor the
 * data's alignment matters. Reads advance through take, except the magic check, which compares in
 * place first. The bytes are not copied, so they must outlive the reader.
 */
#include "bytereader.h"

#include <cstring>

namespace mvn::asm_ {

// Null data counts as empty whatever size says, so the first read throws.
ByteReader::ByteReader(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

const uint8_t* ByteReader::take(size_t length) {
  // Comparing with the bytes left avoids pos_ + length, which could overflow.
  if (length > remaining())
    throw DecodeError("truncated: " + std::to_string(length) + " bytes needed at offset " +
                      std::to_string(pos_) + ", " + std::to_string(remaining()) + " left");
  const uint8_t* at = data_ + pos_;
  pos_ += length;
  return at;
}

uint8_t ByteReader::u8() { return *take(1); }

uint16_t ByteReader::u16() {
  const uint8_t* b = take(2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ByteReader::u32() {
  const uint8_t* b = take(4);
  // Widened before shifting: a byte of 0x80 or more shifted by 24 would not fit a signed int.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

int32_t ByteReader::i32() { return static_cast<int32_t>(u32()); }

float ByteReader::f32() {
  const uint32_t bits = u32();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string ByteReader::str() {
  const uint32_t length = u32();
  const uint8_t* bytes = take(length);
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

void ByteReader::expect(const char* magic, size_t length, const char* what) {
  // Input shorter than the magic is reported as bad magic, not as truncated.
  if (remaining() < length || std::memcmp(data_ + pos_, magic, length) != 0)
    throw DecodeError(std::string("not ") + what + " (bad magic)");
  pos_ += length;
}

uint32_t ByteReader::count(size_t minElementSize, const char* what) {
  const size_t at = pos_;
  const uint32_t n = u32();
  // Division cannot overflow as a product could. With 100 bytes left and 16 per element, 6 passes
  // and 7 throws.
  if (minElementSize > 0 && n > remaining() / minElementSize)
    throw DecodeError(std::string(what) + " count " + std::to_string(n) + " at offset " +
                      std::to_string(at) + " exceeds the remaining data");
  return n;
}

void ByteReader::expectVersion(uint16_t expected, const char* what) {
  const uint16_t version = u16();
  if (version != expected)
    throw DecodeError(std::string(what) + " version " + std::to_string(version) + " is not supported (expected " +
                      std::to_string(expected) + ")");
}

}  // namespace mvn::asm_
