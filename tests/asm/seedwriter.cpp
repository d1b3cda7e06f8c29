// Writes the fuzzers' seed files into the folder given as the first argument: a valid archive, assembly
// and binary; the archive's entries as the entry fuzzer reads them; and hostile variants (a description
// nested far too deeply, outputs that claim the largest sizes), whose size also lifts the fuzzers'
// input length limit to where nesting matters.
#include <fstream>
#include <iostream>
#include <string>

#include "fixtures.h"
#include "mvn/asm/binary.h"
#include "mvn/asm/container.h"

namespace {

namespace fixtures = mvn::asm_::fixtures;
using mvn::asm_::ArchiveFile;

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) return true;
  std::cerr << "asm-seed-writer: cannot write " << path << "\n";
  return false;
}

// Entries as the entry fuzzer consumes them: name, then bytes, each a libFuzzer "random length string"
// (backslashes doubled, ended by a backslash and one other character).
std::string entrySeed(const std::vector<ArchiveFile>& files) {
  std::string seed;
  auto add = [&](const std::string& text) {
    for (char c : text) {
      seed.push_back(c);
      if (c == '\\') seed.push_back('\\');
    }
    seed += "\\;";
  };
  for (const ArchiveFile& file : files) {
    add(file.name);
    add(file.data);
  }
  return seed;
}

// The sample archive with its description wrapped in 60,000 nested elements.
mvn::asm_::Archive nestedArchive() {
  mvn::asm_::Archive archive = fixtures::sampleArchive();
  std::string open, close;
  for (int k = 0; k < 60000; ++k) open += "<n>", close += "</n>";
  const std::string& xml = archive.description.data;
  const size_t root = xml.find("<mvndescription");
  const size_t body = xml.find('>', root) + 1;
  archive.description.data = xml.substr(0, body) + open + close + xml.substr(body);
  return archive;
}

// The sample binary with every image output at the largest absolute size and overrides beyond it.
mvn::asm_::Binary hugeBinary() {
  mvn::asm_::Binary binary = fixtures::sampleBinary();
  for (auto& output : binary.outputs) {
    output.relativeSize = false;
    output.widthLog2 = output.heightLog2 = 13;
    output.widthOverride = output.heightOverride = 65535;
  }
  return binary;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: asm-seed-writer FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  const auto sample = fixtures::sampleArchive(), nested = nestedArchive();
  auto entries = [](const mvn::asm_::Archive& a) {
    std::vector<ArchiveFile> files{a.description, a.assembly};
    files.insert(files.end(), a.extras.begin(), a.extras.end());
    return entrySeed(files);
  };
  const bool ok = writeFile(folder + "/sample.mvnar", mvn::asm_::writeArchive(sample)) &&
                  writeFile(folder + "/sample.mvnasm", mvn::asm_::encodeAssembly(fixtures::sampleAssembly())) &&
                  writeFile(folder + "/sample.mvnbin", mvn::asm_::encodeBinary(fixtures::sampleBinary())) &&
                  writeFile(folder + "/sample.entries", entries(sample)) &&
                  writeFile(folder + "/nested.mvnar", mvn::asm_::writeArchive(nested)) &&
                  writeFile(folder + "/nested.entries", entries(nested)) &&
                  writeFile(folder + "/huge.mvnbin", mvn::asm_::encodeBinary(hugeBinary()));
  return ok ? 0 : 1;
}
