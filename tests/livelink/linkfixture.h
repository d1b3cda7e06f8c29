#pragma once
// The live-link library under test in this process: a private runtime folder, a run-time chosen port,
// a trampoline that records every delivered message, and raw peers that speak the wire format by hand.
#include <morvane_link.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace linktest {

struct Delivered {
  uint32_t context;
  std::vector<uint8_t> type;
  std::string payload;
};

// The messages the trampoline received, in order, for the checks to wait on.
class Mailbox {
 public:
  static Mailbox& get();
  static void trampoline(uint32_t context, const uint8_t* type, const char* payload);

  void clear();
  std::vector<Delivered> snapshot();
  // Waits at most ten seconds for `condition` over the messages so far.
  bool waitFor(const std::function<bool(const std::vector<Delivered>&)>& condition);
  // The messages of `type`.
  std::vector<Delivered> ofType(const uint8_t* type);

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<Delivered> mMessages;
};

std::vector<uint8_t> typeOf(const uint8_t* bytes);
std::string frame(const std::vector<uint8_t>& type, const std::string& payload);
std::string frameWithSize(const std::vector<uint8_t>& type, uint32_t declaredSize, const std::string& payload);
extern const std::vector<uint8_t> kHelloType;
extern const std::vector<uint8_t> kMessageType;

// Reads a key of the discovery file ("address", "token", "application"); empty when absent.
std::string announced(const std::string& transportFile, const std::string& key);

// A peer on a raw socket.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port);
  ~RawPeer();
  bool connected() const { return mFd >= 0; }
  bool send(const std::string& bytes);
  // Sends the hello with `token` and `name`, and reads the welcome; false when refused.
  bool handshake(const std::string& token, const std::string& name);
  // True when the other side closes the connection within ten seconds (what it sends is skipped).
  bool waitClosed();

 private:
  bool receive(char* data, size_t size);

  int mFd = -1;
};

class LinkTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens and broadcasts the default TCP endpoint; its port.
  uint16_t openEndpoint();
  std::string token() { return announced("morvane-link-tcp", "token"); }

  std::string mRuntime;
  std::vector<std::pair<std::string, std::string>> mSavedEnvironment;
};

}  // namespace linktest
