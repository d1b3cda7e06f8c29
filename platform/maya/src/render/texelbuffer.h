#pragma once
// The bytes of one texture level. Levels of 2 MiB and more go on huge pages where the system offers
// them: every update streams a level whole, and huge pages spare most of the TLB misses that 4 KiB
// pages cost there.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace mimpl {
namespace render {

template <typename T> struct LargeBufferAllocator {
  using value_type = T;
  static constexpr size_t HugePageBytes = size_t(2) << 20;

  LargeBufferAllocator() = default;
  template <typename U> LargeBufferAllocator(const LargeBufferAllocator<U>&) {}

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    void* data = nullptr;
    if (bytes >= HugePageBytes) {
      const size_t rounded = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
      data = std::aligned_alloc(HugePageBytes, rounded);
      if (data) ::madvise(data, rounded, MADV_HUGEPAGE);
    } else {
      data = std::malloc(bytes);
    }
    if (!data) throw std::bad_alloc();
    return static_cast<T*>(data);
  }
  void deallocate(T* data, size_t) { std::free(data); }

  template <typename U> bool operator==(const LargeBufferAllocator<U>&) const { return true; }
  template <typename U> bool operator!=(const LargeBufferAllocator<U>&) const { return false; }
};

using TexelBuffer = std::vector<uint8_t, LargeBufferAllocator<uint8_t>>;

}  // namespace render
}  // namespace mimpl
