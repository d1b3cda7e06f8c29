/*
 * Keeps node images in three structures that change together under one mutex: a recency list
 * holding the entries, an index from key to list position, and each slot's keys in insertion
 * order. An insert can remove entries for a repeated key, a full slot or the budget, and every
 * removal goes through eraseLocked, which keeps the three and the byte total in step. The Locked
 * methods expect the caller to hold the mutex.
 */
#include "nodecache.h"

#include <algorithm>
#include <iterator>

namespace mvn::engine {

NodeCache::NodeCache(std::shared_ptr<BufferPool> pool) : pool_(std::move(pool)) { tellPool(); }

void NodeCache::tellPool() const {
  if (!pool_) return;
  pool_->setBudget(budget_);
  pool_->setCachedBytes(bytes_);
}

std::shared_ptr<const NodeImage> NodeCache::find(uint64_t key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  // Splicing moves the list node without invalidating iterators, so index_ needs no update.
  lru_.splice(lru_.begin(), lru_, it->second);
  return it->second->image;
}

std::vector<NodeCache::Eviction> NodeCache::insert(uint64_t key, std::shared_ptr<const NodeImage> image,
                                                   const void* owner, uint64_t slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t size = image->bytes();
  if (size > budget_) return {};
  std::vector<Eviction> evicted;
  // Dropped after the pool knows the new total, so that their blocks may stay in it.
  std::vector<std::shared_ptr<const NodeImage>> dropped;
  auto it = index_.find(key);
  if (it != index_.end()) eraseLocked(it->second, evicted, dropped);
  evicted.clear();  // a replaced entry is not gone
  lru_.push_front({key, std::move(image), size, owner, slot});
  index_[key] = lru_.begin();
  bytes_ += size;
  std::vector<uint64_t>& versions = slots_[slot];
  // With A and B held, adding C gives A, B, C and the loop drops A. Two keys remain, so
  // eraseLocked never deletes the vector that versions refers to.
  versions.push_back(key);
  while (versions.size() > VersionsPerSlot) eraseLocked(index_.at(versions.front()), evicted, dropped);
  tellPool();
  // The new entry sits at the front and fits the budget alone, so this never evicts it.
  auto more = evictLocked(budget_);
  evicted.insert(evicted.end(), more.begin(), more.end());
  return evicted;
}

void NodeCache::eraseLocked(Position entry, std::vector<Eviction>& evicted,
                            std::vector<std::shared_ptr<const NodeImage>>& dropped) {
  evicted.push_back({entry->key, entry->bytes, entry->owner});
  dropped.push_back(std::move(entry->image));
  bytes_ -= entry->bytes;
  auto versions = slots_.find(entry->slot);
  if (versions != slots_.end()) {
    auto& keys = versions->second;
    keys.erase(std::remove(keys.begin(), keys.end(), entry->key), keys.end());
    if (keys.empty()) slots_.erase(versions);
  }
  index_.erase(entry->key);
  // The list node goes last, since its key and slot are read until here.
  lru_.erase(entry);
}

std::vector<NodeCache::Eviction> NodeCache::setBudget(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  budget_ = bytes;
  tellPool();
  return evictLocked(budget_);
}

std::vector<NodeCache::Eviction> NodeCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Every entry counts at least sizeof(NodeImage), so a limit of 0 empties the cache.
  return evictLocked(0);
}

void NodeCache::forgetOwner(const void* owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The results stay findable; their later evictions report a null owner.
  for (auto& entry : lru_)
    if (entry.owner == owner) entry.owner = nullptr;
}

std::vector<NodeCache::Eviction> NodeCache::evictLocked(uint64_t limit) {
  std::vector<Eviction> evicted;
  // Dropped after the pool knows the new total, so that their blocks may stay in it.
  std::vector<std::shared_ptr<const NodeImage>> dropped;
  while (bytes_ > limit && !lru_.empty()) eraseLocked(std::prev(lru_.end()), evicted, dropped);
  tellPool();
  return evicted;
}

uint64_t NodeCache::bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

uint64_t NodeCache::budget() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return budget_;
}

}  // namespace mvn::engine
