/*
 * Supplies the default behaviour of the client callbacks and keeps the pointer to the callbacks in
 * use. Until setInstance replaces it, currentInstance returns a built-in object that keeps cache
 * eviction off, ignores image paths and takes memory from the C heap.
 */
#include "morvane/framework/callbacks.h"

#include "details/detailsassert.h"

#include <algorithm>
#include <cstdlib>

namespace MorvaneAir {

namespace {
GlobalCallbacks defaultCallbacks;
GlobalCallbacks* currentCallbacks = &defaultCallbacks;
}  // namespace

GlobalCallbacks::~GlobalCallbacks() = default;

bool GlobalCallbacks::isCacheEvictEnabled() { return false; }

void GlobalCallbacks::onCacheEvictFlag1(std::uint64_t, void*, std::size_t) {}

void GlobalCallbacks::onCacheEvictFlag2(std::uint64_t, void*, std::size_t) {}

void GlobalCallbacks::onCacheEvictFlag4(std::uint64_t) {}

void* GlobalCallbacks::memoryAlloc(std::size_t bytesCount, std::size_t alignment) {
  void* buffer = nullptr;
  // posix_memalign rejects alignments smaller than a pointer, so small requests are raised: 4
  // becomes 16, while 64 stays 64. Failure gives null.
  return posix_memalign(&buffer, std::max<std::size_t>(alignment, 16), bytesCount) == 0 ? buffer : nullptr;
}

void GlobalCallbacks::memoryRelease(void* buffer) { std::free(buffer); }

void GlobalCallbacks::loadImageInputFromPath(InputInstanceImage&, const string&) {}

string GlobalCallbacks::getImageInputPath(const InputImage*) { return string(); }

// Ownership is not taken, so the object must outlive its use.
void GlobalCallbacks::setInstance(GlobalCallbacks* callbacks) {
  MORVANE_ASSERT(callbacks != nullptr);
  currentCallbacks = callbacks;
}

GlobalCallbacks* GlobalCallbacks::currentInstance() { return currentCallbacks; }

}  // namespace MorvaneAir
