// The viewport side of an output node's image, against the stand-in's viewport: the float texture made
// from each pixel format and swizzle, its mipmap levels, saving it, and the override binding a texture
// and an anisotropic sampler to its resolved parameters.
#include "shading/imagebuffer.h"
#include "shading/outputshader.h"

#include "render/shaderdata.h"
#include "render/viewport.h"

#include <maya/MImage.h>
#include <maya/MShaderManager.h>
#include <maya/MStateManager.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Qor::Maya::Shading::ImageBuffer;
using Qor::Maya::Shading::OutputShader;

// Runs Maya's viewport half of an output node without Maya: each fixture test starts a fresh
// viewport in SetUp and stops it in TearDown. Pixel data enters an ImageBuffer through resize,
// then copyFrom, is converted to float RGBA, and goes into a texture that is read back level by
// level and compared with hand-worked values. The tests at the end drive the shading node override
// with hand-built shader instances in place of a fragment graph. Textures, shader instances and
// the override belong to one viewport and have to be released before it stops.
class ViewportTexture : public ::testing::Test {
protected:
  void SetUp() override { mimpl::render::startViewport(); }
  void TearDown() override { mimpl::render::stopViewport(); }
  static MHWRender::MTextureManager& textures() { return *MHWRender::MRenderer::theRenderer()->getTextureManager(); }
};

// Releases a texture of the texture manager when it leaves scope.
struct HeldTexture {
  // Owned by this holder and may be null. Being a local of the test body, the holder dies before
  // TearDown stops the viewport, so the texture goes back to the manager that made it.
  MHWRender::MTexture* texture;
  ~HeldTexture() {
    if (texture != nullptr && MHWRender::MRenderer::theRenderer() != nullptr)
      MHWRender::MRenderer::theRenderer()->getTextureManager()->releaseTexture(texture);
  }
};

// Level `level` of a float RGBA texture; empty when the texture lacks it.
std::vector<float> level(const MHWRender::MTexture& texture, unsigned int level) {
  int rowPitch = 0, slicePitch = 0;
  // rawData hands out a block that the caller must give back with freeRawData, so the values are
  // copied into a vector first and the block is freed at once.
  void* data = texture.rawData(rowPitch, slicePitch, level);
  if (data == nullptr) return {};
  // The size comes from slicePitch, the bytes of the whole level, so the result has width * height
  // * 4 floats only while rows carry no padding; a 2 x 1 level gives 32 bytes, hence 8 floats. The
  // size checks in the callers rely on this.
  std::vector<float> values(static_cast<std::size_t>(slicePitch) / sizeof(float));
  std::memcpy(values.data(), data, values.size() * sizeof(float));
  MHWRender::MTexture::freeRawData(data);
  return values;
}

struct FormatCase {
  const char* what;
  unsigned int width, height, components;
  // The swizzle holds two bits per output channel, red in the lowest pair, naming the component to
  // read. 0xC6 is 11 00 01 10 in binary, so red reads 2, green 1, blue 0 and alpha 3. Zero is the
  // exception: read that way it would repeat component 0 everywhere, but the table expects the
  // channels unchanged.
  std::uint8_t format, swizzle;
  // Has to hold at least width * height * components values of the format's type, because copyFrom
  // receives only a pointer and no length.
  std::vector<std::uint8_t> bytes;
  std::vector<float> rgba;  // expected, rows from the top
};

