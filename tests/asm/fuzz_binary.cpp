// Engine binary decoding of arbitrary bytes; a decoded binary must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mvn/asm/binary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mvn::asm_::Binary binary;
  std::string error;
  if (mvn::asm_::decodeBinary(data, size, binary, error) &&
      mvn::asm_::encodeBinary(binary) != std::string(reinterpret_cast<const char*>(data), size))
    std::abort();
  return 0;
}
