// Little-endian writes into a growing byte string: the encoding side of ByteReader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mvn::asm_ {

class ByteWriter {
 public:
  void u8(uint8_t value);
  void u16(uint16_t value);
  void u32(uint32_t value);
  void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
  void f32(float value);
  // A u32 byte count followed by the bytes.
  void str(const std::string& text);
  void raw(const char* bytes, size_t length) { out_.append(bytes, length); }
  // A container size as a u32 count.
  void count(size_t n) { u32(static_cast<uint32_t>(n)); }

  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace mvn::asm_
