// The start-up log "morvane.log" in the application folder.
#pragma once

namespace Qor {
namespace Maya {
namespace Core {

// Truncates the log and writes the version lines and the start-up outcome; nothing for a null folder.
void writeStartupLog(const char* folder, bool success);
// Appends the shutdown line; nothing for a null folder.
void writeShutdownLog(const char* folder);

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
