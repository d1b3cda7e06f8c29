#include "nodecache.h"

namespace mvn::engine {

std::shared_ptr<const NodeImage> NodeCache::find(uint64_t key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second);
  return it->second->image;
}

std::vector<NodeCache::Eviction> NodeCache::insert(uint64_t key, std::shared_ptr<const NodeImage> image,
                                                   const void* owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t size = image->bytes();
  if (size > budget_) return {};
  auto it = index_.find(key);
  if (it != index_.end()) {
    bytes_ -= it->second->bytes;
    lru_.erase(it->second);
    index_.erase(it);
  }
  lru_.push_front({key, std::move(image), size, owner});
  index_[key] = lru_.begin();
  bytes_ += size;
  return evictLocked(budget_);
}

std::vector<NodeCache::Eviction> NodeCache::setBudget(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  budget_ = bytes;
  return evictLocked(budget_);
}

std::vector<NodeCache::Eviction> NodeCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  return evictLocked(0);
}

void NodeCache::forgetOwner(const void* owner) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : lru_)
    if (entry.owner == owner) entry.owner = nullptr;
}

std::vector<NodeCache::Eviction> NodeCache::evictLocked(uint64_t limit) {
  std::vector<Eviction> evicted;
  while (bytes_ > limit && !lru_.empty()) {
    Entry& last = lru_.back();
    evicted.push_back({last.key, last.bytes, last.owner});
    bytes_ -= last.bytes;
    index_.erase(last.key);
    lru_.pop_back();
  }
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
