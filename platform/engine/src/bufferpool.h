// Float blocks for node results and output staging, kept once released and handed out again, so that
// renders of the same sizes allocate nothing and touch no new pages. Idle blocks and the node cache share
// the memory budget: a released block that would take the two past it is freed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace mvn::engine {

class BufferPool : public std::enable_shared_from_this<BufferPool> {
 public:
  struct Release {
    std::shared_ptr<BufferPool> pool;  // null: a block of the plain allocator
    size_t count = 0;
    void operator()(float* block) const;
  };
  using Block = std::unique_ptr<float[], Release>;

  ~BufferPool();

  // Room for `count` floats, uninitialised: an idle block of that size (or up to twice it) when there
  // is one. Throws std::bad_alloc when memory is short.
  static Block acquire(BufferPool* pool, size_t count);

  void setBudget(uint64_t bytes) { budget_.store(bytes, std::memory_order_relaxed); }
  // Bytes the node cache holds now, counted against the budget.
  void setCachedBytes(uint64_t bytes) { cached_.store(bytes, std::memory_order_relaxed); }
  uint64_t idleBytes() const;
  // Frees every idle block.
  void trim();

 private:
  void give(float* block, size_t count);

  std::atomic<uint64_t> budget_{0}, cached_{0};
  mutable std::mutex mutex_;
  std::multimap<size_t, float*> idle_;  // by size in floats
  uint64_t idleBytes_ = 0;
};

}  // namespace mvn::engine
