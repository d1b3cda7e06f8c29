/*
 * Derives non-zero 31-bit ids from text keys. A taken id is retried with "#1", "#2" and so on
 * added to the key, so the order of calls can change the results.
 */
#include "mvnar/uid_allocator.h"

namespace mvn::mvnar {

uint32_t stableHash(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

uint32_t UidAllocator::derive(const std::string& key) {
  for (uint32_t attempt = 0;; ++attempt) {
    uint32_t uid = stableHash(attempt == 0 ? key : key + "#" + std::to_string(attempt)) & 0x7FFFFFFFu;
    if (claim(uid)) return uid;
  }
}

bool UidAllocator::claim(uint32_t uid) { return uid != 0 && used_.insert(uid).second; }

}  // namespace mvn::mvnar
