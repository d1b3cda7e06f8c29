#include "details/detailssync.h"

#include "details/detailsassert.h"

#include <cerrno>

namespace MorvaneAir {
namespace Details {
namespace Sync {

namespace {

void* trampoline(void* functor) {
  static_cast<IThreadFunctor*>(functor)->run();
  return nullptr;
}

}  // namespace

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
    other.mFunctor = nullptr;
  }
  return *this;
}

void thread::join() {
  if (mFunctor == nullptr) return;
  pthread_join(mThread, nullptr);
  deleteObject(mFunctor);
  mFunctor = nullptr;
}

bool mutex::try_lock() { return pthread_mutex_trylock(&mMutex) != EBUSY; }

}  // namespace Sync
}  // namespace Details
}  // namespace MorvaneAir
