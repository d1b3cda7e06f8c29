// The supersede watch: a computation that a newer run makes obsolete is left alone while edits keep
// coming (so that a drag keeps showing results), and stopped once no newer run has come for a short
// quiet delay (so that the last edit's result does not wait for a render of an older state). The watch
// only keeps the time; its own thread calls the renderer back, with the renderer's mutex held, when
// an armed deadline passes.
#pragma once

#include "details/detailssync.h"

#include <chrono>

namespace MorvaneAir {
namespace Details {

class RendererImpl;

class SupersedeWatch {
public:
  using Clock = std::chrono::steady_clock;
  using Expired = void (*)(RendererImpl*);

  // `mutex` is the renderer's; `expired` runs with it held.
  SupersedeWatch(Sync::mutex& mutex, Expired expired, RendererImpl* renderer);
  ~SupersedeWatch();
  SupersedeWatch(const SupersedeWatch&) = delete;
  SupersedeWatch& operator=(const SupersedeWatch&) = delete;

  // Client thread, at every run: notes the time since the run before, a drag's edit interval.
  void noteRun(Clock::time_point now);
  // How long a superseded computation goes on after the newest run: a tenth more than the longest of
  // the last few intervals between runs, within bounds. A steady drag does not wait that long between
  // edits, so it keeps its results coming; after its last edit the obsolete render ends soon.
  Clock::duration quietDelay() const;

  // With the mutex held: the callback runs at `deadline` unless re-armed or disarmed first. The thread
  // starts on the first arming.
  void arm(Clock::time_point deadline);
  // With the mutex held.
  void disarm() { mArmed = false; }
  bool isArmed() const { return mArmed; }
  // Without the mutex: ends the thread; later armings start it again.
  void stop();

private:
  static void threadFunction(SupersedeWatch* watch);
  void watchLoop();

  Sync::mutex& mMutex;
  Sync::condition_variable mCondition;
  Sync::thread mThread;
  Expired mExpired;
  RendererImpl* mRenderer;
  // Client thread only.
  static constexpr int IntervalCount = 4;
  Clock::time_point mLastRun;
  Clock::duration mIntervals[IntervalCount] = {};
  int mNextInterval = 0;
  // Guarded by the mutex.
  Clock::time_point mDeadline;
  bool mArmed = false;
  bool mExit = false;
};

}  // namespace Details
}  // namespace MorvaneAir
