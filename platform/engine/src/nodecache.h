// Node results of a context, keyed by content (operation, parameter values, upstream keys, size) and
// bounded by a byte budget: the least recently used entries go first. Entries handed out stay valid
// for their holders after eviction; the cache only drops its own reference.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "nodeimage.h"

namespace mvn::engine {

class NodeCache {
 public:
  struct Eviction {
    uint64_t key;
    size_t bytes;
    const void* owner;  // what inserted the entry (a handle)
  };

  // Null when absent; a hit makes the entry the most recently used.
  std::shared_ptr<const NodeImage> find(uint64_t key);
  // Adds or replaces an entry, then evicts down to the budget; an entry larger than the budget is not
  // kept. Returns the evicted entries.
  std::vector<Eviction> insert(uint64_t key, std::shared_ptr<const NodeImage> image, const void* owner);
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
  };
  std::vector<Eviction> evictLocked(uint64_t limit);

  mutable std::mutex mutex_;
  std::list<Entry> lru_;  // front: most recently used
  std::unordered_map<uint64_t, std::list<Entry>::iterator> index_;
  uint64_t bytes_ = 0;
  uint64_t budget_ = 1ull << 30;
};

}  // namespace mvn::engine
