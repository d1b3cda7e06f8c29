/*
 * Reads whole files into memory under a size limit, and replaces files so that other readers find
 * either the old content or the new. Both operations return false on failure and leave a message
 * naming the path in the caller's error string. The writer fills a temporary file beside the
 * target and renames it over the target as its last step.
 */
#include "mvnar/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mvn::mvnar {

namespace {

std::string systemError(const std::string& what, const std::string& path) {
  return what + " '" + path + "': " + std::strerror(errno);
}

std::string tooLarge(const std::string& path, uint64_t maxBytes) {
  return "'" + path + "' is too large (more than " + std::to_string(maxBytes) + " bytes)";
}

// The permission bits a new file gets from the process's umask.
mode_t defaultFileMode() {
  // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask of 022
  // gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool readFile(const std::string& path, std::string& data, std::string& error, uint64_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = systemError("cannot open", path);
    return false;
  }
  struct stat info {};
  // Asking the open descriptor rather than the path makes these checks apply to the very file that
  // is read below.
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    error = systemError("cannot read", path);
  } else if (S_ISDIR(info.st_mode)) {
    error = "'" + path + "' is a folder";
    ok = false;
  } else if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > maxBytes) {
    error = tooLarge(path, maxBytes);
    ok = false;
  }
  data.clear();
  // Devices and pipes have no size: read in chunks until the end or one byte past the limit.
  char chunk[1 << 16];
  while (ok) {
    // With a limit of 10 and 4 bytes held, this asks for at most 7: an eleventh byte proves the
    // file too large. The size is at most maxBytes here, so the request is at least 1 and a result
    // of 0 means the end.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, maxBytes + 1 - data.size()));
    const ssize_t n = ::read(fd, chunk, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = systemError("cannot read", path);
      ok = false;
    } else if (n == 0) {
      break;
    } else {
      data.append(chunk, static_cast<size_t>(n));
      if (data.size() > maxBytes) {
        error = tooLarge(path, maxBytes);
        ok = false;
      }
    }
  }
  ::close(fd);
  // A read that fails midway leaves the caller an empty string, not a partial file.
  if (!ok) data.clear();
  return ok;
}

bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error) {
  struct stat existing {};
  // Replacing a regular file keeps its permission bits; otherwise the new file gets the usual
  // ones.
  const mode_t mode = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) ? existing.st_mode & 07777
                                                                                         : defaultFileMode();
  // The same folder means the same file system, which rename needs to replace the target in one
  // step.
  std::string temporary = path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // O_EXCL: never opens what already stands there
  if (fd < 0) {
    error = "cannot create a file beside '" + path + "': " + std::strerror(errno);
    return false;
  }
  // mkostemp creates the file with mode 0600, so the wanted mode has to be set explicitly.
  bool ok = ::fchmod(fd, mode) == 0;
  size_t written = 0;
  while (ok && written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so that the final name is not given to content still
  // unwritten.
  ok = ok && written == data.size() && ::fsync(fd) == 0;
  // close stands first so that it runs even when an earlier step failed.
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  error = systemError("cannot write", path);
  std::remove(temporary.c_str());
  return false;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/a" gives "/", "a/b" gives "a", and a bare "a" gives "." above.
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace mvn::mvnar
