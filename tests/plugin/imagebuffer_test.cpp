// The CPU image of output nodes: byte sizes per format, sampling per component type, swizzles, and the
// 8-bit image files written through MImage.
#include "shading/imagebuffer.h"

#include <maya/MImage.h>

#include <OpenImageIO/imageio.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Qor::Maya::Shading::ImageBuffer;

// The values start at -1 so that a test can tell a sample that wrote nothing from one that
// returned black.
struct Sample {
  float colour[3] = {-1, -1, -1};
  float alpha = -1;
};

Sample sampleAt(const ImageBuffer& image, float u, float v) {
  Sample s;
  image.sample(u, v, s.colour, s.alpha);
  return s;
}

TEST(ImageBuffer, ByteSizesFollowFormatAndComponents) {
  using Qor::Maya::Shading::bytesPerComponent;
  using Qor::Maya::Shading::componentCountForFormat;
  // The format byte combines two fields. Bits 0x50 choose the component size, and bits 0x0C the
  // component count. The format 0x1C used below is therefore one component of two bytes.
  EXPECT_EQ(bytesPerComponent(0x00), 1u);
  EXPECT_EQ(bytesPerComponent(0x10), 2u);
  EXPECT_EQ(bytesPerComponent(0x40), 4u);
  EXPECT_EQ(bytesPerComponent(0x50), 2u);
  EXPECT_EQ(componentCountForFormat(0x0C), 1u);
  EXPECT_EQ(componentCountForFormat(0x08), 3u);
  EXPECT_EQ(componentCountForFormat(0x04), 4u);
  EXPECT_EQ(componentCountForFormat(0x00), 4u);

  ImageBuffer image;
  // 4 x 4 pixels with 4 components of 4 bytes make 256 bytes. The swizzle passed as 0 is stored as
  // 0xE4, which keeps the channels in order: two bits per channel, lowest first, giving 0, 1, 2,
  // 3.
  image.resize(4, 4, 4, 0x40, 0);
  EXPECT_EQ(image.byteSize(), 256u);
  EXPECT_EQ(image.swizzle(), 0xE4);
  image.resize(4, 2, 3, 0x08, 0xE4);
  EXPECT_EQ(image.byteSize(), 24u);
  // A resize to nothing keeps everything.
  image.resize(0, 0, 4, 0x00, 0xE4);
  EXPECT_EQ(image.width(), 4u);
  EXPECT_EQ(image.height(), 2u);
  EXPECT_EQ(image.components(), 3u);
  EXPECT_EQ(image.format(), 0x08);
  EXPECT_EQ(image.byteSize(), 24u);
}