// Stores wider values in the byte order of the machine, which is how the image reads them; {65535}
// as 16-bit values becomes two bytes of 255.
template <typename T> std::vector<std::uint8_t> bytesOf(std::initializer_list<T> values) {
  std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

const std::vector<FormatCase>& formatCases() {
  // Expected values are the stored integer over its type's maximum: 51 / 255 = 0.2, 102 / 255 =
  // 0.4 and 13107 / 65535 = 0.2. Floats pass through unscaled and unclamped, so 2.5 and -1
  // survive. One component is spread over red, green and blue, and images with fewer than four
  // components get alpha 1.
  static const std::vector<FormatCase> cases = {
      {"8-bit RGBA", 2, 1, 4, 0x00, 0xE4, {255, 0, 51, 102, 0, 255, 0, 255}, {1, 0, 0.2f, 0.4f, 0, 1, 0, 1}},
      {"8-bit RGB gets alpha 1, rows top first", 1, 2, 3, 0x08, 0xE4, {255, 0, 0, 0, 0, 51},
       {1, 0, 0, 1, 0, 0, 0.2f, 1}},
      {"8-bit luminance is grey", 1, 1, 1, 0x0C, 0xE4, {51}, {0.2f, 0.2f, 0.2f, 1}},
      {"8-bit RGBx reads four components", 1, 1, 4, 0x04, 0xE4, {0, 51, 102, 255}, {0, 0.2f, 0.4f, 1}},
      {"swizzle 0xC6 exchanges red and blue", 1, 1, 4, 0x00, 0xC6, {255, 0, 51, 102}, {0.2f, 0, 1, 0.4f}},
      {"swizzle 0 is the identity", 1, 1, 4, 0x00, 0x00, {255, 0, 51, 102}, {1, 0, 0.2f, 0.4f}},
      {"swizzle 0x1B reverses the channels", 1, 1, 4, 0x00, 0x1B, {255, 0, 51, 102}, {0.4f, 0.2f, 0, 1}},
      {"16-bit 65535 is 1", 1, 1, 1, 0x1C, 0xE4, bytesOf<std::uint16_t>({65535}), {1, 1, 1, 1}},
      {"16-bit RGB", 1, 1, 3, 0x18, 0xE4, bytesOf<std::uint16_t>({0, 13107, 65535}), {0, 0.2f, 1, 1}},
      {"32-bit float as stored", 1, 1, 4, 0x40, 0xE4, bytesOf<float>({2.5f, -1, 0.25f, 0.5f}), {2.5f, -1, 0.25f, 0.5f}},
      {"32-bit float luminance", 1, 1, 1, 0x4C, 0xE4, bytesOf<float>({0.75f}), {0.75f, 0.75f, 0.75f, 1}},
  };
  return cases;
}

ImageBuffer* filled(ImageBuffer& image, const FormatCase& c) {
  // The size and format must be set before copyFrom, which has no other way to know how many bytes
  // to read.
  image.resize(c.width, c.height, c.components, c.format, c.swizzle);
  image.copyFrom(c.bytes.data());
  // Returned as a pointer so that a caller can fill the image and make its texture in one
  // expression; the caller still owns the image.
  return &image;
}

void expectValues(const std::vector<float>& got, const std::vector<float>& expected, const char* what) {
  // Ends only this function on a mismatch, which keeps the loop below from reading past the
  // shorter vector; the calling test goes on with its next case.
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6f) << what << ", value " << i;
}

// Uses no fixture, so the conversion is shown to work with no viewport running.
TEST(ViewportTextureData, EachFormatAndSwizzleBecomesFloatRgba) {
  for (const FormatCase& c : formatCases()) {
    ImageBuffer image;
    filled(image, c);
    const float* data = image.toRgbaFloat();
    ASSERT_NE(data, nullptr) << c.what;
    // The pointer carries no length; the result has four floats per pixel whatever the source's
    // component count, so a 1 x 2 RGB image gives 8.
    expectValues(std::vector<float>(data, data + c.width * c.height * 4), c.rgba, c.what);
  }
}

TEST_F(ViewportTexture, TextureHoldsTheFloatImage) {
  for (const FormatCase& c : formatCases()) {
    ImageBuffer image;
    HeldTexture held{filled(image, c)->createViewportTexture(MString("t_") + c.what)};
    ASSERT_NE(held.texture, nullptr) << c.what;
    MHWRender::MTextureDescription description;
    held.texture->textureDescription(description);
    EXPECT_EQ(description.fFormat, 70) << c.what;
    EXPECT_EQ(description.fTextureType, MHWRender::kImage2D);
    EXPECT_EQ(description.fWidth, c.width);
    EXPECT_EQ(description.fHeight, c.height);
    // Compares against the same table as the plain conversion, so a failure here alone points at
    // the upload or the read-back, not at the pixel conversion.
    expectValues(level(*held.texture, 0), c.rgba, c.what);
  }
}

