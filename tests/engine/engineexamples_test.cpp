// Renders every output of every example material and writes them as PNG files to build/test-output/
// (the OpenGL engine's to build/test-output/opengl/) for a person to look at.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <cstring>
#include <filesystem>

#include "engineselection.h"
#include "enginetestsupport.h"
#include "examplebinary.h"

namespace enginetest {
namespace {

std::string fileNameOf(const std::string& archive, const std::string& output) {
  std::string name = std::filesystem::path(archive).stem().string() + "-" + output;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return name + ".png";
}

TEST(EngineExamples, EveryOutputOfEveryExampleRenders) {
  const auto archives = exampleArchives();
  if (archives.empty()) GTEST_SKIP() << "no example archives in build/examples (target \"examples\")";
  // The OpenGL engine's images beside the CPU engine's, in a folder of their own.
  const std::filesystem::path folder = std::filesystem::path(MORVANE_BUILD_DIR) / "test-output" /
                                       (testedEngine() == EngineKind::Gpu ? "opengl" : "");
  std::filesystem::create_directories(folder);
  for (const std::string& archive : archives) {
    ExampleBinary example;
    std::string error;
    ASSERT_TRUE(linkExample(archive, example, error)) << archive << ": " << error;
    Session session;
    MorvaneHandle* handle = session.open(example.binary, 8);
    ASSERT_NE(nullptr, handle) << archive;
    MorvaneHandleDesc desc{};
    ASSERT_EQ(0, morvaneHandleGetDesc(handle, &desc));
    std::vector<uint32_t> outputs;
    for (uint32_t k = 0; k < desc.outputCount; ++k) {
      MorvaneOutputDesc output{};
      ASSERT_EQ(0, morvaneHandleGetOutputDesc(handle, k, &output));
      if (output.type == static_cast<uint32_t>(IOType::Image)) outputs.push_back(k);
    }
    ASSERT_FALSE(outputs.empty()) << archive;
    ASSERT_EQ(0, morvaneHandleSetMaxNodeSize(handle, 9, 9));  // 512 pixels a side at most
    int a;
    session.render(handle, outputs, &a);
    for (uint32_t k : outputs) {
      MorvaneTexture record{};
      auto pixels = session.takeTexture(handle, k, &record);
      ASSERT_FALSE(pixels.empty()) << example.outputNames[k];
      const uint32_t format = record.format & 0x5C;
      // PNG takes 8 and 16-bit data; float outputs are written from a converted copy.
      const int channels = static_cast<int>(mvn::asm_::storedChannels(format));
      OIIO::TypeDesc type = (format & 0x50) == 0x00   ? OIIO::TypeDesc::UINT8
                            : (format & 0x50) == 0x10 ? OIIO::TypeDesc::UINT16
                            : (format & 0x50) == 0x40 ? OIIO::TypeDesc::FLOAT
                                                      : OIIO::TypeDesc::HALF;
      const std::string path = (folder / fileNameOf(archive, example.outputNames[k])).string();
      auto file = OIIO::ImageOutput::create(path);
      ASSERT_TRUE(file) << path;
      OIIO::ImageSpec spec(record.width, record.height, channels,
                           type == OIIO::TypeDesc::UINT16 ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::UINT8);
      ASSERT_TRUE(file->open(path, spec)) << path;
      EXPECT_TRUE(file->write_image(type, pixels.data())) << path;
      file->close();
      // A material output is never one flat colour.
      bool varies = false;
      const size_t stride = bytesPerPixel(record.format);
      for (size_t i = stride; i < static_cast<size_t>(record.width) * record.height * stride && !varies; i += stride)
        varies = std::memcmp(&pixels[0], &pixels[i], stride) != 0;
      EXPECT_TRUE(varies) << example.outputNames[k] << " is flat";
    }
  }
}

}  // namespace
}  // namespace enginetest
