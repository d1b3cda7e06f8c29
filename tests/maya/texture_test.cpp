// Viewport textures: acquisition, mipmaps, sharing, updates, raster formats, saving, procedural baking.
#include "imagefiles.h"
#include "scratch.h"
#include "viewportfixture.h"

#include <maya/MImage.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace MHWRender;

// Exercises the texture manager directly: textures are acquired from pixel data or a plug, read
// back level by level, and compared with bytes or averages worked out in the test. Most tests
// build a description here, acquire, look at the result through level() and release, and several
// compare liveTextures() before and after to see that no reference is left. A mipmap count of 0 in
// the description asks for the full chain down to 1 x 1. Rows are stored top first, which the
// saving and baking tests rely on.
MTextureDescription describe(unsigned int width, unsigned int height, MRasterFormat format, unsigned int mipmaps = 1) {
  MTextureDescription d;
  d.setToDefault2DTexture();
  d.fWidth = width;
  d.fHeight = height;
  d.fFormat = format;
  d.fMipmaps = mipmaps;
  return d;
}

// Copies one level out and frees the raw memory, which belongs to the caller after rawData. An
// empty result means the texture has no such level.
std::vector<unsigned char> level(MTexture* texture, unsigned int mip, int& rowPitch) {
  int slicePitch = 0;
  void* raw = texture->rawData(rowPitch, slicePitch, mip);
  if (!raw) return {};
  // The slice pitch is the byte size of the whole level, so any row padding would be copied too.
  std::vector<unsigned char> bytes(static_cast<unsigned char*>(raw), static_cast<unsigned char*>(raw) + slicePitch);
  MTexture::freeRawData(raw);
  return bytes;
}

class Textures : public ViewportTest {};

TEST_F(Textures, AcquireGeneratesMipmapsAndSharesByName) {
  // 4 x 2 RGBA8: left half black, right half white.
  std::vector<unsigned char> pixels(4 * 2 * 4, 255);
  // Only three bytes are cleared per texel, which leaves alpha at 255. For row 1, x 1 the offset
  // is (1 * 4 + 1) * 4 = 20.
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 2; ++x) std::memset(&pixels[(row * 4 + x) * 4], 0, 3);
  size_t before = liveTextures();
  MTexture* texture = textures().acquireTexture("mipTest", describe(4, 2, kR8G8B8A8_UNORM, 0), pixels.data(), true);
  ASSERT_NE(texture, nullptr);
  MTextureDescription d;
  texture->textureDescription(d);
  EXPECT_EQ(d.fMipmaps, 3u) << "4 x 2, 2 x 1, 1 x 1";
  // A row is 4 texels of 4 bytes, and the slice is 2 such rows.
  EXPECT_EQ(d.fBytesPerRow, 16u);
  EXPECT_EQ(d.fBytesPerSlice, 32u);
  EXPECT_EQ(texture->name(), MString("mipTest"));
  int pitch = 0;
  EXPECT_EQ(level(texture, 0, pitch), pixels);
  EXPECT_EQ(pitch, 16);
  std::vector<unsigned char> half = level(texture, 1, pitch);
  // Level 1 is 2 x 1 texels of 4 bytes, so byte 4 is the red of the right texel, averaged from
  // white only.
  ASSERT_EQ(half.size(), 8u);
  EXPECT_EQ(half[0], 0);
  EXPECT_EQ(half[4], 255);
  std::vector<unsigned char> last = level(texture, 2, pitch);
  ASSERT_EQ(last.size(), 4u);
  // The average of 0 and 255 is 127.5, which rounds up.
  EXPECT_EQ(last[0], 128) << "the last level averages everything";
  EXPECT_TRUE(level(texture, 3, pitch).empty());

  // The size and format asked for differ, but the name decides. The call still adds a reference,
  // so it needs its own release.
  MTexture* again = textures().acquireTexture("mipTest", describe(8, 8, kR32G32B32A32_FLOAT), nullptr);
  EXPECT_EQ(again, texture) << "a name in use gives the same texture";
  MTexture* unnamed = textures().acquireTexture("", describe(4, 2, kR8G8B8A8_UNORM), pixels.data());
  EXPECT_NE(unnamed, texture);
  textures().releaseTexture(texture);
  // What is still alive is the named texture, held through again, and the unnamed one.
  EXPECT_EQ(liveTextures(), before + 2) << "one reference is left";
  textures().releaseTexture(again);
  textures().releaseTexture(unnamed);
  EXPECT_EQ(liveTextures(), before);
  mimpl::Session::get().log.clear();
  // The texture is gone by now, so the manager has to recognise the pointer as unknown and warn.
  textures().releaseTexture(texture);
  EXPECT_NE(warnings().find("not held by the texture manager"), std::string::npos) << "a second release is refused";
}

