#pragma once
// Waiting on the main thread while the application stays alive: host events (Qt, viewport) and
// idle-queue passes are processed until a condition holds or a time limit passes.
#include <chrono>
#include <functional>

namespace mimpl {

// One round: the host's events, then one pass of the idle queue.
void processEventsOnce();
// Rounds until `done` returns true (checked before each round) or `timeout` passes; true when done.
bool processEventsUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout);

}  // namespace mimpl