TEST(ImageBuffer, SamplesEachComponentType) {
  ImageBuffer rgb8;
  rgb8.resize(2, 1, 3, 0x08, 0xE4);
  // Two pixels, (255, 0, 51) and (0, 102, 255). Bytes are divided by 255, so 51 samples as 0.2 and
  // 102 as 0.4.
  const std::uint8_t rgb[] = {255, 0, 51, 0, 102, 255};
  rgb8.copyFrom(rgb);
  Sample s = sampleAt(rgb8, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(s.colour[0], 1.0f);
  EXPECT_FLOAT_EQ(s.colour[2], 0.2f);
  // An image without an alpha channel samples as opaque.
  EXPECT_FLOAT_EQ(s.alpha, 1.0f);
  // 1.0 reads the last column.
  s = sampleAt(rgb8, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(s.colour[1], 0.4f);
  EXPECT_FLOAT_EQ(s.colour[2], 1.0f);

  ImageBuffer grey16;
  grey16.resize(1, 1, 1, 0x1C, 0xE4);
  const std::uint16_t full = 65535;
  grey16.copyFrom(&full);
  s = sampleAt(grey16, 0.5f, 0.5f);
  // A single component is spread over all three colour channels and does not reach alpha, which
  // stays 1.
  EXPECT_FLOAT_EQ(s.colour[0], 1.0f);
  EXPECT_FLOAT_EQ(s.colour[1], 1.0f);
  EXPECT_FLOAT_EQ(s.alpha, 1.0f);

  ImageBuffer rgba32;
  rgba32.resize(1, 2, 4, 0x40, 0xE4);
  const float values[] = {0.1f, 0.2f, 0.3f, 0.4f, 2.0f, -1.0f, 0.5f, 0.25f};
  rgba32.copyFrom(values);
  s = sampleAt(rgba32, 0.0f, 0.9f);  // second row
  // Float components are returned as stored, so 2.0 and -1.0 are not clamped to the range 0 to 1.
  EXPECT_FLOAT_EQ(s.colour[0], 2.0f);
  EXPECT_FLOAT_EQ(s.colour[1], -1.0f);
  EXPECT_FLOAT_EQ(s.alpha, 0.25f);
}

TEST(ImageBuffer, SwizzleReordersSampledChannels) {
  ImageBuffer image;
  image.resize(1, 1, 4, 0x00, 0xC6);  // source order 2, 1, 0, 3
  const std::uint8_t pixel[] = {255, 0, 51, 102};
  image.copyFrom(pixel);
  const Sample s = sampleAt(image, 0, 0);
  // Red takes source channel 2, 51 / 255 = 0.2, and blue takes channel 0, 255 / 255 = 1. Alpha
  // keeps channel 3, 102 / 255 = 0.4.
  EXPECT_FLOAT_EQ(s.colour[0], 0.2f);
  EXPECT_FLOAT_EQ(s.colour[2], 1.0f);
  EXPECT_FLOAT_EQ(s.alpha, 0.4f);
}

// The float conversion converts whole rows; each pixel must still be what sampling gives at
// (x / width, y / height), bit for bit: widths such as 37 read some columns twice, a 16-bit float image
// keeps the component type read before it (without reading past its pixels when that type is wider), and
// a component count without a layout reads as (0, 0, 0, 1).
TEST(ImageBuffer, ConversionIsSamplingAtEveryPixel) {
  struct Case {
    unsigned int components;
    std::uint8_t format, swizzle;
    std::uint8_t before;  // format of a 4-component image of the same size resized first
  };
  // The rows with 0x50, 0x58 and 0x5C are the 16-bit float images, for which the earlier format
  // matters. The row with two components is the count without a layout.
  const Case cases[] = {
      {4, 0x00, 0xE4, 0x00}, {4, 0x00, 0xC6, 0x00}, {4, 0x04, 0x1B, 0x00}, {3, 0x08, 0xE4, 0x00},
      {3, 0x08, 0x4E, 0x00}, {1, 0x0C, 0xE4, 0x00}, {4, 0x10, 0x93, 0x00}, {3, 0x18, 0xE4, 0x00},
      {1, 0x1C, 0x39, 0x00}, {4, 0x40, 0xE4, 0x00}, {3, 0x48, 0xC6, 0x00}, {1, 0x4C, 0xE4, 0x00},
      {2, 0x00, 0xE4, 0x00}, {4, 0x50, 0xE4, 0x10}, {3, 0x58, 0xC6, 0x00}, {4, 0x50, 0x1B, 0x40},
      {1, 0x5C, 0xE4, 0x40},
  };
  const unsigned int sizes[][2] = {{1, 1}, {37, 5}, {16, 3}, {3, 22}};
  for (const Case& c : cases) {
    for (const auto& size : sizes) {
      ImageBuffer image;
      // Both resizes must act on the same object: the first one sets the component type that a
      // 16-bit float image then keeps.
      image.resize(size[0], size[1], 4, c.before, 0xE4);
      image.resize(size[0], size[1], c.components, c.format, c.swizzle);
      std::vector<std::uint8_t> bytes(image.byteSize());
      // The i / 7 term shifts the pattern, so a wrong row or column is unlikely to hold the same
      // bytes.
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
      // Arbitrary bytes could form infinities or NaNs, so 32-bit float images are refilled with
      // multiples of 0.25 from -1 to 3.5. The mask accepts 0x40, 0x48 and 0x4C but leaves out the
      // 16-bit formats with 0x50.
      if ((c.format & 0x50) == 0x40)  // finite floats
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
          const float value = static_cast<float>(i % 19) * 0.25f - 1.0f;
          std::memcpy(&bytes[i], &value, 4);
        }
      image.copyFrom(bytes.data());
      const auto rgba = image.toRgbaFloat();
      ASSERT_NE(rgba, nullptr);
      for (unsigned int y = 0; y < size[1]; ++y)
        for (unsigned int x = 0; x < size[0]; ++x) {
          // x / width is rounded to a float, and multiplying it back can land just below x. The
          // expected value therefore comes from sample() itself and not from the stored pixel at
          // x, y.
          const Sample s = sampleAt(image, static_cast<float>(x) / size[0], static_cast<float>(y) / size[1]);
          const float expected[4] = {s.colour[0], s.colour[1], s.colour[2], s.alpha};
          // Comparing bytes is stricter than comparing floats: 0 and -0 differ, while identical
          // NaNs still match.
          ASSERT_EQ(std::memcmp(&rgba[(static_cast<std::size_t>(y) * size[0] + x) * 4], expected, sizeof expected), 0)
              << "format " << int(c.format) << " swizzle " << int(c.swizzle) << " components " << c.components
              << ", " << size[0] << " x " << size[1] << " at " << x << ", " << y;
        }
    }
  }
}

TEST(ImageBuffer, NoPixelsNoSample) {
  ImageBuffer image;
  const Sample s = sampleAt(image, 0.5f, 0.5f);
  // The -1 from Sample is still there, so sample() left its output arguments alone. Callers have
  // to set their own fallback first.
  EXPECT_FLOAT_EQ(s.colour[0], -1.0f);
  EXPECT_FLOAT_EQ(s.alpha, -1.0f);
  EXPECT_EQ(image.toRgbaFloat(), nullptr);
  EXPECT_FALSE(image.writeImageFile("/tmp/never-written.png"));
}

// Gives each test its own folder, which TearDown can remove only if nothing but image.png is left
// in it.
class ImageFile : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/morvane-imagebuffer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    mFolder = pattern;
  }
  void TearDown() override {
    std::remove((mFolder + "/image.png").c_str());
    ::rmdir(mFolder.c_str());
  }
  // The written file's RGBA bytes, rows from the top.
  std::vector<std::uint8_t> readBack(unsigned int& width, unsigned int& height) {
    MImage image;
    EXPECT_TRUE(image.readFromFile((mFolder + "/image.png").c_str()));
    image.getSize(width, height);
    // MImage keeps its rows from the bottom up, so the flip lets the tests compare with the
    // top-first rows of ImageBuffer.
    image.verticalFlip();
    return std::vector<std::uint8_t>(image.pixels(), image.pixels() + width * height * 4);
  }
  std::string mFolder;
};

