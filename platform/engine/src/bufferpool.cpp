#include "bufferpool.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace mvn::engine {

namespace {

// Cache-line aligned, so that vector rows start on a line.
constexpr size_t BlockAlignment = 64;
// Blocks of several megabytes are laid on huge pages where the system offers them: first touching a
// node result then takes a few faults instead of thousands.
constexpr size_t HugePage = 2u << 20;
constexpr size_t HugeBlock = 2 * HugePage;

size_t roundUp(size_t bytes, size_t to) { return (bytes + to - 1) / to * to; }

float* allocateBlock(size_t count) {
  const size_t wanted = count * sizeof(float);
  const size_t alignment = wanted >= HugeBlock ? HugePage : BlockAlignment;
  const size_t bytes = roundUp(wanted == 0 ? 1 : wanted, alignment);
  void* block = std::aligned_alloc(alignment, bytes);
  if (!block) throw std::bad_alloc();
  if (alignment == HugePage) madvise(block, bytes, MADV_HUGEPAGE);  // advice only: failure changes nothing
  return static_cast<float*>(block);
}

}  // namespace

void BufferPool::Release::operator()(float* block) const {
  if (pool) pool->give(block, count);
  else std::free(block);
}

BufferPool::~BufferPool() { trim(); }

BufferPool::Block BufferPool::acquire(BufferPool* pool, size_t count) {
  if (pool) {
    std::lock_guard<std::mutex> lock(pool->mutex_);
    auto it = pool->idle_.lower_bound(count);
    if (it != pool->idle_.end() && it->first <= 2 * count) {
      const size_t size = it->first;
      float* block = it->second;
      pool->idle_.erase(it);
      pool->idleBytes_ -= size * sizeof(float);
      return Block(block, Release{pool->shared_from_this(), size});
    }
  }
  float* block = allocateBlock(count);
  return Block(block, Release{pool ? pool->shared_from_this() : nullptr, count});
}

void BufferPool::give(float* block, size_t count) {
  const uint64_t bytes = count * sizeof(float);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t used = idleBytes_ + cached_.load(std::memory_order_relaxed);
    if (used + bytes <= budget_.load(std::memory_order_relaxed)) {
      idle_.emplace(count, block);
      idleBytes_ += bytes;
      return;
    }
  }
  std::free(block);
}

uint64_t BufferPool::idleBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idleBytes_;
}

void BufferPool::trim() {
  std::multimap<size_t, float*> idle;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    idle.swap(idle_);
    idleBytes_ = 0;
  }
  for (auto& [count, block] : idle) std::free(block);
}

}  // namespace mvn::engine
