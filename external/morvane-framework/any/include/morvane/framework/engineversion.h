// The engine's 64-byte version record.
#pragma once

#include "morvane/framework/types.h"

namespace MorvaneAir {

struct EngineVersion {
  UInt engineIdentifier;  // 0
  UInt reserved0[3];
  UInt major;             // 16
  UInt minor;             // 20
  UInt patch;             // 24
  UInt reserved1[5];
  UInt buildHash;         // 48
  UInt platformApiEnum;   // 52: texture platform of the engine
  UInt apiVersion;        // 56
  UInt reserved2;
};

static_assert(sizeof(EngineVersion) == 64, "EngineVersion is 64 bytes");

}  // namespace MorvaneAir
