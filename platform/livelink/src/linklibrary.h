#pragma once
// The process-wide state behind the C interface: the application's name and token, the open endpoints
// with their announcements, the trampolines and the receiving thread.
#include "discovery.h"
#include "receiver.h"

#include <morvane_link.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mvn::livelink {

class LinkLibrary {
 public:
  static LinkLibrary& instance();

  MorvaneLinkError init(const char* applicationName);
  MorvaneLinkError addTrampoline(morvane_link_trampoline_fp trampoline);
  // Opens a TCP endpoint on `port`, or on the port of the setting when `useSetting`.
  MorvaneLinkError openTcp(bool useSetting, uint16_t port, uint32_t* endpoint);
  MorvaneLinkError openUnix(uint32_t* endpoint);
  MorvaneLinkError broadcast(Transport transport);
  MorvaneLinkError connect(Transport transport, uint32_t* context);
  MorvaneLinkError write(uint32_t context, const uint8_t* typeId, const char* payload);
  MorvaneLinkError shutdown();

 private:
  struct Endpoint {
    uint32_t id;
    Transport transport;
    std::string address;  // port number or socket path
  };

  void dispatch(uint32_t context, const TypeId& type, const std::string& payload);
  MorvaneLinkError listenOn(Transport transport, int fd, std::string address, uint32_t* endpoint);

  std::mutex mMutex;  // guards everything but the trampolines
  std::shared_ptr<Receiver> mReceiver;  // set while initialised
  std::string mName;
  std::string mToken;
  std::chrono::milliseconds mTimeout{0};
  std::vector<Endpoint> mEndpoints;
  std::vector<Transport> mAnnounced;
  uint32_t mLastEndpoint = 0;

  std::mutex mTrampolineMutex;
  std::vector<morvane_link_trampoline_fp> mTrampolines;
};

}  // namespace mvn::livelink
