#pragma once
// The frames peers exchange: a 16-byte type id, the payload length as 4 bytes little-endian, and the
// payload. The handshake and the connection notices use type ids of their own that peers may not send
// as messages.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mvn::livelink {

using TypeId = std::array<uint8_t, 16>;

constexpr size_t kHeaderSize = 20;
constexpr size_t kMaxPayload = size_t(1) << 20;
constexpr size_t kTokenSize = 64;  // hexadecimal digits of 32 random bytes

// Peer to endpoint, first: the discovery token, a line feed and the peer's name.
extern const TypeId kHelloType;
// Endpoint to peer, on acceptance: the endpoint's name.
extern const TypeId kWelcomeType;
extern const TypeId kConnectionEstablishedType;
extern const TypeId kConnectionClosedType;

TypeId typeIdFrom(const uint8_t* bytes);
bool isReservedType(const TypeId& type);
// The payload length a frame header declares.
uint32_t payloadSize(const char* header);
std::string encodeFrame(const TypeId& type, const std::string& payload);

}  // namespace mvn::livelink
