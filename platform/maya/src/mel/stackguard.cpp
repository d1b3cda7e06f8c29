#include "mel/stackguard.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

namespace mimpl::mel {

namespace {
// The lowest address of the calling thread's stack, found once per thread; 0 when unknown.
uintptr_t stackLimit() {
  thread_local uintptr_t limit = [] {
    pthread_attr_t attr;
    uintptr_t low = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* address = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &address, &size) == 0) low = reinterpret_cast<uintptr_t>(address);
      pthread_attr_destroy(&attr);
    }
    return low;
  }();
  return limit;
}
}  // namespace

bool stackNearlyExhausted(unsigned long reserve) {
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  uintptr_t low = stackLimit();
  return low != 0 && here < low + reserve;
}

}  // namespace mimpl::mel
