/*
 * Publishes, reads and withdraws a small text file per transport that holds an address, a token
 * and an application name. Writer and reader derive the path in the same way from the environment
 * and the user, so both must see the same ones to meet. The file is replaced in a single step, and
 * a reader accepts it only with an address and a token of the expected length. The token also
 * marks ownership: withdrawing removes the file only while it still carries the caller's token.
 */
#include "discovery.h"

#include "wireformat.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mvn::livelink {

namespace {
// A HOME that is not an absolute path is passed over in favour of the user database. The result is
// empty when neither gives a folder.
std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return {};
}

// A folder only this user may enter: created 0700, or an existing one of ours narrowed to 0700.
bool ensurePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info;
  // lstat does not follow links, so a symbolic link at this path fails the directory test even if
  // it leads to a folder of ours.
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return false;
  return (info.st_mode & 0777) == 0700 || chmod(path.c_str(), 0700) == 0;
}

const char* fileName(Transport transport) { return transport == Transport::kTcp ? "morvane-link-tcp" : "morvane-link-unix"; }

// Names and addresses are written one a line: line breaks and NUL bytes in them become spaces.
std::string oneLine(std::string text) {
  // A line break left in a name would begin a new line, which readAnnouncement could take for
  // another key.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  return text;
}
}  // namespace

std::string runtimeFolder() {
  // This folder is used as it stands; only the fallback under the home folder is created and
  // narrowed here.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') return runtime;
  std::string home = homeFolder();
  if (home.empty()) return {};
  std::string folder = home + "/.morvane-link";
  return ensurePrivateFolder(folder) ? folder : std::string();
}

std::string discoveryFilePath(Transport transport) {
  std::string folder = runtimeFolder();
  return folder.empty() ? std::string() : folder + "/" + fileName(transport);
}

bool writeAnnouncement(Transport transport, const Announcement& announcement) {
  std::string path = discoveryFilePath(transport);
  if (path.empty()) return false;
  // The temporary file sits beside the final one, so the rename stays within one file system and
  // readers see either the old file or the complete new one.
  std::string temporary = path + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);  // created with mode 0600
  if (fd < 0) return false;
  std::string text = "address=" + oneLine(announcement.address) + "\ntoken=" + announcement.token +
                     "\napplication=" + oneLine(announcement.application) + "\n";
  // A short write counts as a failure, so a truncated announcement does not get published.
  bool written = fchmod(fd, 0600) == 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close comes first in the condition so that it runs even after a failed write; the other way
  // round, the descriptor would stay open.
  written = close(fd) == 0 && written;
  if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

std::optional<Announcement> readAnnouncement(Transport transport) {
  std::string path = discoveryFilePath(transport);
  if (path.empty()) return std::nullopt;
  std::ifstream in(path);
  if (!in) return std::nullopt;
  Announcement announcement;
  std::string line;
  while (std::getline(in, line)) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // The split is at the first equals sign, so "application=a=b" gives the value "a=b". Unknown
    // keys are ignored, and a repeated key takes its last value.
    std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "address") announcement.address = value;
    else if (key == "token") announcement.token = value;
    else if (key == "application") announcement.application = value;
  }
  // The application name may be missing; the address and a token of the right length may not.
  if (announcement.address.empty() || announcement.token.size() != kTokenSize) return std::nullopt;
  return announcement;
}

void withdrawAnnouncement(Transport transport, const std::string& token) {
  std::optional<Announcement> current = readAnnouncement(transport);
  // Another process may have announced itself since, and its file carries a different token and
  // stays.
  if (current && current->token == token) unlink(discoveryFilePath(transport).c_str());
}

std::string randomToken() {
  unsigned char bytes[kTokenSize / 2];
  size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
  // goes on until the buffer is full. Any other failure returns an empty string, which callers
  // must check for.
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return {};
    filled += static_cast<size_t>(got);
  }
  static const char digits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    // The high half of the byte comes first, so 0x3f becomes "3f".
    token += digits[byte >> 4];
    token += digits[byte & 15];
  }
  return token;
}

}  // namespace mvn::livelink
