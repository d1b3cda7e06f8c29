#pragma once
// Message types of the live link: 16-byte identifiers, and the shape of the functions that handle them.
#include <array>
#include <cstdint>

namespace Qor::Link::Framework {

using TypeId = std::array<uint8_t, 16>;

// Orders type ids by their four 32-bit words, read in memory order, unsigned, first word first.
struct TypeIdLess {
  bool operator()(const TypeId& a, const TypeId& b) const;
};

// Called with the peer connection, the type id's 16 bytes and the NUL-terminated payload.
using Handler = void (*)(uint32_t context, const uint8_t* typeId, const char* payload);

extern const TypeId kLoadArchive;
extern const TypeId kUpdateArchive;
extern const TypeId kConnectionEstablished;
extern const TypeId kConnectionClosed;

TypeId typeIdFrom(const uint8_t* bytes);

}  // namespace Qor::Link::Framework
