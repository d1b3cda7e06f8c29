// Bounds-checked little-endian reads over a byte range. Every read that would pass the end throws
// DecodeError instead, and counts are checked against the bytes left before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace mvn::asm_ {

// A fault in encoded data; the decoders turn it into their error text.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteReader {
 public:
  ByteReader(const void* data, size_t size);

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  int32_t i32();
  float f32();
  // A u32 byte count followed by that many bytes.
  std::string str();
  // Checks that the next bytes equal `magic` and consumes them.
  void expect(const char* magic, size_t length, const char* what);
  // Reads a u16 format version and rejects any other than `expected` ("WHAT version N is not supported").
  void expectVersion(uint16_t expected, const char* what);
  // A u32 element count, rejected when `count * minElementSize` exceeds the bytes left, so that a
  // container sized from it never outgrows the input.
  uint32_t count(size_t minElementSize, const char* what);

  size_t offset() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }

 private:
  const uint8_t* take(size_t length);

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace mvn::asm_

namespace mvn::asm_ {

// Runs `read` and prefixes the text of any DecodeError it throws with `where` ("graph 0: ", "node 3: "),
// so that nested readers name the element at fault.
template <class Read>
auto within(const std::string& where, Read&& read) {
  try {
    return read();
  } catch (const DecodeError& e) {
    throw DecodeError(where + e.what());
  }
}

}  // namespace mvn::asm_