TEST_F(ViewportTexture, MipmapChainStopsAt128PixelsWide) {
  struct Case {
    unsigned int width, height, levels;
  };
  // The expected count is floor(log2(width)) - 6, but at least 1; height plays no part. 1023 gives
  // 9 - 6 = 3, 1024 gives 10 - 6 = 4, with widths 1024, 512, 256 and 128.
  const Case cases[] = {{1, 1, 1},    {64, 64, 1},   {127, 4, 1},     {128, 128, 1},  {255, 2, 1},
                        {256, 8, 2},  {512, 512, 3}, {1023, 16, 3},   {1024, 2, 4},   {2048, 4, 5}};
  for (const Case& c : cases) {
    ImageBuffer image;
    image.resize(c.width, c.height, 4, 0x00, 0xE4);
    // byteSize is known only after resize. A uniform grey stays the same under averaging, so every
    // level should hold 128 / 255 whatever its size.
    std::vector<std::uint8_t> pixels(image.byteSize(), 128);
    image.copyFrom(pixels.data());
    HeldTexture held{image.createViewportTexture("mipmaps")};
    ASSERT_NE(held.texture, nullptr) << c.width;
    MHWRender::MTextureDescription description;
    held.texture->textureDescription(description);
    EXPECT_EQ(description.fMipmaps, c.levels) << c.width << " x " << c.height;
    // The levels exist, generated from the image: the last one holds its grey.
    const std::vector<float> last = level(*held.texture, c.levels - 1);
    ASSERT_FALSE(last.empty()) << c.width;
    EXPECT_NEAR(last[0], 128.0f / 255.0f, 1e-5f) << c.width;
    // One level past the last must be missing, which shows that the reported count matches the
    // levels the texture really has.
    EXPECT_TRUE(level(*held.texture, c.levels).empty()) << c.width;
  }
}

// An image of the same size updates the texture in place, converted in memory that every image shares
// and keeps from one update to the next: level 0 holds the new float image and the mipmaps follow it; a texture of another size, no
// texture or no pixels leave everything as it was.
TEST_F(ViewportTexture, UpdateReplacesTheTextureInPlace) {
  ImageBuffer image;
  image.resize(256, 2, 4, 0x00, 0xC6);
  std::vector<std::uint8_t> pixels(image.byteSize(), 0);
  image.copyFrom(pixels.data());
  HeldTexture held{image.createViewportTexture("updated")};
  ASSERT_NE(held.texture, nullptr);
  // Kept only to compare addresses: the floats behind it are overwritten by the next conversion of
  // any image.
  const float* converted = image.toRgbaFloat();
  // The cast wraps at 256, so neighbouring bytes differ: index 19 gives 247 and index 20 gives 260
  // - 256 = 4. A shifted or stale texel would therefore show up.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 13);
  image.copyFrom(pixels.data());
  ASSERT_TRUE(image.updateViewportTexture(held.texture));
  EXPECT_EQ(image.toRgbaFloat(), converted) << "updates of one size convert into the same memory";
  const std::vector<float> top = level(*held.texture, 0);
  ASSERT_EQ(top.size(), 256u * 2 * 4);
  for (std::size_t p = 0; p < 256 * 2; ++p)
    for (unsigned int k = 0; k < 4; ++k)  // swizzle 0xC6 reads components 2, 1, 0, 3
      ASSERT_FLOAT_EQ(top[p * 4 + k], pixels[p * 4 + (k == 3 ? 3 : 2 - k)] / 255.0f) << "pixel " << p;
  const std::vector<float> half = level(*held.texture, 1);
  ASSERT_EQ(half.size(), 128u * 1 * 4);
  // Each texel of level 1 averages a 2 x 2 block of level 0. The first block's red values are at 0
  // and 4 in the top row and, 256 * 4 floats further on, at 1024 and 1028 in the second.
  EXPECT_FLOAT_EQ(half[0], (top[0] + top[4] + top[256 * 4] + top[256 * 4 + 4]) / 4.0f);

  ImageBuffer other;
  other.resize(128, 2, 4, 0x00, 0xE4);
  std::vector<std::uint8_t> white(other.byteSize(), 255);
  other.copyFrom(white.data());
  EXPECT_FALSE(other.updateViewportTexture(held.texture)) << "another size";
  EXPECT_EQ(other.toRgbaFloat(), converted) << "a smaller image converts into the same memory";
  EXPECT_FALSE(image.updateViewportTexture(nullptr));
  EXPECT_FALSE(ImageBuffer().updateViewportTexture(held.texture)) << "no pixels";
  // The conversion of the white image has overwritten the shared memory by now, so this also shows
  // that the texture keeps its own copy. The comparison can be exact because nothing may have
  // written to the texture since.
  EXPECT_EQ(level(*held.texture, 0), top);
}

