// Output images: pixel layout of every format, mipmap chains, compressed requests, sizes, flips and
// channel remapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "enginetestsupport.h"

namespace enginetest {
namespace {

// Builds small binaries in memory, renders them through the engine's C interface and checks the
// bytes and descriptions that come back. Most cases render a uniform colour, so the expected value
// of any pixel is known without a reference image; the flip and remapping case uses a ramp,
// because mirroring a flat image would show nothing. Each test opens a handle in a session,
// renders output indices, then takes the textures and compares them with the record or output
// description. The four components of the colour feed both the binary and the expectations, so a
// change here moves both together.
const float Colour[4] = {0.25f, 0.5f, 0.75f, 0.5f};

// Widens a 16-bit half by scaling its integer mantissa. Normal numbers get the implicit leading
// bit 0x400 and the power exponent - 25: 0x3800 has exponent 14 and mantissa 0, so 1024 * 2^-11 =
// 0.5. Exponent 0 means a subnormal, which has no implicit bit and the fixed power -24. Exponent
// 31 has no case of its own, so the input must be finite.
float halfToFloat(uint16_t h) {
  int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  float v = exponent == 0 ? std::ldexp(static_cast<float>(mantissa), -24)
                          : std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
  return (h & 0x8000) ? -v : v;
}

// Component k of the first pixel, as a float.
float firstPixel(const std::vector<uint8_t>& pixels, uint32_t format, int k) {
  // The bits 0x50 alone choose the component type, so layout and flag bits may be set in the
  // format. Values are copied out with memcpy because the buffer is a plain byte array. The caller
  // must keep k within the components the layout stores.
  switch (format & 0x50) {
    case 0x00: return pixels[k] / 255.f;
    case 0x10: { uint16_t v; std::memcpy(&v, &pixels[2 * k], 2); return v / 65535.f; }
    case 0x40: { float v; std::memcpy(&v, &pixels[4 * k], 4); return v; }
    default: { uint16_t v; std::memcpy(&v, &pixels[2 * k], 2); return halfToFloat(v); }
  }
}

// Sizes are given as powers of two: the default 3 and 3 make an 8 x 8 image. The size input is
// handed to the output by the index that input() returns.
std::string uniformBinary(uint32_t format, uint32_t mipmaps, int widthLog2 = 3, int heightLog2 = 3) {
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, widthLog2, heightLog2));
  b.imageOutput(100, b.node("uniform", {{"color", Value::floats(IOType::Float4, Colour[0], Colour[1], Colour[2],
                                                                Colour[3])}}),
                format, size, mipmaps);
  return b.encode();
}

