// Thin layers over POSIX threads, mutexes and condition variables. Waits without a limit keep waiting,
// but report on the standard error stream when they last longer than the stall delay, so that a stuck
// engine shows up instead of hanging the host silently.
#pragma once

#include "morvane/framework/callbacks.h"

#include <pthread.h>

#include <chrono>
#include <cstdint>

namespace MorvaneAir {
namespace Details {
namespace Sync {

class IThreadFunctor {
public:
  virtual ~IThreadFunctor() = default;
  virtual void run() = 0;
};

// How long a wait without limit lasts before it is reported, and again after each further delay.
std::chrono::milliseconds stallDelay();
void setStallDelay(std::chrono::milliseconds delay);
// Reports that a wait has lasted `waited` so far; counted, for diagnostics.
void reportStall(const char* what, std::chrono::milliseconds waited);
std::uint64_t stallReportCount();

// Calls a stored function with a stored argument.
template <typename Function, typename Argument> class ThreadFunctor : public IThreadFunctor {
public:
  ThreadFunctor(Function function, Argument argument) : mFunction(function), mArgument(argument) {}
  void run() override { mFunction(mArgument); }

private:
  Function mFunction;
  Argument mArgument;
};

class thread {
public:
  thread() = default;
  // Starts a thread with default attributes running the functor (owned).
  explicit thread(IThreadFunctor* functor);
  template <typename Function, typename Argument>
  thread(Function function, Argument argument)
      : thread(newObject<ThreadFunctor<Function, Argument>>(function, argument)) {}
  ~thread();
  thread(const thread&) = delete;
  thread& operator=(const thread&) = delete;
  // Joins the thread this one holds, then takes over the other's.
  thread& operator=(thread&& other);

  bool joinable() const { return mFunctor != nullptr; }
  // Waits for the thread to end; reports each stall delay it goes on waiting.
  void join();

private:
  pthread_t mThread{};
  IThreadFunctor* mFunctor = nullptr;
};

class mutex {
public:
  mutex() { pthread_mutex_init(&mMutex, nullptr); }
  ~mutex() { pthread_mutex_destroy(&mMutex); }
  mutex(const mutex&) = delete;
  mutex& operator=(const mutex&) = delete;

  void lock() { pthread_mutex_lock(&mMutex); }
  void unlock() { pthread_mutex_unlock(&mMutex); }
  bool try_lock();
  pthread_mutex_t* native() { return &mMutex; }

private:
  pthread_mutex_t mMutex;
};

// Holds a mutex for a scope, or until unlock.
class unique_lock {
public:
  explicit unique_lock(mutex& m) : mMutex(m) { mMutex.lock(); }
  ~unique_lock() {
    if (mOwns) mMutex.unlock();
  }
  unique_lock(const unique_lock&) = delete;
  unique_lock& operator=(const unique_lock&) = delete;

  void lock() {
    mMutex.lock();
    mOwns = true;
  }
  void unlock() {
    mMutex.unlock();
    mOwns = false;
  }
  mutex& get() { return mMutex; }

private:
  mutex& mMutex;
  bool mOwns = true;
};

// Waits measure time on the monotonic clock, so that changes of the wall clock do not shorten them.
class condition_variable {
public:
  condition_variable();
  ~condition_variable() { pthread_cond_destroy(&mCondition); }
  condition_variable(const condition_variable&) = delete;
  condition_variable& operator=(const condition_variable&) = delete;

  void notify_one() { pthread_cond_signal(&mCondition); }
  // The mutex must be locked by the caller. Waits for a signal, however long it takes.
  void wait(mutex& lockedMutex) { pthread_cond_wait(&mCondition, lockedMutex.native()); }
  // The lock must hold the mutex. Waits until `done()` holds, reporting each stall delay spent waiting
  // as a stall of `what`.
  template <typename Predicate> void wait(unique_lock& lock, const char* what, Predicate done) {
    const auto start = std::chrono::steady_clock::now();
    auto report = start + stallDelay();
    while (!done()) {
      if (waitUntil(lock.get(), report) || done()) continue;
      reportStall(what, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
      report += stallDelay();
    }
  }
  // The mutex must be locked by the caller. Waits for a signal until `time`; false when the time came
  // without one.
  bool waitUntil(mutex& lockedMutex, std::chrono::steady_clock::time_point time);

private:
  pthread_cond_t mCondition;
};

}  // namespace Sync
}  // namespace Details
}  // namespace MorvaneAir