TEST_F(Textures, UpdateReplacesPixelsFromDataOrAnImage) {
  MTexture* texture = textures().acquireTexture("", describe(2, 2, kR8G8B8A8_UNORM, 2), nullptr, false);
  ASSERT_NE(texture, nullptr);
  int pitch = 0;
  // All 16 bytes are zero, alpha included.
  EXPECT_EQ(level(texture, 0, pitch), std::vector<unsigned char>(16, 0)) << "no data gives a black texture";

  // Rows with padding: a pitch of 12 bytes for 8 bytes of pixels.
  std::vector<unsigned char> padded = {10, 10, 10, 255, 20, 20, 20, 255, 0, 0, 0, 0,
                                       30, 30, 30, 255, 40, 40, 40, 255, 9, 9, 9, 9};
  ASSERT_TRUE(texture->update(padded.data(), true, 12));
  std::vector<unsigned char> tight = level(texture, 0, pitch);
  // Read back, the padding is gone: the second row starts at byte 8, where the source had it at
  // byte 12.
  EXPECT_EQ(tight[4], 20);
  EXPECT_EQ(tight[8], 30);
  // The new pixels reach level 1 as well: (10 + 20 + 30 + 40) / 4 = 25.
  EXPECT_EQ(level(texture, 1, pitch)[0], 25);
  // A row needs 2 * 4 = 8 bytes, so a pitch of 4 would make rows overlap.
  EXPECT_FALSE(texture->update(padded.data(), true, 4)) << "a pitch shorter than a row";
  EXPECT_FALSE(texture->update(nullptr, true));

  MImage image;
  ASSERT_TRUE(image.create(2, 2));
  image.pixels()[0] = 200;  // bottom-left in the image, so the texture's second row
  ASSERT_TRUE(texture->update(image, false));
  // Byte 8 starts the second row, so the image has been turned from bottom-up to top-down.
  EXPECT_EQ(level(texture, 0, pitch)[8], 200);
  EXPECT_EQ(level(texture, 0, pitch)[0], 0);
  MImage wrongSize;
  wrongSize.create(3, 2);
  EXPECT_FALSE(texture->update(wrongSize, false));
  textures().releaseTexture(texture);
}

