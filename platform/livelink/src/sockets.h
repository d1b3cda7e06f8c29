#pragma once
// The few socket operations the library needs. Every descriptor is close-on-exec, so a program the host
// starts inherits no connection.
#include <morvane_link_error.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace mvn::livelink {

// Listens on 127.0.0.1:`port` (0: any free port); -1 on failure. `*bound` receives the port.
int listenLoopbackTcp(uint16_t port, uint16_t* bound);
// Listens on a unix socket at `path`, replacing a stale socket file; -1 on failure.
int listenUnix(const std::string& path);
// Accepts one pending connection; -1 when none or on failure.
int acceptConnection(int listener);

// Connects within `timeout`: CONN_FAIL when refused or unreachable, READ_FAIL when time ran out.
MorvaneLinkError connectLoopbackTcp(uint16_t port, std::chrono::milliseconds timeout, int* fd);
MorvaneLinkError connectUnix(const std::string& path, int* fd);

// Sends all of `data`, waiting at most the socket's send timeout for room; false on failure.
bool sendAll(int fd, const std::string& data);
enum class Received { kAll, kClosed, kTimedOut };
// Reads exactly `size` bytes before `deadline`; kClosed on end of stream or error.
Received receiveExactly(int fd, char* data, size_t size, std::chrono::steady_clock::time_point deadline);

}  // namespace mvn::livelink