TEST_F(ViewportTexture, SavedTextureIsTheImage) {
  // mkdtemp replaces the trailing X characters in place, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/morvane-viewporttexture-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/saved.exr";
  ImageBuffer image;
  image.resize(2, 1, 4, 0x40, 0xE4);
  // These values are exact in binary, and 2.0 would be lost if the image were clamped to 0..1 on
  // the way. With a single row, the order of rows in the file cannot affect the result.
  const float pixels[] = {0.5f, 0.25f, 2.0f, 1.0f, 0.0f, 1.0f, 0.125f, 0.75f};
  image.copyFrom(pixels);
  HeldTexture held{image.createViewportTexture("saved")};
  ASSERT_TRUE(Qor::Maya::Shading::saveViewportTexture(held.texture, path.c_str()));
  MImage saved;
  ASSERT_TRUE(saved.readFromFile(path.c_str(), MImage::kFloat));
  unsigned int width = 0, height = 0;
  saved.getSize(width, height);
  ASSERT_EQ(width, 2u);
  ASSERT_EQ(height, 1u);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(saved.floatPixels()[i], pixels[i], 1e-6f) << i;
  // The file has to go first, as rmdir removes only an empty folder.
  std::remove(path.c_str());
  ::rmdir(pattern);

  EXPECT_FALSE(Qor::Maya::Shading::saveViewportTexture(nullptr, path.c_str()));
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

TEST(ViewportTextureWithoutViewport, NothingIsMadeOrSaved) {
  // A precondition, not a result: it stops the test if an earlier one left its viewport running,
  // since the null results below are about having no renderer.
  ASSERT_EQ(MHWRender::MRenderer::theRenderer(), nullptr);
  ImageBuffer image;
  image.resize(2, 2, 4, 0x00, 0xE4);
  EXPECT_EQ(image.createViewportTexture("batch"), nullptr);
  EXPECT_FALSE(Qor::Maya::Shading::saveViewportTexture(nullptr, "/tmp/never-written.exr"));
}

// The override against shader instances with the parameters its fragment graph gives a node.
class OutputShaderOverride : public ViewportTexture {
protected:
  void TearDown() override {
    // The override and the shader instances go before the base class stops the viewport. Left to
    // the fixture's destructor, which runs after TearDown, they would be released with the
    // viewport already gone.
    override.reset();
    shaders.clear();
    ViewportTexture::TearDown();
  }
  // A shader instance whose parameters are "map" and "textureSampler" renamed with `suffix`.
  MHWRender::MShaderInstance& shader(const std::string& suffix) {
    // The order matters: parameter() is called with index 0 for the map and 1 for the sampler.
    auto data = std::make_unique<mimpl::render::ShaderData>();
    data->parameters.push_back({"map" + suffix, MHWRender::MShaderInstance::kTexture2, {}, nullptr, nullptr});
    data->parameters.push_back(
        {"textureSampler" + suffix, MHWRender::MShaderInstance::kSampler, {}, nullptr, nullptr});
    // Held through pointers so that the reference returned for one instance stays valid when a
    // later call makes the vector grow.
    shaders.push_back(std::make_unique<MHWRender::MShaderInstance>(std::move(data)));
    return *shaders.back();
  }
  // The override's custom mappings as the viewport resolves them for `suffix`; only the first `resolved`.
  MHWRender::MAttributeParameterMappingList mappings(const std::string& suffix, unsigned int resolved = 2) {
    MHWRender::MAttributeParameterMappingList list;
    override->getCustomMappings(list);
    // Resolving goes in list order, map first, so `resolved` = 1 gives "map_a" and leaves the
    // sampler mapping without a resolved name.
    for (unsigned int i = 0; i < resolved && i < list.length(); ++i)
      list.mapping(i)->setResolvedParameterName(list.getMapping(i)->parameterName() + suffix.c_str());
    return list;
  }
  static const mimpl::render::ShaderParameter& parameter(const MHWRender::MShaderInstance& shader, int index) {
    return shader.data().parameters[index];
  }

  std::vector<std::unique_ptr<MHWRender::MShaderInstance>> shaders;
  // Created with the fixture, before SetUp starts the viewport, so creating an override must work
  // with no renderer. The null object means there is no node behind it.
  std::unique_ptr<MHWRender::MPxShadingNodeOverride> override{OutputShader::creator(MObject())};
};

TEST_F(OutputShaderOverride, DescribesItsFragmentGraphAndMappings) {
  EXPECT_EQ(override->supportedDrawAPIs(), 7);
  EXPECT_EQ(override->fragmentName(), "morvaneOutputFragmentGraph");
  MHWRender::MAttributeParameterMappingList list;
  override->getCustomMappings(list);
  // Both the count and the order are relied on by mappings(), which resolves a prefix of this
  // list.
  ASSERT_EQ(list.length(), 2u);
  const char* const names[] = {"map", "textureSampler"};
  for (unsigned int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.getMapping(i)->parameterName(), names[i]);
    EXPECT_EQ(list.getMapping(i)->attributeName(), "");
    EXPECT_FALSE(list.getMapping(i)->allowConnection());
    EXPECT_TRUE(list.getMapping(i)->allowRename());
  }
}