TEST_F(ImageFile, RgbRowsAreWrittenTopFirstWithOpaqueAlpha) {
  ImageBuffer image;
  image.resize(4, 2, 3, 0x08, 0xE4);
  std::vector<std::uint8_t> pixels(24);
  // The largest value is 23 * 10 = 230, so no byte wraps and all 24 differ, which exposes swapped
  // pixels or channels.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 10);
  image.copyFrom(pixels.data());
  ASSERT_TRUE(image.writeImageFile((mFolder + "/image.png").c_str()));
  unsigned int width = 0, height = 0;
  const std::vector<std::uint8_t> written = readBack(width, height);
  ASSERT_EQ(width, 4u);
  ASSERT_EQ(height, 2u);
  for (std::size_t p = 0; p < 8; ++p) {
    // The source advances 3 bytes per pixel and the file 4, so pixel 2 is compared from byte 6
    // against byte 8.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(written[p * 4 + c], pixels[p * 3 + c]) << "pixel " << p;
    EXPECT_EQ(written[p * 4 + 3], 255);
  }
}

TEST_F(ImageFile, SwizzledAndLuminanceImages) {
  ImageBuffer image;
  // The swizzle is applied to the written bytes as well: 200, 100, 50, 25 comes out as 50, 100,
  // 200, 25.
  image.resize(1, 1, 4, 0x00, 0xC6);
  const std::uint8_t pixel[] = {200, 100, 50, 25};
  image.copyFrom(pixel);
  ASSERT_TRUE(image.writeImageFile((mFolder + "/image.png").c_str()));
  unsigned int width = 0, height = 0;
  std::vector<std::uint8_t> written = readBack(width, height);
  EXPECT_EQ(written, (std::vector<std::uint8_t>{50, 100, 200, 25}));

  // The same buffer and path are used again, so this also checks that a smaller image replaces the
  // earlier pixels and file.
  image.resize(1, 1, 1, 0x0C, 0xE4);
  const std::uint8_t grey = 77;
  image.copyFrom(&grey);
  ASSERT_TRUE(image.writeImageFile((mFolder + "/image.png").c_str()));
  written = readBack(width, height);
  EXPECT_EQ(written, (std::vector<std::uint8_t>{77, 77, 77, 255}));
}

// Without a viewport texture to save, a high-depth image is written from its own values as floats: values
// above 1 stay, rows come top first.
TEST_F(ImageFile, HighDepthImagesAreWrittenAsFloats) {
  ImageBuffer image;
  image.resize(1, 2, 4, 0x40, 0xE4);
  // 100000 is above 65504, the largest 16-bit float, so it survives only if the file really holds
  // 32-bit floats.
  const float pixels[] = {0.25f, 0.5f, 2.0f, 1.0f, 100000.0f, 0.0f, 0.125f, 0.5f};
  image.copyFrom(pixels);
  // TearDown knows only image.png, so this test must unlink its own file or the folder would stay
  // behind.
  const std::string path = mFolder + "/image.exr";
  ASSERT_TRUE(image.writeImageFile(path.c_str()));
  auto input = OIIO::ImageInput::open(path);
  ASSERT_TRUE(input);
  const OIIO::ImageSpec& spec = input->spec();
  ASSERT_EQ(spec.width, 1);
  ASSERT_EQ(spec.height, 2);
  ASSERT_EQ(spec.nchannels, 4);
  EXPECT_EQ(spec.format, OIIO::TypeDesc::FLOAT);
  float written[8] = {};
  // The four numbers are subimage 0, mip level 0 and the channel range from 0 up to but not
  // including 4.
  ASSERT_TRUE(input->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, written));
  input->close();
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(written[i], pixels[i]) << i;
  ::unlink(path.c_str());
}

}  // namespace
