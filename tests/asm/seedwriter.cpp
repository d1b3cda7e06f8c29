// Writes the fuzzers' seed files: a valid archive, assembly and binary, into the folder given as the
// first argument.
#include <fstream>
#include <iostream>
#include <string>

#include "fixtures.h"
#include "mvn/asm/binary.h"
#include "mvn/asm/container.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) return true;
  std::cerr << "asm-seed-writer: cannot write " << path << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: asm-seed-writer FOLDER\n";
    return 2;
  }
  namespace fixtures = mvn::asm_::fixtures;
  const std::string folder = argv[1];
  const bool ok = writeFile(folder + "/sample.mvnar", mvn::asm_::writeArchive(fixtures::sampleArchive())) &&
                  writeFile(folder + "/sample.mvnasm", mvn::asm_::encodeAssembly(fixtures::sampleAssembly())) &&
                  writeFile(folder + "/sample.mvnbin", mvn::asm_::encodeBinary(fixtures::sampleBinary()));
  return ok ? 0 : 1;
}