// Every level is the 2 x 2 box average of the level above as that level stores it, an odd edge or a level
// one texel across repeating its last row or column, at any size and after updates.
TEST_F(Textures, MipmapsAverageTheLevelAboveAtEverySize) {
  // The sizes cover odd sides, sides of one texel and an even square whose half is odd. The byte
  // format is added because its rounding carries from level to level.
  struct Case {
    unsigned int width, height;
    MRasterFormat format;
  } cases[] = {{5, 3, kR32G32B32A32_FLOAT}, {3, 5, kR32G32B32A32_FLOAT}, {1, 4, kR32G32B32A32_FLOAT},
               {7, 1, kR32G32B32A32_FLOAT}, {6, 6, kR32G32B32A32_FLOAT}, {5, 3, kR8G8B8A8_UNORM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", format " + std::to_string(c.format));
    const bool bytes = c.format == kR8G8B8A8_UNORM;
    MTexture* texture = textures().acquireTexture("", describe(c.width, c.height, c.format, 0), nullptr, true);
    ASSERT_NE(texture, nullptr);
    // The second round uses other values, so levels left over from the first would not match.
    for (int update = 0; update < 2; ++update) {
      // Values in [0, 1] that differ per texel, channel and update.
      std::vector<float> rgba(static_cast<size_t>(c.width) * c.height * 4);
      // Since 7 and 11 share no factor, any eleven values in a row take each of 0, 0.1 and so on
      // up to 1 once. For i = 1 the first round gives 0.7 and the second (7 + 3) % 11 = 10, so 1.
      for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<float>((i * 7 + update * 3) % 11) / 10.0f;
      std::vector<unsigned char> texels(rgba.size());
      for (size_t i = 0; i < rgba.size(); ++i) texels[i] = static_cast<unsigned char>(std::lround(rgba[i] * 255.0f));
      const void* data = bytes ? static_cast<const void*>(texels.data()) : rgba.data();
      ASSERT_TRUE(texture->update(data, true));
      MTextureDescription d;
      texture->textureDescription(d);
      std::vector<float> above = rgba;
      unsigned int aw = c.width, ah = c.height;
      // A byte texture averages what it stores, not what was meant: 0.5 is kept as 128 and counts
      // as 128 / 255, about 0.502.
      if (bytes)
        for (size_t i = 0; i < above.size(); ++i) above[i] = texels[i] / 255.0f;
      for (unsigned int mip = 1; mip < d.fMipmaps; ++mip) {
        // Sides are halved and rounded down but never go below 1, so a width of 5 runs 5, 2, 1.
        const unsigned int w = std::max(1u, aw / 2), h = std::max(1u, ah / 2);
        int pitch = 0;
        const std::vector<unsigned char> stored = level(texture, mip, pitch);
        ASSERT_EQ(stored.size(), static_cast<size_t>(w) * h * (bytes ? 4 : 16)) << "level " << mip;
        std::vector<float> values(static_cast<size_t>(w) * h * 4);
        if (!bytes) std::memcpy(values.data(), stored.data(), stored.size());
        for (unsigned int y = 0; y < h; ++y)
          for (unsigned int x = 0; x < w; ++x)
            for (unsigned int k = 0; k < 4; ++k) {
              // The clamp matters when a side is already one texel: column 1 becomes column 0 and
              // is counted twice. With a width of 5 the two new texels read columns 0 to 3.
              auto at = [&](unsigned int column, unsigned int row) {
                return above[(static_cast<size_t>(std::min(row, ah - 1)) * aw + std::min(column, aw - 1)) * 4 + k];
              };
              const float expected = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                      at(2 * x + 1, 2 * y + 1)) / 4.0f;
              const size_t i = (static_cast<size_t>(y) * w + x) * 4 + k;
              if (bytes) {
                EXPECT_EQ(stored[i], std::lround(expected * 255.0f)) << "level " << mip << " at " << x << ", " << y;
                // The stored value replaces the exact average, so the next level is expected to
                // build on the rounded one.
                values[i] = stored[i] / 255.0f;
              } else {
                EXPECT_FLOAT_EQ(values[i], expected) << "level " << mip << " at " << x << ", " << y;
              }
            }
        above = values;
        aw = w;
        ah = h;
      }
      // Reaching 1 x 1 shows that fMipmaps counted the whole chain; a shorter chain would pass the
      // loop unnoticed.
      EXPECT_EQ(aw, 1u);
      EXPECT_EQ(ah, 1u);
    }
    textures().releaseTexture(texture);
  }
}

