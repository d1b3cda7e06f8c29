// The archive reader past the ZIP layer: entries (a name and bytes each) taken from the input are sorted
// into description, assembly and extras, and an accepted set is decoded and checked as the linker does.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mvn/asm/assembly.h"
#include "mvn/asm/consistency.h"
#include "mvn/asm/container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t MaxEntries = 8;
  FuzzedDataProvider input(data, size);
  std::vector<mvn::asm_::ArchiveFile> files;
  while (input.remaining_bytes() > 0 && files.size() < MaxEntries) {
    mvn::asm_::ArchiveFile file;
    file.name = input.ConsumeRandomLengthString(256);
    file.data = input.ConsumeRandomLengthString();
    files.push_back(std::move(file));
  }
  mvn::asm_::Archive archive;
  std::string error;
  if (!mvn::asm_::sortArchiveEntries(std::move(files), archive, error)) return 0;
  if (archive.description.data.empty() || archive.assembly.data.empty()) std::abort();
  mvn::asm_::Assembly assembly;
  if (mvn::asm_::decodeAssembly(archive.assembly.data.data(), archive.assembly.data.size(), assembly, error))
    mvn::asm_::checkConsistency(archive.description.data, assembly, error);
  return 0;
}
