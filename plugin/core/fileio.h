// Reading and writing whole files safely: only regular files of bounded size are read, and files are
// written beside their target and renamed over it, so no reader ever sees a half-written file.
#pragma once

#include <cstddef>
#include <string>

namespace Qor {
namespace Maya {
namespace Core {

// The whole content of a regular file of at most `limit` bytes; false for anything else (folders,
// devices, pipes, missing or unreadable files, larger files).
bool readRegularFile(const std::string& path, std::size_t limit, std::string& content);
// Writes `content` to a temporary file created exclusively in the target's folder and renames it over
// `path`; a symbolic link's final target is written instead of the link. False (the target untouched,
// no temporary left) when any step fails, and for paths that are not regular files (devices, pipes,
// sockets, folders, dangling links).
bool writeFileAtomically(const std::string& path, const std::string& content);
// A name for a temporary file in the target's folder, unique to this process, keeping the extension.
std::string temporaryPathBeside(const std::string& path, int attempt = 0);

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
