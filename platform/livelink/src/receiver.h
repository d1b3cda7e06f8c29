#pragma once
// The library's own thread: it accepts peers on the open endpoints, admits them by their token, reads
// their frames and hands every message to the dispatch function, all through one poll loop. Writers on
// other threads send through the same connections.
#include "peersession.h"

#include <morvane_link_error.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mvn::livelink {

using Dispatch = std::function<void(uint32_t context, const TypeId& type, const std::string& payload)>;

class Receiver {
 public:
  struct Settings {
    std::string name;   // this side's name, sent in the welcome
    std::string token;  // what accepted peers must present
    std::chrono::milliseconds handshakeTimeout;
  };

  Receiver(Settings settings, Dispatch dispatch);
  ~Receiver();
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // False when the thread could not be started (no wake-up descriptor): the receiver is unusable.
  bool started() const { return mThread.joinable(); }

  // Half-closes every connection, lets peers finish reading for a moment, closes everything and joins
  // the thread; nothing is dispatched afterwards. Later calls do nothing.
  void stop();
  bool isReceivingThread() const { return std::this_thread::get_id() == mThread.get_id(); }

  // Takes a listening socket.
  void addListener(int fd);
  // Takes a connection whose peer is already admitted (this side connected); returns its context.
  uint32_t adoptConnection(int fd, const std::string& peerName);
  MorvaneLinkError send(uint32_t context, const TypeId& type, const std::string& payload);

 private:
  struct Connection;
  using ConnectionPtr = std::shared_ptr<Connection>;

  void run();
  void acceptPeers(int listener);
  void readFrom(const ConnectionPtr& connection);
  void handle(const ConnectionPtr& connection, std::vector<PeerEvent>& events);
  void announce(const ConnectionPtr& connection);
  void drop(const ConnectionPtr& connection);
  void wake();
  uint32_t nextContext();

  const Settings mSettings;
  const Dispatch mDispatch;
  int mWakeFd;
  std::atomic<bool> mStopping{false};

  std::mutex mMutex;  // guards the tables below
  std::vector<int> mListeners;
  std::map<uint32_t, ConnectionPtr> mConnections;
  uint32_t mLastContext = 0;

  std::vector<char> mReadBuffer;  // the receiving thread's

  std::thread mThread;  // last: starts once everything above exists
};

}  // namespace mvn::livelink
