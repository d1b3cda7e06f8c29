// The OpenGL engine against the CPU engine: every output of every example, rendered by both, agrees
// within the tolerance of its format, and the integer lattice hashes agree bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "enginetestsupport.h"
#include "engineselection.h"
#include "examplebinary.h"
#include "pixelformat.h"

namespace enginetest {
namespace {

struct Rendered {
  bool image = false;
  MorvaneTexture record{};
  std::vector<uint8_t> bytes;  // every level of an image, or the 16 bytes of a value
};

// Every output of `binary` at most 2^sizeLog2 a side, rendered by one engine through its C interface.
std::vector<Rendered> renderWith(EngineKind kind, const std::string& binary, uint32_t sizeLog2) {
  const EngineFunctions& e = engineFunctions(kind);
  MorvaneContextData data{};
  MorvaneContext* context = nullptr;
  EXPECT_EQ(0, e.morvaneContextInitImpl(&context, &data, MORVANE_API_VERSION, MORVANE_PLATFORM_MEMORY));
  if (!context) return {};
  MorvaneHandle* handle = nullptr;
  EXPECT_EQ(0, e.morvaneHandleInit(&handle, context, binary.data(), binary.size(), nullptr));
  std::vector<Rendered> rendered;
  if (handle) {
    EXPECT_EQ(0, e.morvaneHandleSetMaxNodeSize(handle, sizeLog2, sizeLog2));
    MorvaneHandleDesc desc{};
    EXPECT_EQ(0, e.morvaneHandleGetDesc(handle, &desc));
    std::vector<uint32_t> outputs(desc.outputCount);
    for (uint32_t k = 0; k < desc.outputCount; ++k) outputs[k] = k;
    EXPECT_EQ(0, e.morvaneHandlePushOutputs(handle, 0, outputs.data(), desc.outputCount, nullptr));
    EXPECT_EQ(0, e.morvaneHandleStart(handle, 0));
    for (uint32_t k = 0; k < desc.outputCount; ++k) {
      MorvaneOutputDesc output{};
      EXPECT_EQ(0, e.morvaneHandleGetOutputDesc(handle, k, &output));
      Rendered r;
      r.image = output.type == static_cast<uint32_t>(IOType::Image);
      if (!r.image) {
        r.bytes.resize(16);
        EXPECT_EQ(0, e.morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, k, 1, r.bytes.data()));
      } else {
        TextureAgnostic texture{};
        EXPECT_EQ(0, e.morvaneHandleGetOutputs(handle, MORVANE_GET_TEXTURE, k, 1, &texture));
        r.record = texture.data.memory;
        size_t total = 0;
        for (int level = 0; level < r.record.mipCount; ++level) total += levelBytes(r.record, level);
        const auto* pixels = static_cast<const uint8_t*>(r.record.pixels);
        if (pixels) r.bytes.assign(pixels, pixels + total);
        EXPECT_EQ(0, e.morvaneContextTextureRelease(context, &texture));
      }
      rendered.push_back(std::move(r));
    }
    EXPECT_EQ(0, e.morvaneHandleRelease(handle));
  }
  EXPECT_EQ(0, e.morvaneContextRelease(context));
  return rendered;
}

// The stated tolerance: one step of an 8-bit component, 1/255 of the range of a 16-bit one, and
// 1e-3 relative (absolute below 1) for float and half-float components.
struct Difference {
  double worst = 0.0;  // in units of the tolerance: above 1 is out of it
  size_t beyond = 0;   // components out of the tolerance
};

Difference compare(uint32_t format, const std::vector<uint8_t>& cpu, const std::vector<uint8_t>& gpu) {
  Difference d;
  auto account = [&d](double excess) {
    d.worst = std::max(d.worst, excess);
    if (excess > 1.0) ++d.beyond;
  };
  auto relative = [](float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return 0.0;
    return std::fabs(static_cast<double>(a) - b) / (1e-3 * std::max(1.0, std::fabs(static_cast<double>(a))));
  };
  switch (format & 0x50) {
    case 0x00:
      for (size_t i = 0; i < cpu.size(); ++i) account(std::abs(cpu[i] - gpu[i]) / 1.0);
      break;
    case 0x10:
      for (size_t i = 0; i + 1 < cpu.size(); i += 2) {
        uint16_t a, b;
        std::memcpy(&a, &cpu[i], 2);
        std::memcpy(&b, &gpu[i], 2);
        account(std::abs(a - b) / 257.0);
      }
      break;
    case 0x40:
      for (size_t i = 0; i + 3 < cpu.size(); i += 4) {
        float a, b;
        std::memcpy(&a, &cpu[i], 4);
        std::memcpy(&b, &gpu[i], 4);
        account(relative(a, b));
      }
      break;
    default:
      for (size_t i = 0; i + 1 < cpu.size(); i += 2) {
        uint16_t a, b;
        std::memcpy(&a, &cpu[i], 2);
        std::memcpy(&b, &gpu[i], 2);
        account(relative(mvn::engine::halfToFloat(a), mvn::engine::halfToFloat(b)));
      }
  }
  return d;
}

// Each output agrees: images in size, format, levels and every component; values as floats.
void expectAgree(const std::vector<Rendered>& cpu, const std::vector<Rendered>& gpu,
                 const std::vector<std::string>& names) {
  ASSERT_EQ(cpu.size(), gpu.size());
  ASSERT_EQ(cpu.size(), names.size());
  for (size_t k = 0; k < cpu.size(); ++k) {
    const std::string& name = names[k];
    ASSERT_EQ(cpu[k].bytes.size(), gpu[k].bytes.size()) << name;
    if (!cpu[k].image) {
      EXPECT_LE(compare(0x40, cpu[k].bytes, gpu[k].bytes).worst, 1.0) << name;
      continue;
    }
    ASSERT_FALSE(cpu[k].bytes.empty()) << name;
    EXPECT_EQ(cpu[k].record.width, gpu[k].record.width) << name;
    EXPECT_EQ(cpu[k].record.height, gpu[k].record.height) << name;
    EXPECT_EQ(cpu[k].record.format, gpu[k].record.format) << name;
    EXPECT_EQ(cpu[k].record.mipCount, gpu[k].record.mipCount) << name;
    const Difference d = compare(cpu[k].record.format, cpu[k].bytes, gpu[k].bytes);
    EXPECT_EQ(0u, d.beyond) << name << ": " << d.beyond << " components beyond the tolerance, worst " << d.worst
                            << " times it";
  }
}

TEST(EngineComparison, EveryExampleMatchesTheCpuEngineWithinTheTolerance) {
  const auto archives = exampleArchives();
  if (archives.empty()) GTEST_SKIP() << "no example archives in build/examples (target \"examples\")";
  for (const std::string& archive : archives) {
    ExampleBinary example;
    std::string error;
    ASSERT_TRUE(linkExample(archive, example, error)) << archive << ": " << error;
    SCOPED_TRACE(archive);
    expectAgree(renderWith(EngineKind::Cpu, example.binary, 9), renderWith(EngineKind::Gpu, example.binary, 9),
                example.outputNames);
  }
}

// Every uncompressed format with its full mipmap chain (of a size that is no power of two, so that
// levels clamp their last row and column), flipped and channel-remapped outputs, and a value output.
TEST(EngineComparison, EveryFormatFlipAndRemappingMatch) {
  BinaryBuilder b;
  const uint32_t noise = b.node("fractal", {{"octaves", Value::ints(IOType::Int, 5)}});
  const uint32_t colour = b.node("gradient_map", {{"color0", Value::floats(IOType::Float4, 0.2f, 0.1f, 0.6f, 0.5f)}},
                                 {}, {{"input", noise}});
  std::vector<std::string> names;
  for (uint32_t format : {0x00u, 0x04u, 0x08u, 0x0Cu, 0x10u, 0x1Cu, 0x40u, 0x48u, 0x4Cu, 0x50u, 0x5Cu})
    for (uint32_t node : {noise, colour}) {
      auto& out = b.output(b.imageOutput(static_cast<uint32_t>(100 + names.size()), node, format,
                                         BinaryBuilder::NoInput, 0));
      out.widthOverride = 48;
      out.heightOverride = 40;
      names.push_back("format " + std::to_string(format) + (node == noise ? " grey" : " colour"));
    }
  const uint32_t plain = 1;  // the colour one in 8-bit RGBA
  b.output(b.imageOutput(200, colour, 0x40)).flip = 3;
  names.push_back("flipped");
  auto& mapped = b.output(b.imageOutput(201, colour, 0x50));
  mapped.remapped = true;
  mapped.channels[0] = {plain, 2, 0.f, 1.f};
  mapped.channels[1] = {0, 0, 1.f, 0.f};
  mapped.channels[2] = {mvn::asm_::ChannelSource::None, 0, 0.f, 1.f};
  mapped.channels[3] = {plain, 3, 0.25f, 0.75f};
  names.push_back("remapped");
  b.valueOutput(300, b.node("average", {}, {}, {{"input", colour}}), IOType::Float4);
  names.push_back("average");
  const std::string binary = b.encode();
  expectAgree(renderWith(EngineKind::Cpu, binary, 13), renderWith(EngineKind::Gpu, binary, 13), names);
}

// Random values per tile and per cell come from the lattice hash alone: the float outputs are equal.
TEST(EngineComparison, LatticeHashesMatchBitForBit) {
  BinaryBuilder b;
  const uint32_t seed = b.input(1, "seed", Value::ints(IOType::Int, 77));
  b.imageOutput(10, b.node("tiles", {{"mode", Value::ints(IOType::Int, 1)}, {"count", Value::ints(IOType::Int2, 13, 7)}},
                           {{"seed", seed}}),
                0x4C);
  b.imageOutput(11, b.node("cellular", {{"mode", Value::ints(IOType::Int, 3)}, {"scale", Value::ints(IOType::Int, 9)}},
                           {{"seed", seed}}),
                0x4C);
  const std::string binary = b.encode();
  const auto cpu = renderWith(EngineKind::Cpu, binary, 13);
  const auto gpu = renderWith(EngineKind::Gpu, binary, 13);
  ASSERT_EQ(2u, cpu.size());
  ASSERT_EQ(2u, gpu.size());
  for (size_t k = 0; k < 2; ++k) {
    ASSERT_FALSE(cpu[k].bytes.empty());
    EXPECT_EQ(cpu[k].bytes, gpu[k].bytes) << "output " << k;
  }
}

}  // namespace
}  // namespace enginetest
