// Links an example archive (build/examples/NAME.mvnar) into an engine binary with every output
// selected, the way the framework does through the linker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace enginetest {

struct ExampleBinary {
  std::string binary;
  std::vector<std::string> outputNames;  // "graph/identifier", in binary output order
};

// The example archives present in the build tree, sorted.
std::vector<std::string> exampleArchives();
bool linkExample(const std::string& archivePath, ExampleBinary& out, std::string& error);

}  // namespace enginetest
