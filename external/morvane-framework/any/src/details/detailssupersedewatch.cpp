/*
 * Keeps one deadline on its own thread and calls mExpired when it passes. The client thread feeds
 * run times to noteRun and gets the delay from quietDelay, while the deadline and flags are shared
 * with watchLoop under the renderer's mutex. The first arm starts the thread and stop ends it.
 */
#include "details/detailssupersedewatch.h"

#include <algorithm>
#include <iterator>
#include <pthread.h>

namespace MorvaneAir {
namespace Details {

namespace {

// The thread's name, at most 15 characters.
constexpr const char* WatchThreadName = "morvane-watch";
constexpr SupersedeWatch::Clock::duration ShortestQuietDelay = std::chrono::milliseconds(4);
constexpr SupersedeWatch::Clock::duration LongestQuietDelay = std::chrono::milliseconds(250);

}  // namespace

SupersedeWatch::SupersedeWatch(Sync::mutex& mutex, Expired expired, RendererImpl* renderer)
    : mMutex(mutex), mExpired(expired), mRenderer(renderer) {}

SupersedeWatch::~SupersedeWatch() { stop(); }

void SupersedeWatch::noteRun(Clock::time_point now) {
  mIntervals[mNextInterval] = now - mLastRun;
  mNextInterval = (mNextInterval + 1) % IntervalCount;
  mLastRun = now;
}

SupersedeWatch::Clock::duration SupersedeWatch::quietDelay() const {
  const Clock::duration longest = *std::max_element(std::begin(mIntervals), std::end(mIntervals));
  // Intervals of 10, 20, 30 and 40 ms give 44 ms; a longest of 2 ms is raised to 4 ms, and one of
  // 300 ms is cut to 250 ms.
  return std::clamp<Clock::duration>(longest + longest / 10, ShortestQuietDelay, LongestQuietDelay);
}

void SupersedeWatch::arm(Clock::time_point deadline) {
  mDeadline = deadline;
  mArmed = true;
  if (mThread.joinable())
    mCondition.notify_one();
  else
    mThread = Sync::thread(&threadFunction, this);
}

void SupersedeWatch::stop() {
  {
    // This scope releases the mutex before the join, as the watch thread needs it to see mExit and
    // leave its loop.
    Sync::unique_lock lock(mMutex);
    mExit = true;
    mArmed = false;
    mCondition.notify_one();
  }
  mThread.join();
  Sync::unique_lock lock(mMutex);
  mExit = false;
}

void SupersedeWatch::threadFunction(SupersedeWatch* watch) {
  pthread_setname_np(pthread_self(), WatchThreadName);
  watch->watchLoop();
}

void SupersedeWatch::watchLoop() {
  Sync::unique_lock lock(mMutex);
  while (!mExit) {
    if (!mArmed) {
      mCondition.wait(mMutex);
    } else if (Clock::now() < mDeadline) {
      mCondition.waitUntil(mMutex, mDeadline);
    } else {
      // Cleared before the call, so that a deadline armed by the callback itself is kept.
      mArmed = false;
      mExpired(mRenderer);
    }
  }
}

}  // namespace Details
}  // namespace MorvaneAir
