#include "system/eventloop.h"

#include "system/session.h"

#include <algorithm>

namespace mimpl {

namespace {
// How long a round waits for idle work when there is none: short, so host events stay responsive.
constexpr std::chrono::milliseconds kRoundWait(5);
}  // namespace

void processEventsOnce() {
  Session& session = Session::get();
  if (session.eventPump) session.eventPump();
  session.idle.run();
}

bool processEventsUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout) {
  Session& session = Session::get();
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (session.quitRequested) return false;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    processEventsOnce();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (session.idle.empty()) session.idle.waitForWork(std::clamp(left, std::chrono::milliseconds(0), kRoundWait));
  }
}

}  // namespace mimpl
