#include "peersession.h"

namespace mvn::livelink {

namespace {
// Until it is admitted a peer may send no more than a hello with a name of reasonable length.
constexpr size_t kMaxHelloPayload = kTokenSize + 1 + 4096;

// Compares in time independent of where the texts differ, so the token cannot be guessed byte by byte.
bool sameToken(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}
}  // namespace

std::string helloPayload(const std::string& token, const std::string& name) { return token + "\n" + name; }

PeerSession PeerSession::accepting(std::string token) {
  PeerSession session;
  session.mToken = std::move(token);
  session.mReader.setLimit(kMaxHelloPayload);
  return session;
}

PeerSession PeerSession::admitted(std::string name) {
  PeerSession session;
  session.mPeerName = std::move(name);
  session.mAdmitted = true;
  return session;
}

bool PeerSession::admit(const Frame& hello, std::vector<PeerEvent>& events) {
  if (hello.type != kHelloType || hello.payload.size() <= kTokenSize + 1 || hello.payload[kTokenSize] != '\n')
    return false;
  if (!sameToken(hello.payload.substr(0, kTokenSize), mToken)) return false;
  mPeerName = hello.payload.substr(kTokenSize + 1);
  mAdmitted = true;
  mReader.setLimit(kMaxPayload);
  events.push_back({PeerEvent::Kind::kAdmitted, hello.type, mPeerName});
  return true;
}

bool PeerSession::receive(const char* data, size_t size, std::vector<PeerEvent>& events) {
  if (mViolated) return false;
  mReader.append(data, size);
  Frame frame;
  for (;;) {
    FrameReader::Status status = mReader.next(frame);
    if (status == FrameReader::Status::kIncomplete) return true;
    if (status == FrameReader::Status::kMalformed) break;
    if (!mAdmitted) {
      if (!admit(frame, events)) break;
    } else if (isReservedType(frame.type)) {
      break;
    } else {
      events.push_back({PeerEvent::Kind::kMessage, frame.type, std::move(frame.payload)});
    }
  }
  mViolated = true;
  return false;
}

}  // namespace mvn::livelink
