// The operations: every op of the table renders finite results, generators tile without seams, normal
// maps follow the requested convention.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "enginetestsupport.h"
#include "kernels/noise.h"
#include "operation.h"

namespace enginetest {
namespace {

std::vector<float> floats(const std::vector<uint8_t>& bytes) {
  std::vector<float> f(bytes.size() / 4);
  std::memcpy(f.data(), bytes.data(), f.size() * 4);
  return f;
}

TEST(EngineOps, EveryOpHasAnImplementationAndRendersFiniteResults) {
  const auto& table = mvn::asm_::opTable();
  Session session;
  int a;
  for (uint32_t op = 0; op < table.size(); ++op) {
    const auto& spec = table[op];
    EXPECT_NE(nullptr, mvn::engine::findOpBuilder(op)) << spec.name;
    BinaryBuilder b;
    uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 5, 5));
    uint32_t picture = b.input(11, "picture", Value::image());
    uint32_t source = b.node("fractal");
    std::map<std::string, uint32_t> images, bindings;
    for (const auto& in : spec.imageInputs) images[in.name] = source;
    for (const auto& param : spec.params)
      if (param.type == IOType::Image) bindings[param.name] = picture;
    uint32_t node = b.node(spec.name, {}, bindings, images);
    if (spec.result == mvn::asm_::ResultKind::Value) b.valueOutput(100, node, IOType::Float4);
    else b.imageOutput(100, node, 0x40, size);
    MorvaneHandle* handle = session.open(b.encode());
    session.render(handle, {0}, &a);
    std::vector<float> values(4);
    if (spec.result == mvn::asm_::ResultKind::Value) {
      ASSERT_EQ(0, morvaneHandleGetOutputs(handle, MORVANE_GET_VALUE, 0, 1, values.data())) << spec.name;
    } else {
      values = floats(session.takeTexture(handle, 0));
      ASSERT_EQ(32u * 32u * 4u, values.size()) << spec.name;
    }
    for (float v : values) ASSERT_TRUE(std::isfinite(v)) << spec.name;
    morvaneHandleRelease(handle);
  }
}

// Mean and largest steps between horizontally or vertically adjacent pixels, inside the image and
// across its wrap. A seam makes the steps across the wrap far larger than those inside.
struct Steps {
  double insideMean = 0, acrossMean = 0;
  float insideMax = 0, acrossMax = 0;
};
Steps stepsOf(const std::vector<float>& p, int w, int h) {
  Steps s;
  size_t inside = 0, across = 0;
  auto add = [&](float step, bool wraps) {
    if (wraps) {
      s.acrossMean += step, ++across, s.acrossMax = std::max(s.acrossMax, step);
    } else {
      s.insideMean += step, ++inside, s.insideMax = std::max(s.insideMax, step);
    }
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float here = p[y * w + x];
      add(std::fabs(p[y * w + (x + 1) % w] - here), x + 1 == w);
      add(std::fabs(p[((y + 1) % h) * w + x] - here), y + 1 == h);
    }
  s.insideMean /= inside;
  s.acrossMean /= across;
  return s;
}

TEST(EngineOps, GeneratorsTileWithoutSeams) {
  struct Case {
    const char* op;
    std::map<std::string, Value> params;
  };
  const Case cases[] = {
      {"perlin", {{"scale", Value::ints(IOType::Int, 3)}}},
      {"fractal", {{"scale", Value::ints(IOType::Int, 3)}, {"lacunarity", Value::floats(IOType::Float, 2.3f)}}},
      {"cellular", {{"scale", Value::ints(IOType::Int, 5)}}},
      {"cellular", {{"scale", Value::ints(IOType::Int, 5)}, {"mode", Value::ints(IOType::Int, 2)},
                    {"metric", Value::ints(IOType::Int, 1)}}},
      {"tiles", {{"count", Value::ints(IOType::Int2, 5, 3)}, {"jitter", Value::floats(IOType::Float, 0.5f)}}},
      {"shape", {{"tiling", Value::ints(IOType::Int, 3)}, {"kind", Value::ints(IOType::Int, 3)}}},
      {"gradient_radial", {{"center", Value::floats(IOType::Float2, 0.1f, 0.9f)}}},
      {"gradient_linear", {{"mirror", Value::ints(IOType::Int, 1)}, {"repeat", Value::ints(IOType::Int, 2)}}},
  };
  Session session;
  int a;
  for (const Case& c : cases) {
    BinaryBuilder b;
    uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 7, 7));
    uint32_t noise = b.node(c.op, c.params);
    // Warping by a tiling field and blurring keep tiling too.
    uint32_t warped = b.node("warp", {}, {}, {{"input", noise}, {"intensity", b.node("perlin")}});
    b.imageOutput(100, noise, 0x4C, size);
    b.imageOutput(101, b.node("blur", {}, {}, {{"input", warped}}), 0x4C, size);
    MorvaneHandle* handle = session.open(b.encode());
    session.render(handle, {0, 1}, &a);
    for (uint32_t output : {0u, 1u}) {
      const Steps s = stepsOf(floats(session.takeTexture(handle, output)), 128, 128);
      EXPECT_GT(s.insideMax, 0.f) << c.op << " is flat";
      EXPECT_LE(s.acrossMean, s.insideMean * 1.5 + 1e-6) << c.op << " output " << output;
      EXPECT_LE(s.acrossMax, s.insideMax * 1.5f + 1e-6f) << c.op << " output " << output;
    }
    morvaneHandleRelease(handle);
  }
}

