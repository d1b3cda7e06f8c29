/*
 * Writes morvane.log as short tagged lines: start-up replaces the file with the versions and the
 * outcome, and shutdown adds one line, both through a helper that opens and closes the file on
 * each call.
 */
#include "core/startuplog.h"

#include "core/settings.h"

#include <cstdio>
#include <string>

namespace Qor {
namespace Maya {
namespace Core {

namespace {

void writeLog(const char* folder, const char* mode, const std::string& text) {
  if (folder == nullptr) return;
  std::FILE* file = std::fopen((std::string(folder) + "/morvane.log").c_str(), mode);
  // A log that cannot be opened is skipped without a message.
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

}  // namespace

void writeStartupLog(const char* folder, bool success) {
  writeLog(folder, "wb",
           std::string("[MorvaneTagVersion] 1.0\n") + "[MorvanePlugin] Maya\n" + "[MorvaneVersion] " +
               Settings::pluginVersion + "\n[MorvaneStartup] " + (success ? "Success\n" : "Failure\n"));
}

void writeShutdownLog(const char* folder) { writeLog(folder, "ab", "[MorvaneShutdown] Success\n"); }

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
