/*
 * Builds and reads the framing of messages, and defines the type ids that the library keeps for
 * itself. encodeFrame writes the header that payloadSize later reads, so the two must agree on the
 * length's offset and byte order. The two connection notices exist both as C arrays for the public
 * interface and as TypeId values for comparison, the latter copied from the former.
 */
#include "wireformat.h"

#include <morvane_link.h>

#include <cstring>

extern "C" {
const uint8_t morvane_link_connection_established[MORVANE_LINK_TYPE_ID_SIZE] = {
    0xc5, 0x2b, 0x57, 0x02, 0x0a, 0x45, 0x84, 0x2d, 0x2c, 0xd2, 0x01, 0x9e, 0xb1, 0xab, 0xb1, 0x66};
const uint8_t morvane_link_connection_closed[MORVANE_LINK_TYPE_ID_SIZE] = {
    0xdf, 0x5d, 0x70, 0x04, 0x89, 0x44, 0xd4, 0x16, 0x3a, 0x6e, 0x6c, 0xaf, 0x9d, 0x95, 0xf1, 0x93};
}

namespace mvn::livelink {

const TypeId kHelloType = {0x6d, 0x76, 0x6c, 0x6b, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x1a, 0x93, 0x2e, 0x5c, 0x07, 0xb1, 0x44};
const TypeId kWelcomeType = {0x6d, 0x76, 0x6c, 0x6b, 0x77, 0x65, 0x6c, 0x63, 0x6f, 0x6d, 0x65, 0x88, 0x3d, 0xf2, 0x19, 0x60};

TypeId typeIdFrom(const uint8_t* bytes) {
  TypeId type;
  std::memcpy(type.data(), bytes, type.size());
  return type;
}

const TypeId kConnectionEstablishedType = typeIdFrom(morvane_link_connection_established);
const TypeId kConnectionClosedType = typeIdFrom(morvane_link_connection_closed);

bool isReservedType(const TypeId& type) {
  return type == kHelloType || type == kWelcomeType || type == kConnectionEstablishedType ||
         type == kConnectionClosedType;
}

// Needs a header of at least 20 bytes, with the length at offsets 16 to 19. The cast to uint8_t
// stops a signed char such as 0x80 from spreading its sign over the higher bytes. Bytes 00 01 00
// 00 give 256.
uint32_t payloadSize(const char* header) {
  uint32_t size = 0;
  for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<uint8_t>(header[16 + i])) << (8 * i);
  return size;
}

// A payload of 300 bytes gets the length bytes 2c 01 00 00 and makes a frame of 320. The length
// field has 32 bits, so the payload must be smaller than 4 GiB.
std::string encodeFrame(const TypeId& type, const std::string& payload) {
  std::string frame(reinterpret_cast<const char*>(type.data()), type.size());
  const uint32_t size = static_cast<uint32_t>(payload.size());
  for (int shift = 0; shift < 32; shift += 8) frame += static_cast<char>((size >> shift) & 0xff);
  return frame + payload;
}

}  // namespace mvn::livelink

