// Feeds arbitrary bytes, in arbitrary pieces, to an accepting peer session: it must never crash, deliver
// nothing before the peer is admitted, and stop at the first violation.
#include "peersession.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
const std::string kToken(64, '7');

void require(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mvn::livelink;
  if (size == 0) return 0;
  // The first byte chooses the piece size, so frames arrive split at every possible place.
  const size_t piece = 1 + data[0] % 64;
  PeerSession session = PeerSession::accepting(kToken);
  bool valid = true;
  for (size_t at = 1; at < size && valid; at += piece) {
    std::vector<PeerEvent> events;
    const bool wasAdmitted = session.isAdmitted();
    valid = session.receive(reinterpret_cast<const char*>(data + at), std::min(piece, size - at), events);
    for (size_t i = 0; i < events.size(); ++i) {
      const PeerEvent& event = events[i];
      if (event.kind == PeerEvent::Kind::kAdmitted) require(!wasAdmitted && i == 0);
      else require((wasAdmitted || i > 0) && !isReservedType(event.type) && event.text.size() <= kMaxPayload);
    }
  }
  if (!valid) {
    std::vector<PeerEvent> events;
    require(!session.receive("x", 1, events) && events.empty());
  }
  return 0;
}
