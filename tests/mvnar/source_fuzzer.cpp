// Feeds arbitrary text to the source parser and compiler, and compiled packages to the description
// writer and the assembly encoder. Faults in the source must come out as SourceError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "mvn/asm/assembly.h"
#include "mvnar/description_writer.h"
#include "mvnar/package_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mvn::mvnar;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (SourceKind kind : {SourceKind::Package, SourceKind::AssemblyOnly}) {
    try {
      SourceDocument document(text);
      CompiledPackage package = compilePackage(document, "/nonexistent-mvnar-fuzz", kind);
      writeDescription(package.description);
      std::string encoded = mvn::asm_::encodeAssembly(package.assembly);
      mvn::asm_::Assembly decoded;
      std::string error;
      // What the packer compiles, the decoder accepts.
      if (!mvn::asm_::decodeAssembly(encoded.data(), encoded.size(), decoded, error)) __builtin_trap();
    } catch (const SourceError&) {
    }
  }
  return 0;
}
