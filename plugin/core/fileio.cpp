#include "core/fileio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qor {
namespace Maya {
namespace Core {

bool readRegularFile(const std::string& path, std::size_t limit, std::string& content) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Non-blocking, so that a path swapped for a pipe after the check cannot hang the caller.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  bool read = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::size_t>(info.st_size) <= limit;
  std::string text;
  if (read) {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (read && done < text.size()) {
      const ssize_t got = ::read(descriptor, &text[done], text.size() - done);
      if (got > 0)
        done += static_cast<std::size_t>(got);
      else if (got == 0)
        text.resize(done);  // the file shrank meanwhile
      else
        read = errno == EINTR;
    }
  }
  ::close(descriptor);
  if (read) content.swap(text);
  return read;
}

std::string temporaryPathBeside(const std::string& path, int attempt) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  const std::string extension = dot == std::string::npos || dot < nameStart ? std::string() : path.substr(dot);
  return path.substr(0, nameStart) + "." + path.substr(nameStart) + ".tmp" + std::to_string(::getpid()) + "-" +
         std::to_string(attempt) + extension;
}

namespace {

// The file a write replaces: the path itself when it is a regular file or does not exist, the final
// target of a symbolic link to a regular file (the link stays a link), and "" for anything else
// (devices, pipes, sockets, folders, dangling links), which a rename would replace by a plain file.
std::string replaceableTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? path : std::string();
  if (S_ISREG(info.st_mode)) return path;
  if (!S_ISLNK(info.st_mode)) return std::string();
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  const std::string target = resolved;
  std::free(resolved);
  return ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? target : std::string();
}

}  // namespace

bool writeFileAtomically(const std::string& requestedPath, const std::string& content) {
  const std::string path = replaceableTarget(requestedPath);
  if (path.empty()) return false;
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporary = temporaryPathBeside(path, attempt);
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) return false;
  }
  if (descriptor < 0) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < content.size();) {
    const ssize_t put = ::write(descriptor, content.data() + done, content.size() - done);
    if (put > 0)
      done += static_cast<std::size_t>(put);
    else
      written = put < 0 && errno == EINTR;
  }
  written = written && ::fsync(descriptor) == 0;
  written = ::close(descriptor) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
