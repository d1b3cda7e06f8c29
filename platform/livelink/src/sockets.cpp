/*
 * Opens, accepts and connects stream sockets on the loopback interface and on unix paths, then
 * moves bytes over them under time limits. A listener from either listen function goes to
 * acceptConnection, and a client gets its descriptor from a connect function. Accepted and
 * connected descriptors are blocking with a send timeout, which sendAll relies on, while
 * receiveExactly works to a deadline instead. Failure paths close what they opened, so the caller
 * owns a descriptor only on success.
 */
#include "sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mvn::livelink {

namespace {
constexpr int kBacklog = 64;
constexpr timeval kSendTimeout = {5, 0};

sockaddr_in loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool unixAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The terminating NUL needs a byte too, so a path that exactly fills sun_path is refused: with
  // an array of 108 bytes the longest path is 107.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A peer that stops reading cannot hold a writer for ever.
void limitSendTime(int fd) { setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout); }

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // Clamped because poll takes a negative timeout as "wait for ever": a deadline 50 ms past gives
  // 0, not -50.
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}
}  // namespace

int listenLoopbackTcp(uint16_t port, uint16_t* bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = loopback(port);
  socklen_t size = sizeof address;
  // With port 0 the kernel picks the port during bind, so getsockname must read the address back
  // before `*bound` is set.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, kBacklog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  *bound = ntohs(address.sin_port);
  return fd;
}

int listenUnix(const std::string& path) {
  sockaddr_un address;
  if (!unixAddress(path, address)) return -1;
  struct stat info;
  // Only a socket is removed, and lstat does not follow a symbolic link. Any other kind of file
  // stays, and bind then fails on it.
  if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The mode is narrowed to the owner before listen, since nobody can connect until the socket
  // listens.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || chmod(path.c_str(), 0600) != 0 ||
      listen(fd, kBacklog) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int acceptConnection(int listener) {
  int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) limitSendTime(fd);
  return fd;
}

MorvaneLinkError connectLoopbackTcp(uint16_t port, std::chrono::milliseconds timeout, int* fd) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return MORVANE_LINK_CONN_FAIL;
  sockaddr_in address = loopback(port);
  int status = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The connect goes on in the background. Writability only says that it has ended, so SO_ERROR
  // must tell success from refusal.
  if (status != 0 && errno == EINPROGRESS) {
    pollfd wait = {s, POLLOUT, 0};
    int ready = poll(&wait, 1, static_cast<int>(timeout.count()));
    int error = 0;
    socklen_t size = sizeof error;
    if (ready == 0) {
      close(s);
      return MORVANE_LINK_READ_FAIL;
    }
    status = ready > 0 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
  }
  // Back to blocking mode, because a full buffer would otherwise make sendAll fail at once instead
  // of waiting for the send timeout.
  if (status != 0 || fcntl(s, F_SETFL, fcntl(s, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(s);
    return MORVANE_LINK_CONN_FAIL;
  }
  limitSendTime(s);
  *fd = s;
  return MORVANE_LINK_SUCCESS;
}

MorvaneLinkError connectUnix(const std::string& path, int* fd) {
  sockaddr_un address;
  if (!unixAddress(path, address)) return MORVANE_LINK_INVALID;
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return MORVANE_LINK_CONN_FAIL;
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return MORVANE_LINK_CONN_FAIL;
  }
  limitSendTime(s);
  *fd = s;
  return MORVANE_LINK_SUCCESS;
}

bool sendAll(int fd, const std::string& data) {
  for (size_t sent = 0; sent < data.size();) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // could end the host process. A send may take only part of the data, so the timeout applies to
    // each call, not to the whole string.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

Received receiveExactly(int fd, char* data, size_t size, std::chrono::steady_clock::time_point deadline) {
  for (size_t got = 0; got < size;) {
    if (std::chrono::steady_clock::now() >= deadline) return Received::kTimedOut;
    pollfd wait = {fd, POLLIN, 0};
    // The remaining time is rounded down, so with 0.4 ms left it is 0 and the loop would spin; the
    // extra millisecond makes poll sleep past the deadline.
    int ready = poll(&wait, 1, millisecondsUntil(deadline) + 1);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    if (ready < 0) return Received::kClosed;
    // Must not block even if poll's readiness proves false, as the deadline is checked only at the
    // top of the loop.
    ssize_t n = recv(fd, data + got, size - got, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Received::kClosed;
    got += static_cast<size_t>(n);
  }
  return Received::kAll;
}

}  // namespace mvn::livelink
