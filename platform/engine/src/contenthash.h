// 64-bit content hashing for cache keys: node results are identified by what they are computed from.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace mvn::engine {

// Words are folded in one at a time and each step depends on the state so far, so the order of the
// add calls is part of the hash.
class ContentHash {
 public:
  explicit ContentHash(uint64_t seed = 0x6D766E656E67696Eull) : state_(seed) {}

  ContentHash& add(uint64_t word) {
    state_ = mix(state_ ^ (word + 0x9E3779B97F4A7C15ull + (state_ << 6) + (state_ >> 2)));
    return *this;
  }
  // Hashes the bit pattern, so 0.0 and -0.0 give different hashes although they compare equal.
  ContentHash& addFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return add(bits);
  }
  ContentHash& addBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t k = 0;
    for (; k + 8 <= size; k += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + k, 8);
      add(word);
    }
    // The last 0 to 7 bytes, zero padded, are combined with the low byte of the size. "ab" with
    // and without a trailing zero byte has the same tail, but the sizes 3 and 2 keep them apart.
    uint64_t tail = 0;
    std::memcpy(&tail, bytes + k, size - k);
    return add(tail ^ (static_cast<uint64_t>(size) << 56));
  }
  ContentHash& addText(std::string_view text) { return addBytes(text.data(), text.size()); }
  uint64_t value() const { return mix(state_); }

 private:
  static uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
  }
  uint64_t state_;
};

}  // namespace mvn::engine