TEST(EngineImage, EveryUncompressedFormatHasItsLayout) {
  Session session;
  int a;
  for (uint32_t component : {0x00u, 0x10u, 0x40u, 0x50u})
    for (uint32_t layout : {0x0u, 0x4u, 0x8u, 0xCu})
      for (uint32_t flags : {0x00u, 0x20u}) {
        // Or-ing in 0x20 must leave the pixel values unchanged, yet the texture record has to
        // report the format with that bit still set.
        const uint32_t format = component | layout | flags;
        MorvaneHandle* handle = session.open(uniformBinary(format, 1));
        session.render(handle, {0}, &a);
        MorvaneTexture record{};
        auto pixels = session.takeTexture(handle, 0, &record);
        ASSERT_EQ(8u * 8u * bytesPerPixel(format), pixels.size()) << format;
        EXPECT_EQ(format, record.format);
        // Rounding to 8 bits is off by at most half a step, 0.5 / 255; the extra 0.01 absorbs
        // float error. The wider types are all finer than 1e-3 at these values.
        const float tolerance = component == 0x00 ? 0.51f / 255 : 1e-3f;
        if (layout == 0xC) {
          // A single-channel layout holds the weighted luminance of the colour, here 0.05315 +
          // 0.3576 + 0.05415 = 0.4649, not its red component.
          EXPECT_NEAR(0.2126f * 0.25f + 0.7152f * 0.5f + 0.0722f * 0.75f, firstPixel(pixels, format, 0), tolerance);
          continue;
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(Colour[k], firstPixel(pixels, format, k), tolerance) << format;
        // The colour's alpha is 0.5, which tells a stored alpha apart from the constant 1 expected
        // of layout 0x4. Layout 0x8 gets no check of a fourth component.
        if (layout == 0x0) {
          EXPECT_NEAR(0.5f, firstPixel(pixels, format, 3), tolerance) << format;
        }
        if (layout == 0x4) {
          EXPECT_NEAR(1.f, firstPixel(pixels, format, 3), tolerance) << "x is opaque";
        }
        morvaneHandleRelease(handle);
      }
}

TEST(EngineImage, CompressedRequestsGiveTheNearestUncompressedFormat) {
  Session session;
  int a;
  // Each pair is the requested format and the one produced. Most fall back to 8-bit RGBA, but 21
  // needs half floats, 25 a single channel, and 0x21 shows that the 0x20 bit survives the
  // replacement.
  const std::pair<uint32_t, uint32_t> cases[] = {{1, 0x00}, {5, 0x00}, {9, 0x00}, {13, 0x00},
                                                 {17, 0x00}, {21, 0x50}, {25, 0x0C}, {0x21, 0x20}};
  for (auto [requested, produced] : cases) {
    MorvaneHandle* handle = session.open(uniformBinary(requested, 1));
    MorvaneOutputDesc desc{};
    // The description is read before anything is rendered, so the replacement format must already
    // be settled when the handle is opened; the rendered record then has to agree with it.
    ASSERT_EQ(0, morvaneHandleGetOutputDesc(handle, 0, &desc));
    EXPECT_EQ(produced, desc.format) << requested;
    session.render(handle, {0}, &a);
    MorvaneTexture record{};
    auto pixels = session.takeTexture(handle, 0, &record);
    EXPECT_EQ(produced, record.format) << requested;
    EXPECT_EQ(64u * bytesPerPixel(produced), pixels.size());
    morvaneHandleRelease(handle);
  }
}

TEST(EngineImage, MipmapChainsLieLevelAfterLevel) {
  Session session;
  int a;
  struct Case {
    int widthLog2, heightLog2;
    uint32_t requested;
    int levels;
  };
  // A request of 0 means the full chain down to 1 x 1: 16 x 4 gives 16x4, 8x2, 4x1, 2x1 and 1x1,
  // five levels. A request of 2 stops early, and 20 is cut to the six levels that 4 x 32 has.
  const Case cases[] = {{4, 2, 0, 5}, {3, 3, 0, 4}, {3, 3, 2, 2}, {0, 0, 0, 1}, {2, 5, 20, 6}};
  for (const Case& c : cases) {
    MorvaneHandle* handle = session.open(uniformBinary(0x40, c.requested, c.widthLog2, c.heightLog2));
    session.render(handle, {0}, &a);
    MorvaneTexture record{};
    auto pixels = session.takeTexture(handle, 0, &record);
    ASSERT_EQ(c.levels, record.mipCount) << c.widthLog2 << "x" << c.heightLog2;
    size_t total = 0;
    for (int level = 0; level < c.levels; ++level) {
      // The shorter side reaches one pixel first and has to stay there: at level 3 of 16 x 4 the
      // height shifts to 0 and is raised to 1.
      size_t w = std::max(1, (1 << c.widthLog2) >> level), h = std::max(1, (1 << c.heightLog2) >> level);
      // The last pixel of every level holds the uniform colour: levels are packed without gaps.
      total += w * h * 16;
      // The running total already includes this level, so its last 16-byte pixel starts at total -
      // 16. For 16 x 4 the totals are 1024, 1280, 1344, 1376 and 1392 bytes.
      float last[4];
      std::memcpy(last, &pixels[total - 16], 16);
      EXPECT_FLOAT_EQ(Colour[2], last[2]) << "level " << level;
    }
    EXPECT_EQ(total, pixels.size());
    morvaneHandleRelease(handle);
  }
}

TEST(EngineImage, SizesFollowTheSizeInputRulesAndLimits) {
  Session session;
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 5, 4));
  uint32_t node = b.node("uniform");
  b.imageOutput(100, node, 0, size);                // relative: 32 x 16
  // With a size input the output's own exponents are added to it: 5 - 1 = 4 gives width 16. The
  // height, 4 - 9 = -5, is held at exponent 0, one pixel.
  b.output(b.imageOutput(101, node, 0, size)).widthLog2 = -1;  // half as wide
  b.output(1).heightLog2 = -9;                      // never below one pixel
  b.imageOutput(102, node, 0);                      // absolute 2^5
  // An override replaces the width in pixels and need not be a power of two; the height still
  // follows the size input.
  b.output(b.imageOutput(103, node, 0, size)).widthOverride = 20;
  MorvaneHandle* handle = session.open(b.encode());
  auto sizeOf = [&](uint32_t output) {
    MorvaneOutputDesc desc{};
    EXPECT_EQ(0, morvaneHandleGetOutputDesc(handle, output, &desc));
    return std::make_pair(desc.width, desc.height);
  };
  EXPECT_EQ(std::make_pair(32u, 16u), sizeOf(0));
  EXPECT_EQ(std::make_pair(16u, 1u), sizeOf(1));
  EXPECT_EQ(std::make_pair(32u, 32u), sizeOf(2));
  EXPECT_EQ(std::make_pair(20u, 16u), sizeOf(3));
  session.setInput(handle, size, IOType::Int2, std::array<int32_t, 2>{9, 2});
  int a;
  // Setting the input only takes effect once the queue runs, so an empty render is enough to make
  // the descriptions report 512 x 4.
  session.render(handle, {}, &a);  // applies the input
  EXPECT_EQ(std::make_pair(512u, 4u), sizeOf(0));
  // The limits are exponents and apply without a render: width 2^9 is cut to 2^7 = 128, while
  // height 4 is already below the limit. The absolute 32 x 32 output is unaffected as well.
  ASSERT_EQ(0, morvaneHandleSetMaxNodeSize(handle, 7, 7));
  EXPECT_EQ(std::make_pair(128u, 4u), sizeOf(0));
  EXPECT_EQ(std::make_pair(32u, 32u), sizeOf(2));
  session.render(handle, {3}, &a);
  MorvaneTexture record{};
  auto pixels = session.takeTexture(handle, 3, &record);
  EXPECT_EQ(20, record.width);
  EXPECT_EQ(4, record.height);
  EXPECT_EQ(20u * 4u * 4u, pixels.size());
}