TEST_F(OutputShaderOverride, BindsAnAnisotropicSamplerOnceBothParametersResolve) {
  override->fragmentName();
  MHWRender::MShaderInstance& first = shader("_a");
  override->updateShader(first, mappings("_a", 1));
  EXPECT_EQ(parameter(first, 1).sampler, nullptr) << "the sampler mapping is not resolved yet";

  // The earlier call with one resolved name must not have fixed the names, or this one could not
  // bind the sampler.
  override->updateShader(first, mappings("_a"));
  const MHWRender::MSamplerState* state = parameter(first, 1).sampler;
  ASSERT_NE(state, nullptr);
  MHWRender::MSamplerStateDesc description;
  state->desc(description);
  EXPECT_EQ(description.filter, MHWRender::MSamplerState::kAnisotropic);
  EXPECT_EQ(description.maxAnisotropy, 16);
  EXPECT_TRUE(description.addressU == MHWRender::MSamplerState::kTexWrap && description.mipLODBias == 0.0f)
      << "the other fields keep their defaults";
  // Without an output node behind it nothing is bound to the map.
  EXPECT_EQ(parameter(first, 0).texture, nullptr);

  // The names stay resolved until the next fragment request, which a new shader instance follows.
  MHWRender::MShaderInstance& second = shader("_b");
  // The override still looks for "textureSampler_a", which this instance lacks because its
  // parameter is "textureSampler_b", so nothing is bound until fragmentName makes it take the
  // names afresh.
  override->updateShader(second, mappings("_b"));
  EXPECT_EQ(parameter(second, 1).sampler, nullptr) << "still bound under the names of the first instance";
  override->fragmentName();
  override->updateShader(second, mappings("_b"));
  EXPECT_EQ(parameter(second, 1).sampler, state) << "the same state, held once per override";
}

}  // namespace