TEST_F(Textures, RasterFormatsStoreAndSaveTheirTexels) {
  std::string folder = scratchFolder();
  // Low byte first, as a little-endian machine keeps it: 0x3C00 becomes 0x00, 0x3C.
  auto u16 = [](uint16_t v) { return std::vector<unsigned char>{static_cast<unsigned char>(v & 255), static_cast<unsigned char>(v >> 8)}; };
  auto f32 = [](float v) {
    std::vector<unsigned char> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
  };
  auto cat = [](std::initializer_list<std::vector<unsigned char>> parts) {
    std::vector<unsigned char> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Each case gives the texel's bytes in the format's own layout and the colour a saved file
  // should show. Luminance fills all three channels with alpha 1, and integer formats count their
  // largest value as 1. 51 / 255 is 0.2, the half floats 0x3C00 and 0x3800 are 1 and 0.5, and in
  // the B8G8R8A8 case the leading 255 is blue.
  struct Case {
    MRasterFormat format;
    int number;
    std::vector<unsigned char> texel;
    std::vector<float> rgba;
  } cases[] = {
      {kL8, 28, {51}, {0.2f, 0.2f, 0.2f, 1}},
      {kL16, 34, u16(65535), {1, 1, 1, 1}},
      {kR8G8B8A8_UNORM, 49, {255, 0, 51, 102}, {1, 0, 0.2f, 0.4f}},
      {kR8G8B8A8_UINT, 51, {0, 255, 0, 255}, {0, 1, 0, 1}},
      {kR16G16B16A16_FLOAT, 62, cat({u16(0x3C00), u16(0x3800), u16(0), u16(0x3C00)}), {1, 0.5f, 0, 1}},
      {kR16G16B16A16_UINT, 65, cat({u16(0), u16(65535), u16(0), u16(65535)}), {0, 1, 0, 1}},
      {kR32G32B32_FLOAT, 67, cat({f32(0.25f), f32(2.0f), f32(0.5f)}), {0.25f, 2.0f, 0.5f, 1}},
      {kR32G32B32A32_FLOAT, 70, cat({f32(0.1f), f32(0.2f), f32(0.3f), f32(0.4f)}), {0.1f, 0.2f, 0.3f, 0.4f}},
      {kB8G8R8A8, 55, {255, 0, 0, 255}, {0, 0, 1, 1}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(static_cast<int>(c.format), c.number) << "the application's numbering";
    MTexture* texture = textures().acquireTexture("", describe(1, 1, c.format), c.texel.data(), false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->bytesPerPixel(), c.texel.size());
    int pitch = 0;
    EXPECT_EQ(level(texture, 0, pitch), c.texel);
    // EXR holds floats, so the value 2.0 in one of the cases can be saved without being cut to 1.
    std::string path = folder + "/format" + std::to_string(c.number) + ".exr";
    ASSERT_TRUE(textures().saveTexture(texture, path.c_str()));
    int w = 0, h = 0;
    std::vector<float> saved = readTestImage(path, w, h);
    ASSERT_EQ(saved.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(saved[k], c.rgba[k], 0.002f) << "channel " << k;
    textures().releaseTexture(texture);
  }
}

TEST_F(Textures, SavedFilesKeepTheTopRowFirstInEveryFormat) {
  std::string folder = scratchFolder();
  float pixels[2 * 2 * 4] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};  // red row over blue row
  MTexture* texture = textures().acquireTexture("", describe(2, 2, kR32G32B32A32_FLOAT), pixels);
  ASSERT_NE(texture, nullptr);
  for (const char* ext : {"exr", "png", "tif"}) {
    std::string path = folder + "/saved." + ext;
    ASSERT_TRUE(textures().saveTexture(texture, path.c_str())) << ext;
    int w = 0, h = 0;
    std::vector<float> back = readTestImage(path, w, h);
    ASSERT_EQ(back.size(), 16u) << ext;
    EXPECT_NEAR(back[0], 1.0f, 0.003f) << ext;
    // Two texels of four floats make a row, so index 8 + 2 is the blue of the second row's first
    // texel.
    EXPECT_NEAR(back[8 + 2], 1.0f, 0.003f) << ext;
  }
  MStatus status = textures().saveTexture(texture, (folder + "/no-folder/x.png").c_str());
  EXPECT_EQ(status, MStatus::kFailure);
  // Without an extension there is nothing to choose a file format by.
  EXPECT_FALSE(textures().saveTexture(texture, (folder + "/noextension").c_str()));
  textures().releaseTexture(texture);
  // The pointer leads to plain floats, so the manager must turn it down without reading through
  // it. The status differs from the one for a path that cannot be written.
  MTexture* bogus = reinterpret_cast<MTexture*>(pixels);
  EXPECT_EQ(textures().saveTexture(bogus, (folder + "/x.png").c_str()), MStatus::kInvalidParameter);
  EXPECT_EQ(textures().saveTexture(nullptr, (folder + "/x.png").c_str()), MStatus::kInvalidParameter);
}

TEST_F(Textures, UnsupportedDescriptionsAreRefusedWithAMessage) {
  // Pixel data is passed with each description, so a refusal cannot be blamed on a null pointer.
  std::vector<unsigned char> data(64 * 64 * 16, 0);
  MTextureDescription cube = describe(4, 4, kR8G8B8A8_UNORM);
  cube.fTextureType = kCubeMap;
  MTextureDescription shortRows = describe(4, 4, kR8G8B8A8_UNORM);
  shortRows.fBytesPerRow = 8;
  // These are a zero width, a compressed format, a depth format, a width of 20000, a cube map, and
  // rows of 8 bytes where 4 texels need 16.
  const MTextureDescription bad[] = {describe(0, 4, kR8G8B8A8_UNORM), describe(4, 4, kDXT1_UNORM),
                                     describe(4, 4, kD24S8), describe(20000, 4, kL8), cube, shortRows};
  size_t before = liveTextures();
  for (auto& d : bad) {
    mimpl::Session::get().log.clear();
    EXPECT_EQ(textures().acquireTexture("", d, data.data()), nullptr);
    EXPECT_NE(errors().find("The texture cannot be created"), std::string::npos);
  }
  EXPECT_EQ(liveTextures(), before);
}

TEST_F(Textures, APlugIsBakedOverTheUvSquareOnTheCpu) {
  // A file node on a 2 x 2 image: the baked texture shows its rows top first.
  std::string folder = scratchFolder();
  // The top row is red and green, the bottom row blue and white with alpha 0.5.
  ASSERT_TRUE(writeTestImage(folder + "/q.png", 2, 2, 4, {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0.5f}));
  ASSERT_TRUE(run("createNode file -n tex; setAttr -type \"string\" tex.fileTextureName \"" + folder + "/q.png\";"));
  MSelectionList list;
  list.add("tex.outColor");
  MPlug plug;
  list.getPlug(0, plug);
  MTexture* texture = textures().acquireTexture("", plug, 4, 4, false);
  ASSERT_NE(texture, nullptr);
  MTextureDescription d;
  texture->textureDescription(d);
  EXPECT_EQ(d.fFormat, kR32G32B32A32_FLOAT);
  EXPECT_EQ(d.fMipmaps, 1u);
  int pitch = 0, slice = 0;
  auto* texels = static_cast<float*>(texture->rawData(pitch, slice));
  ASSERT_NE(texels, nullptr);
  // Four texels of four floats, 16 bytes each, make 64 bytes per row.
  EXPECT_EQ(pitch, 64);
  const float topLeft[4] = {1, 0, 0, 1}, bottomRight[4] = {1, 1, 1, 0.5f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(texels[k], topLeft[k]);
    // Texel (3, 3) starts at float 60. Its alpha of 0.5 comes along although the plug named is the
    // colour.
    EXPECT_NEAR(texels[(3 * 4 + 3) * 4 + k], bottomRight[k], 0.003f);
  }
  MTexture::freeRawData(texels);
  textures().releaseTexture(texture);

  // The node's own uv input is untouched by the baking.
  ASSERT_TRUE(run("setAttr tex.uvCoord 0.75 0.75;"));
  list.clear();
  list.add("tex.outAlpha");
  list.getPlug(0, plug);
  texture = textures().acquireTexture("", plug, 2, 2, false);
  ASSERT_NE(texture, nullptr);
  textures().releaseTexture(texture);
  double u = 0;
  MGlobal::executeCommand("getAttr tex.uCoord", u);
  EXPECT_DOUBLE_EQ(u, 0.75);
  // At uv (0.75, 0.75) the node reads the upper right texel, which is green, so its outputs follow
  // its own uv again after the baking.
  EXPECT_EQ(printed("print `getAttr tex.outColorG`;"), "1");

  // A null plug or a side of zero gives no texture instead of an empty one.
  EXPECT_EQ(textures().acquireTexture("", MPlug(), 4, 4), nullptr);
  EXPECT_EQ(textures().acquireTexture("", plug, 0, 4), nullptr);
}

}  // namespace
