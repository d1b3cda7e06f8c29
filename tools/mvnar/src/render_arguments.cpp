/*
 * Parses the arguments of the render command into a RenderRequest. Options that take a value
 * consume the next argument; anything else must be the single archive path. It stops at the first
 * fault with a message in `error`, and the request may then be partly filled, so use it only on
 * success.
 */
#include "mvnar/render_arguments.h"

namespace mvn::mvnar {

namespace {

// log2 of a power of two from 1 to 8192, or -1.
int log2OfPowerOfTwo(const std::string& text) {
  // Four digits are enough for 8192 and keep std::stoi within range; with the digits-only test it
  // cannot throw. "0" passes here but matches no power.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int value = std::stoi(text);
  for (int log2 = 0; log2 <= 13; ++log2)
    if (value == (1 << log2)) return log2;
  return -1;
}

bool parseSize(const std::string& text, std::pair<int, int>& sizeLog2) {
  // "512x256" gives {9, 8}. In "512x256x1" the second part is "256x1", which the digit test
  // refuses.
  const auto cross = text.find('x');
  if (cross == std::string::npos) return false;
  sizeLog2 = {log2OfPowerOfTwo(text.substr(0, cross)), log2OfPowerOfTwo(text.substr(cross + 1))};
  return sizeLog2.first >= 0 && sizeLog2.second >= 0;
}

}  // namespace

bool parseRenderArguments(const Arguments& args, RenderRequest& request, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--graph" || arg == "--output" || arg == "--set" || arg == "--preset" ||
                            arg == "--size" || arg == "-o";
    if (!takesValue) {
      // Checked before the archive, so a mistyped option is reported as such rather than taken for
      // a path.
      if (!arg.empty() && arg[0] == '-') {
        error = "unknown option " + arg;
        return false;
      }
      if (!request.archive.empty()) {
        error = "more than one archive given";
        return false;
      }
      request.archive = arg;
      continue;
    }
    if (i + 1 == args.size()) {
      error = arg + " needs a value";
      return false;
    }
    // Whatever follows is the value, even if it starts with '-'; the increment keeps the loop from
    // reading it again.
    const std::string& value = args[++i];
    if (arg == "--graph") {
      request.graph = value;
    } else if (arg == "--output") {
      // Outputs and values add up over repeated options, while for the other options the last one
      // wins.
      request.outputs.push_back(value);
    } else if (arg == "--set") {
      // Splits at the first '=', so "a=b=c" sets a to "b=c" and "a=" sets it to empty text.
      const auto equals = value.find('=');
      if (equals == std::string::npos || equals == 0) {
        error = "--set needs IDENTIFIER=VALUE, not \"" + value + "\"";
        return false;
      }
      request.values.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else if (arg == "--preset") {
      request.preset = value;
    } else if (arg == "--size") {
      std::pair<int, int> sizeLog2;
      if (!parseSize(value, sizeLog2)) {
        error = "--size needs WxH with powers of two from 1 to 8192, not \"" + value + "\"";
        return false;
      }
      request.sizeLog2 = sizeLog2;
    } else {
      request.outputDirectory = value;
    }
  }
  // Tested after the loop because the archive may come before or after the options.
  if (request.archive.empty()) {
    error = "no archive given";
    return false;
  }
  return true;
}

}  // namespace mvn::mvnar
