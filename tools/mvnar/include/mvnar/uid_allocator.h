// Uids of a package's inputs and outputs. A derived uid comes from a hash of a stable key (graph url and
// identifier), so editing one part of a source leaves the other uids alone.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace mvn::mvnar {

// 32-bit FNV-1a.
uint32_t stableHash(const std::string& text);

class UidAllocator {
 public:
  // The hash of the key with bit 31 clear; when that is 0 or already used, the key is hashed again
  // with "#1", "#2", ... appended until a free uid comes out, so the result depends only on the keys
  // allocated before it.
  uint32_t derive(const std::string& key);
  // Takes a uid given by the source; false when it is 0 or already used.
  bool claim(uint32_t uid);

 private:
  std::set<uint32_t> used_;
};

}  // namespace mvn::mvnar
