// The command line of the render subcommand.
#pragma once

#include "mvnar/commands.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mvn::mvnar {

struct RenderRequest {
  std::string archive;
  std::optional<std::string> graph;                         // index or package url
  std::vector<std::string> outputs;                         // identifiers; empty: every output
  std::vector<std::pair<std::string, std::string>> values;  // --set IDENTIFIER=VALUE, in order
  std::optional<std::string> preset;
  std::optional<std::pair<int, int>> sizeLog2;              // from --size WxH (powers of two)
  std::string outputDirectory = ".";
};

// False with a message for an unknown option, a missing value or a malformed one.
bool parseRenderArguments(const Arguments& args, RenderRequest& request, std::string& error);

}  // namespace mvn::mvnar
