// An engine context: its back end, the client's callbacks, the node cache shared by its handles, the
// textures it handed out and its statistics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "backend.h"
#include "bufferpool.h"
#include "morvane_engine.h"
#include "nodecache.h"

namespace mvn::engine {

class Context {
 public:
  Context(const MorvaneContextData& data, std::unique_ptr<Backend> backend)
      : data_(data), backend_(std::move(backend)), pool_(std::make_shared<BufferPool>()), cache_(pool_) {}
  ~Context();

  bool setCallback(uint32_t type, void (*fn)());
  template <typename Fn>
  Fn callback(uint32_t type) const {
    return reinterpret_cast<Fn>(callbacks_[type].load(std::memory_order_acquire));
  }

  // Texture pixels: through the allocate callback when registered, else the engine's own allocator.
  // Null when allocation failed.
  void* allocatePixels(size_t size);
  // Frees pixels allocated by allocatePixels; false for a pointer this context does not know.
  bool releasePixels(void* pixels);

  Backend& backend() { return *backend_; }
  NodeCache& cache() { return cache_; }
  BufferPool& pool() { return *pool_; }
  // Reports evicted entries through the cache-evict callback (for owners still alive) and counts them.
  void reportEvictions(const std::vector<NodeCache::Eviction>& evictions);

  MorvaneEngineStatistics statistics() const;
  void countNodeComputed() { nodesComputed_.fetch_add(1, std::memory_order_relaxed); }
  void countCacheHit() { cacheHits_.fetch_add(1, std::memory_order_relaxed); }
  void countTiles(uint64_t tiles) { tilesComputed_.fetch_add(tiles, std::memory_order_relaxed); }

  const MorvaneContextData& data() const { return data_; }

 private:
  MorvaneContextData data_;
  std::unique_ptr<Backend> backend_;  // first: the cached results it made are released before it
  std::array<std::atomic<void (*)()>, 12> callbacks_{};
  std::shared_ptr<BufferPool> pool_;  // before the cache: its entries' blocks go back to it
  NodeCache cache_;

  mutable std::mutex texturesMutex_;
  std::unordered_map<void*, bool> textures_;  // pixels -> allocated by the client's callback

  std::atomic<uint64_t> nodesComputed_{0}, cacheHits_{0}, evictions_{0}, tilesComputed_{0};
};

}  // namespace mvn::engine
