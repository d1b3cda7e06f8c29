// Thin layers over POSIX threads, mutexes and condition variables.
#pragma once

#include "morvane/framework/callbacks.h"

#include <pthread.h>

namespace MorvaneAir {
namespace Details {
namespace Sync {

class IThreadFunctor {
public:
  virtual ~IThreadFunctor() = default;
  virtual void run() = 0;
};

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

class condition_variable {
public:
  condition_variable() { pthread_cond_init(&mCondition, nullptr); }
  ~condition_variable() { pthread_cond_destroy(&mCondition); }
  condition_variable(const condition_variable&) = delete;
  condition_variable& operator=(const condition_variable&) = delete;

  void notify_one() { pthread_cond_signal(&mCondition); }
  // The mutex must be locked by the caller.
  void wait(mutex& lockedMutex) { pthread_cond_wait(&mCondition, lockedMutex.native()); }

private:
  pthread_cond_t mCondition;
};

}  // namespace Sync
}  // namespace Details
}  // namespace MorvaneAir
