// Assembly decoding of arbitrary bytes; a decoded assembly must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mvn/asm/assembly.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mvn::asm_::Assembly assembly;
  std::string error;
  if (mvn::asm_::decodeAssembly(data, size, assembly, error) &&
      mvn::asm_::encodeAssembly(assembly) != std::string(reinterpret_cast<const char*>(data), size))
    std::abort();
  return 0;
}
