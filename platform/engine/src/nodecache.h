// Node results of a context, keyed by content (operation, parameter values, upstream keys, size) and
// bounded by a byte budget: the least recently used entries go first. Each node of a handle (its slot)
// keeps its two newest results only, so that a slider drag swaps results in place instead of filling
// the budget with versions nobody asks for again, and their blocks go back to the pool for the next
// frame. Entries handed out stay valid for their holders after eviction; the cache only drops its own
// reference.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "bufferpool.h"
#include "nodeimage.h"

namespace mvn::engine {

class NodeCache {
 public:
  // The pool whose idle blocks share the budget with the entries (may be null).
  explicit NodeCache(std::shared_ptr<BufferPool> pool = nullptr);

  struct Eviction {
    uint64_t key;
    size_t bytes;
    const void* owner;  // what inserted the entry (a handle)
  };

  // Null when absent; a hit makes the entry the most recently used.
  std::shared_ptr<const NodeImage> find(uint64_t key);
  // Adds or replaces an entry of `slot` (a node of a handle at a size), drops the slot's results older
  // than the two newest, then evicts down to the budget; an entry larger than the budget is not kept.
  // Returns the evicted entries.
  std::vector<Eviction> insert(uint64_t key, std::shared_ptr<const NodeImage> image, const void* owner,
                               uint64_t slot);
  std::vector<Eviction> setBudget(uint64_t bytes);
  std::vector<Eviction> clear();
  // Forgets the owner of its entries (the handle is gone).
  void forgetOwner(const void* owner);

  uint64_t bytes() const;
  uint64_t budget() const;

 private:
  struct Entry {
    uint64_t key;
    std::shared_ptr<const NodeImage> image;
    size_t bytes;
    const void* owner;
    uint64_t slot;
  };
  static constexpr size_t VersionsPerSlot = 2;
  using Position = std::list<Entry>::iterator;
  std::vector<Eviction> evictLocked(uint64_t limit);
  void eraseLocked(Position entry, std::vector<Eviction>& evicted,
                   std::vector<std::shared_ptr<const NodeImage>>& dropped);
  void tellPool() const;

  std::shared_ptr<BufferPool> pool_;
  mutable std::mutex mutex_;
  std::list<Entry> lru_;  // front: most recently used
  std::unordered_map<uint64_t, Position> index_;
  std::unordered_map<uint64_t, std::vector<uint64_t>> slots_;  // slot -> keys held, oldest first
  uint64_t bytes_ = 0;
  uint64_t budget_ = 1ull << 30;
};

}  // namespace mvn::engine
