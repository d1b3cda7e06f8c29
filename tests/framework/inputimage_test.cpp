/*
 * Checks how InputImage derives its byte size from dimensions and format, that it keeps its own
 * copy of the pixels in aligned storage, and when it reports itself as modified. Images are
 * created from a descriptor built by texture(), and their content is reached through ScopedAccess,
 * which also marks the image as modified.
 */
#include "morvane/framework/inputimage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace MorvaneAir;

namespace {

MorvaneTexture texture(unsigned width, unsigned height, unsigned format, void* pixels = nullptr) {
  MorvaneTexture t{};
  t.pixels = pixels;
  t.width = static_cast<std::uint16_t>(width);
  t.height = static_cast<std::uint16_t>(height);
  t.format = static_cast<std::uint8_t>(format);
  t.channelOrder = 0xE4;
  return t;
}

std::size_t sizeOf(const InputImage::SPtr& image) { return InputImage::ScopedAccess(image).getSize(); }

// Some sizes are plain products: format 8 at 3 by 3 gives 3*3*3 = 27 bytes. Others fit 4 by 4
// blocks with partial blocks counted in full: format 25 at 5 by 5 gives 2*2 blocks of 8 bytes, 32.
// A 0 by 0 image is still created, with size 0.
TEST(InputImage, LevelSizes) {
  struct Case {
    unsigned width, height, format;
    std::size_t bytes;
  } cases[] = {
      {3, 5, 1, 16},     {2, 2, 64, 64},    {2, 2, 64 | 0x20, 64}, {4, 4, 0, 64},   {4, 4, 4 | 0x80, 64},
      {3, 3, 8, 27},     {5, 1, 12, 5},     {2, 3, 16, 48},        {2, 3, 88, 36},  {7, 1, 92, 14},
      {2, 2, 72, 48},    {8, 8, 9, 64},     {5, 5, 25, 32},        {0, 0, 0, 0},    {1, 1, 76, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    InputImage::SPtr image = InputImage::create(texture(c.width, c.height, c.format));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(sizeOf(image), c.bytes);
  }
  for (unsigned unsupported : {2u, 3u, 6u, 101u, 255u}) EXPECT_EQ(InputImage::create(texture(2, 2, unsupported)), nullptr);
}

TEST(InputImage, CopiesPixelsIntoAlignedStorage) {
  std::vector<unsigned char> pixels(16);
  // Values 1 to 16 avoid zero, so copied bytes differ from the zeros written to the source
  // afterwards.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i + 1);
  InputImage::SPtr image = InputImage::create(texture(2, 2, 0, pixels.data()));
  pixels.assign(16, 0);
  InputImage::ScopedAccess access(image);
  const auto* copied = static_cast<const unsigned char*>(access.texture().pixels);
  EXPECT_NE(copied, pixels.data());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copied) % 16, 0u);
  EXPECT_EQ(copied[0], 1);
  EXPECT_EQ(copied[15], 16);
  EXPECT_EQ(access.texture().width, 2);
  // The token is recovered from the address of its own texture member, so a copied texture would
  // not do here.
  EXPECT_EQ(Details::InputImageToken::fromTexture(&image->getToken().texture()), &image->getToken());

  // Without source pixels the storage must be filled with zeros.
  InputImage::SPtr zeros = InputImage::create(texture(4, 4, 12));
  InputImage::ScopedAccess zeroAccess(zeros);
  const auto* bytes = static_cast<const unsigned char*>(zeroAccess.texture().pixels);
  for (std::size_t i = 0; i < zeroAccess.getSize(); ++i) EXPECT_EQ(bytes[i], 0);
}

TEST(InputImage, ModificationFlag) {
  InputImage::SPtr image = InputImage::create(texture(1, 1, 0));
  // A new image starts out as modified, and taking the flag clears it.
  EXPECT_TRUE(image->takeModified());
  EXPECT_FALSE(image->takeModified());
  { InputImage::ScopedAccess access(image); }
  // Opening and closing an access is enough to set the flag, even though nothing was written.
  EXPECT_TRUE(image->takeModified());
  EXPECT_FALSE(image->takeModified());
}

TEST(InputImageDeathTest, AccessToNullImageAsserts) {
  EXPECT_DEATH(InputImage::ScopedAccess access{InputImage::SPtr()}, "mInputImage");
}

}  // namespace
