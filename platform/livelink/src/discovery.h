#pragma once
// Discovery files announce an open endpoint to peers of the same user: the runtime folder holds one per
// transport, private to the user (mode 0600), with the endpoint's address and the token a peer must
// present.
#include <optional>
#include <string>

namespace mvn::livelink {

enum class Transport { kTcp, kUnix };

struct Announcement {
  std::string address;  // the TCP port, or the unix socket's path
  std::string token;
  std::string application;
};

// $XDG_RUNTIME_DIR, or a private folder under the home (created with mode 0700) when it is unset;
// empty when neither can be had.
std::string runtimeFolder();
std::string discoveryFilePath(Transport transport);
// Replaces the discovery file at once (written aside, then renamed). False when it cannot be written.
bool writeAnnouncement(Transport transport, const Announcement& announcement);
std::optional<Announcement> readAnnouncement(Transport transport);
// Removes the discovery file only while it still carries `token`, so a later endpoint's file stays.
void withdrawAnnouncement(Transport transport, const std::string& token);
// 32 bytes from the system's random source as hexadecimal text; empty when it fails.
std::string randomToken();

}  // namespace mvn::livelink