TEST(EngineImage, FlipAndChannelRemapping) {
  Session session;
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 2, 2));
  uint32_t ramp = b.node("gradient_linear");  // 0.125, 0.375, ... along x
  uint32_t plain = b.imageOutput(100, ramp, 0x40, size);
  b.output(b.imageOutput(101, ramp, 0x40, size)).flip = 1;
  uint32_t remapped = b.imageOutput(102, ramp, 0x40, size);
  auto& out = b.output(remapped);
  out.remapped = true;
  // Each entry names a source output, one of its channels, and the values that 0 and 1 map to. Red
  // 0.125 passes through unchanged in the first entry and becomes 1 - 0.125 = 0.875 in the second.
  // Equal ends, as in the last entry, give 0.5 whatever the source holds.
  out.channels[0] = {plain, 0, 0.f, 1.f};
  out.channels[1] = {plain, 0, 1.f, 0.f};  // inverted
  out.channels[2] = {mvn::asm_::ChannelSource::None, 0, 0.f, 1.f};
  out.channels[3] = {plain, 3, 0.5f, 0.5f};
  MorvaneHandle* handle = session.open(b.encode());
  int a;
  session.render(handle, {0, 1, 2}, &a);
  // Reads from the first row only, which suffices because the ramp varies along x alone. The
  // outputs are four 32-bit floats per pixel, hence the two factors of 4.
  auto pixel = [](const std::vector<uint8_t>& bytes, int x, int c) {
    float v;
    std::memcpy(&v, &bytes[(x * 4 + c) * 4], 4);
    return v;
  };
  auto straight = session.takeTexture(handle, 0), flipped = session.takeTexture(handle, 1),
       mapped = session.takeTexture(handle, 2);
  EXPECT_FLOAT_EQ(0.125f, pixel(straight, 0, 0));
  EXPECT_FLOAT_EQ(0.875f, pixel(flipped, 0, 0));
  EXPECT_FLOAT_EQ(0.125f, pixel(mapped, 0, 0));
  EXPECT_FLOAT_EQ(0.875f, pixel(mapped, 0, 1));
  EXPECT_FLOAT_EQ(0.f, pixel(mapped, 0, 2));
  EXPECT_FLOAT_EQ(0.5f, pixel(mapped, 0, 3));
}

}  // namespace
}  // namespace enginetest
