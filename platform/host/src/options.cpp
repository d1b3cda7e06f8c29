/*
 * Reads the command line in one pass from left to right, writing each option into the caller's
 * struct as it is met. Parsing ends at the first bad argument with a message in `error`, and
 * options read before it keep their new values. Commands and scripts pile up in order, while a
 * repeated single-value option such as -file keeps the last one.
 */
#include "options.h"

#include <charconv>
#include <cmath>

namespace mayahost {

const char* usage() {
  return "usage: mayahost [-batch] [-serve [-timeout SECONDS]] [-file SCENE] [-script FILE]... [-command MEL]...\n"
         "                [-dialogTimeout MS] [-screenshotDir DIR]\n"
         "Runs MEL from -command and -script, or from standard input when neither is given.\n"
         "With -serve it keeps running until quit; -timeout ends it with an error after SECONDS.\n"
         "Modal dialogs close after -dialogTimeout milliseconds (MAYAHOST_DIALOG_TIMEOUT), photographed\n"
         "into -screenshotDir (MAYAHOST_SCREENSHOT_DIR) when given.\n";
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument as the option's value and advances `i`, so the loop doesn't read it
    // again as an option. Whatever follows is accepted: "-file -batch" names a scene "-batch".
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = "mayahost: " + arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "-batch") {
      options.batch = true;
    } else if (arg == "-serve") {
      options.serve = true;
    } else if (arg == "-file") {
      if (!value(options.scene)) return false;
    } else if (arg == "-command" || arg == "-c") {
      if (!value(v)) return false;
      options.commands.push_back(v);
    } else if (arg == "-script") {
      if (!value(v)) return false;
      options.scripts.push_back(v);
    } else if (arg == "-dialogTimeout") {
      if (!value(options.dialogTimeout)) return false;
      // The empty text is tested separately because find_first_not_of finds nothing wrong in it.
      // The value stays text; "1.5" and "-5" are refused.
      if (options.dialogTimeout.empty() || options.dialogTimeout.find_first_not_of("0123456789") != std::string::npos) {
        error = "mayahost: -dialogTimeout needs a number of milliseconds";
        return false;
      }
    } else if (arg == "-timeout") {
      if (!value(v)) return false;
      double seconds = 0;
      auto parsed = std::from_chars(v.data(), v.data() + v.size(), seconds);
      // The whole text must be consumed: "10s" parses as 10 but stops before the "s". from_chars
      // also accepts "inf", hence the finite test, and 0 is refused because it stands for no limit
      // in the field.
      if (parsed.ec != std::errc() || parsed.ptr != v.data() + v.size() || !std::isfinite(seconds) || seconds <= 0) {
        error = "mayahost: -timeout needs a positive number of seconds";
        return false;
      }
      options.serveSeconds = seconds;
    } else if (arg == "-screenshotDir") {
      if (!value(options.screenshotDir)) return false;
    } else if (arg == "-help" || arg == "--help" || arg == "-h") {
      options.help = true;
    } else {
      error = "mayahost: unknown option " + arg;
      return false;
    }
  }
  return true;
}

}  // namespace mayahost