TEST(EngineOps, NormalMapsFollowTheGreenConvention) {
  Session session;
  BinaryBuilder b;
  uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 4, 4));
  uint32_t format = b.input(11, "$normalformat", Value::ints(IOType::Int, 0));
  // Height rising down the rows in the upper half.
  uint32_t height = b.node("gradient_linear", {{"direction", Value::ints(IOType::Int, 1)},
                                               {"mirror", Value::ints(IOType::Int, 1)}});
  b.imageOutput(100, b.node("normal", {}, {{"format", format}}, {{"height", height}}), 0x40, size);
  MorvaneHandle* handle = session.open(b.encode());
  int a;
  session.render(handle, {0}, &a);
  auto opengl = floats(session.takeTexture(handle, 0));
  session.setInput(handle, format, IOType::Int, int32_t{1}, &a);
  session.render(handle, {0}, &a);
  auto directx = floats(session.takeTexture(handle, 0));
  const size_t pixel = (4 * 16 + 8) * 4;  // row 4, column 8
  EXPECT_GT(opengl[pixel + 1], 0.55f) << "OpenGL: green up, the surface faces up where height grows downwards";
  EXPECT_LT(directx[pixel + 1], 0.45f);
  EXPECT_NEAR(0.5f, opengl[pixel + 0], 1e-4f) << "no slope along x";
  EXPECT_FLOAT_EQ(opengl[pixel + 2], directx[pixel + 2]);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Every instruction set's kernels give the same noise up to the rounding of fused multiply-adds, which
// the wider ones use: within a few units of the last place.
TEST(EngineOps, NoiseKernelsAgreeAcrossInstructionSets) {
  using namespace mvn::engine::kernels;
  std::vector<const NoiseKernels*> sets = {&noiseKernelsSse2()};
  if (noiseKernelsAvx2()) sets.push_back(noiseKernelsAvx2());
  if (noiseKernelsAvx512()) sets.push_back(noiseKernelsAvx512());
  constexpr int Size = 200;  // not a multiple of any vector width
  FractalParams fractal;
  fractal.width = fractal.height = Size;
  fractal.octaveCount = 6;
  for (int o = 0; o < fractal.octaveCount; ++o) fractal.octaves[o] = {3 << o, 77u + o, 1.f / (1 << o)};
  fractal.scale = 0.4f;
  CellularParams cellular;
  cellular.width = cellular.height = Size;
  cellular.cells = 7;
  cellular.seed = 99;
  auto render = [&](const NoiseKernels& k, int which, CellularMode mode, CellularMetric metric) {
    std::vector<float> image(Size * Size);
    cellular.mode = mode;
    cellular.metric = metric;
    // In two bands, as the worker pool would split the rows.
    for (auto [y0, y1] : {std::pair{0, 77}, std::pair{77, Size}}) {
      if (which == 0) k.fractalRows(fractal, image.data(), y0, y1);
      else k.cellularRows(cellular, image.data(), y0, y1);
    }
    return image;
  };
  struct Case {
    int which;
    CellularMode mode;
    CellularMetric metric;
  };
  const Case cases[] = {{0, CellularMode::F1, CellularMetric::Euclidean},
                        {1, CellularMode::F1, CellularMetric::Euclidean},
                        {1, CellularMode::Borders, CellularMetric::Manhattan},
                        {1, CellularMode::CellValue, CellularMetric::Chebyshev}};
  for (const Case& c : cases) {
    const auto reference = render(*sets[0], c.which, c.mode, c.metric);
    for (const NoiseKernels* k : sets) {
      const auto image = render(*k, c.which, c.mode, c.metric);
      float largest = 0.f;
      for (size_t i = 0; i < image.size(); ++i) largest = std::max(largest, std::fabs(image[i] - reference[i]));
      EXPECT_LE(largest, 1e-6f) << k->instructionSet << " case " << c.which << "/" << static_cast<int>(c.mode);
    }
  }
}

}  // namespace
}  // namespace enginetest
