// Engine texture records: the platform-agnostic record and the in-memory pixel buffer record (platform 0).
#pragma once

#include "morvane/framework/types.h"

#include <cstddef>
#include <cstdint>

namespace MorvaneAir {

// Texture of platform 0: a pixel buffer in memory.
struct MorvaneTexture {
  void* pixels;               // level-0 pixel data
  std::uint16_t width;        // level-0 width
  std::uint16_t height;       // level-0 height
  std::uint8_t format;        // engine pixel-format code
  std::uint8_t channelOrder;  // 0xE4 is the identity order
  std::uint8_t mipCount;
  std::uint8_t padding;
};

// An engine texture of any platform: the concrete record in the data bytes, named by `platform`.
struct TextureAgnostic {
  union Data {
    MorvaneTexture concrete;
    unsigned char bytes[32];
  } data;
  UInt platform;
  UInt padding;
};

static_assert(sizeof(MorvaneTexture) == 16, "MorvaneTexture is 16 bytes");
static_assert(offsetof(MorvaneTexture, width) == 8, "MorvaneTexture layout");
static_assert(offsetof(MorvaneTexture, height) == 10, "MorvaneTexture layout");
static_assert(offsetof(MorvaneTexture, format) == 12, "MorvaneTexture layout");
static_assert(offsetof(MorvaneTexture, channelOrder) == 13, "MorvaneTexture layout");
static_assert(offsetof(MorvaneTexture, mipCount) == 14, "MorvaneTexture layout");
static_assert(sizeof(TextureAgnostic) == 40, "TextureAgnostic is 40 bytes");
static_assert(offsetof(TextureAgnostic, platform) == 32, "TextureAgnostic layout");

// Platform number of in-memory pixel buffers.
constexpr UInt PlatformMemory = 0;

inline bool isPlatformMatch(const TextureAgnostic& texture) { return texture.platform == PlatformMemory; }

// The texture's data seen as the platform-0 record; the texture must be of platform 0.
const MorvaneTexture& castToConcrete(const TextureAgnostic& texture);

}  // namespace MorvaneAir
