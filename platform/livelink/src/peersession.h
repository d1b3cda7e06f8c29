#pragma once
// What one connection's received bytes mean. An accepting session admits the peer only when its first
// frame is a hello with the endpoint's token and a name; afterwards every frame is a message, except the
// library's own type ids. Any violation ends the session: the connection is closed and nothing of the
// offending frame is delivered.
#include "framereader.h"

#include <string>
#include <vector>

namespace mvn::livelink {

struct PeerEvent {
  enum class Kind { kAdmitted, kMessage };
  Kind kind;
  TypeId type;
  std::string text;  // the peer's name when admitted, else the payload
};

class PeerSession {
 public:
  // A peer that has to prove the token first.
  static PeerSession accepting(std::string token);
  // A peer already admitted, as on the connecting side after the endpoint's welcome.
  static PeerSession admitted(std::string name);

  // Appends the events that `data` completes; false on a violation (events before it are kept).
  bool receive(const char* data, size_t size, std::vector<PeerEvent>& events);
  bool isAdmitted() const { return mAdmitted; }
  const std::string& peerName() const { return mPeerName; }

 private:
  bool admit(const Frame& hello, std::vector<PeerEvent>& events);

  FrameReader mReader;
  std::string mToken;
  std::string mPeerName;
  bool mAdmitted = false;
  bool mViolated = false;
};

// The token text and the peer's name as a hello frame carries them.
std::string helloPayload(const std::string& token, const std::string& name);

}  // namespace mvn::livelink
