/*
 * Holds the client's callbacks, hands out and takes back pixel memory, and reports cache evictions
 * and counters. Each pixel block is entered in a table with a flag for who allocated it, and
 * release looks the pointer up there to pick the matching way to free it. The table has its own
 * mutex, while callbacks and counters are atomics that are read without it.
 */
#include "context.h"

#include <cstdlib>

namespace mvn::engine {

namespace {

constexpr size_t PixelAlignment = 64;

bool isCallbackType(uint32_t type) {
  switch (type) {
    case MorvaneCallback_OutputCompleted: case MorvaneCallback_JobCompleted: case MorvaneCallback_Allocate:
    case MorvaneCallback_Free: case MorvaneCallback_InputImageLock: case MorvaneCallback_InputImageUnlock:
    case MorvaneCallback_CacheEvict:
      return true;
    default:
      return false;
  }
}

}  // namespace

Context::~Context() {
  // Textures still held here were never handed over (or never given back): free what can be freed.
  auto freeCallback = callback<MorvaneFreeCallback>(MorvaneCallback_Free);
  for (auto& [pixels, byClient] : textures_) {
    if (!byClient) std::free(pixels);
    else if (freeCallback) freeCallback(pixels);
  }
}

// The type is the index into the callback array, so unknown types are refused before the store.
// The release order pairs with the acquire load in callback().
bool Context::setCallback(uint32_t type, void (*fn)()) {
  if (!isCallbackType(type)) return false;
  callbacks_[type].store(fn, std::memory_order_release);
  return true;
}

void* Context::allocatePixels(size_t size) {
  // An allocator may return null for zero bytes, which would read as a failed allocation here.
  if (size == 0) size = 1;
  auto allocate = callback<MorvaneAllocateCallback>(MorvaneCallback_Allocate);
  void* pixels = nullptr;
  if (allocate) {
    pixels = allocate(size, PixelAlignment);
  } else {
    // std::aligned_alloc wants a size that is a multiple of the alignment: 100 bytes become 128.
    pixels = std::aligned_alloc(PixelAlignment, (size + PixelAlignment - 1) / PixelAlignment * PixelAlignment);
  }
  if (!pixels) return nullptr;
  std::lock_guard<std::mutex> lock(texturesMutex_);
  textures_[pixels] = allocate != nullptr;
  return pixels;
}

bool Context::releasePixels(void* pixels) {
  bool byClient;
  {
    std::lock_guard<std::mutex> lock(texturesMutex_);
    auto it = textures_.find(pixels);
    if (it == textures_.end()) return false;
    byClient = it->second;
    // The entry goes before the memory does, so a second release of the pointer returns false. The
    // lock ends here too, which lets the client's free callback call back into the context without
    // a deadlock.
    textures_.erase(it);
  }
  if (!byClient) {
    std::free(pixels);
  } else if (auto freeCallback = callback<MorvaneFreeCallback>(MorvaneCallback_Free)) {
    freeCallback(pixels);
  }
  return true;
}

void Context::reportEvictions(const std::vector<NodeCache::Eviction>& evictions) {
  if (evictions.empty()) return;
  evictions_.fetch_add(evictions.size(), std::memory_order_relaxed);
  auto evict = callback<MorvaneCacheEvictCallback>(MorvaneCallback_CacheEvict);
  if (!evict) return;
  for (const auto& eviction : evictions) {
    if (!eviction.owner) continue;
    auto* handle = static_cast<MorvaneHandle*>(const_cast<void*>(eviction.owner));
    evict(handle, MORVANE_EVICT_DROPPED, static_cast<uint32_t>(eviction.key), nullptr, eviction.bytes);
  }
}

// Each counter is read on its own, so the figures may come from slightly different moments while
// workers run.
MorvaneEngineStatistics Context::statistics() const {
  MorvaneEngineStatistics s{};
  s.nodesComputed = nodesComputed_.load();
  s.cacheHits = cacheHits_.load();
  s.evictions = evictions_.load();
  s.bytesCached = cache_.bytes();
  {
    std::lock_guard<std::mutex> lock(texturesMutex_);
    s.texturesAlive = textures_.size();
  }
  s.tilesComputed = tilesComputed_.load();
  return s;
}

}  // namespace mvn::engine
