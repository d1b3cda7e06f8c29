/*
 * Implements thread start and join, timed condition waits and stall reports over pthreads. A
 * thread object owns its functor from construction until join deletes it, and a non-null functor
 * is what marks it joinable. Joining waits in slices of the stall delay and reports after each
 * slice that runs out, without ever giving up.
 */
#include "details/detailssync.h"

#include "details/detailsassert.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace MorvaneAir {
namespace Details {
namespace Sync {

namespace {

// Long enough that no healthy computation reaches it; a stuck engine is reported once a minute.
std::atomic<std::int64_t> stallDelayMs{60000};
std::atomic<std::uint64_t> stallReports{0};

void* trampoline(void* functor) {
  static_cast<IThreadFunctor*>(functor)->run();
  return nullptr;
}

// Splits a non-negative duration into whole seconds and the rest: 1,500,000,000 ns becomes 1 s and
// 500,000,000 ns, which keeps tv_nsec below one second as pthreads requires.
timespec toTimespec(std::chrono::nanoseconds sinceEpoch) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  timespec result{};
  result.tv_sec = static_cast<time_t>(seconds.count());
  result.tv_nsec = static_cast<long>((sinceEpoch - seconds).count());
  return result;
}

}  // namespace

std::chrono::milliseconds stallDelay() { return std::chrono::milliseconds(stallDelayMs.load()); }

void setStallDelay(std::chrono::milliseconds delay) { stallDelayMs.store(delay.count()); }

void reportStall(const char* what, std::chrono::milliseconds waited) {
  std::fprintf(stderr, "MorvaneAir: %s has not finished after %.1f s; the render engine may be stuck, still waiting\n",
               what, static_cast<double>(waited.count()) / 1000.0);
  std::fflush(stderr);
  stallReports.fetch_add(1);
}

std::uint64_t stallReportCount() { return stallReports.load(); }

thread::thread(IThreadFunctor* functor) : mFunctor(functor) {
  const int res = pthread_create(&mThread, nullptr, &trampoline, mFunctor);
  MORVANE_ASSERT(res==0);
}

thread::~thread() {
  if (joinable()) join();
}

thread& thread::operator=(thread&& other) {
  if (this != &other) {
    if (joinable()) join();
    mThread = other.mThread;
    mFunctor = other.mFunctor;
    // Leaves the other object not joinable, so that its destructor neither joins the same thread
    // again nor deletes the functor.
    other.mFunctor = nullptr;
  }
  return *this;
}

void thread::join() {
  if (mFunctor == nullptr) return;
  // pthread_timedjoin_np measures against the wall clock.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // Computed anew each round, so a changed stall delay applies from the next slice; the total
    // wait is measured separately on the steady clock.
    const timespec until = toTimespec(std::chrono::system_clock::now().time_since_epoch() + stallDelay());
    const int res = pthread_timedjoin_np(mThread, nullptr, &until);
    if (res != ETIMEDOUT) {
      MORVANE_ASSERT(res==0);
      break;
    }
    reportStall("the render thread's exit",
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
  }
  // Only now has the thread ended; deleting earlier would pull the functor from under trampoline.
  deleteObject(mFunctor);
  mFunctor = nullptr;
}

condition_variable::condition_variable() {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  // waitUntil passes steady-clock times, which pthread_cond_timedwait would misread against its
  // default wall clock.
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&mCondition, &attributes);
  pthread_condattr_destroy(&attributes);
}

bool condition_variable::waitUntil(mutex& lockedMutex, std::chrono::steady_clock::time_point time) {
  // The steady clock is CLOCK_MONOTONIC on this platform.
  const timespec until = toTimespec(time.time_since_epoch());
  // True can also mean a spurious wake-up, so callers have to check their condition again.
  return pthread_cond_timedwait(&mCondition, lockedMutex.native(), &until) != ETIMEDOUT;
}

bool mutex::try_lock() { return pthread_mutex_trylock(&mMutex) != EBUSY; }

}  // namespace Sync
}  // namespace Details
}  // namespace MorvaneAir
