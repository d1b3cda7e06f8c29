#pragma once
// The command line of mayahost.
#include <string>
#include <vector>

namespace mayahost {

struct Options {
  bool batch = false;
  bool serve = false;
  std::string scene;                  // -file
  std::vector<std::string> commands;  // -command, in order
  std::vector<std::string> scripts;   // -script, in order
  bool help = false;
  std::string dialogTimeout;   // -dialogTimeout: milliseconds before modal dialogs close
  std::string screenshotDir;   // -screenshotDir: where closed dialogs are photographed
  double serveSeconds = 0;     // -timeout: -serve ends with an error after this many seconds (0: never)
};

// Parses argv; false with `error` set on a bad command line.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);
const char* usage();

}  // namespace mayahost
