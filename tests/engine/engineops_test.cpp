// The operations: every op of the table renders finite results, generators tile without seams, grey
// inputs give what their colour equivalents give, normal maps follow the requested convention; runs of
// bilinear lookups and pixel encoding agree with their one-at-a-time forms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "enginetestsupport.h"
#include "kernels/noise.h"
#include "operation.h"
#include "pixelformat.h"
#include "sampling.h"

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

// Operations that keep grey inputs grey store one plane for them: every pixel must be what the same
// operation gives for a four-channel copy of the input (merge fills red, green and blue from it).
TEST(EngineOps, GreyInputsGiveWhatTheirColourEquivalentsGive) {
  struct Case {
    const char* op;
    std::map<std::string, Value> params;
    std::vector<std::string> grey;            // image inputs fed the grey source (or its colour copy)
    std::vector<std::string> other;           // image inputs fed a second grey source as it is
    std::vector<std::string> colourful = {};  // image inputs fed a colour source
  };
  const Case cases[] = {
      {"blend",
       {{"mode", Value::ints(IOType::Int, 5)}, {"opacity", Value::floats(IOType::Float, 0.7f)}},
       {"foreground", "background"},
       {"mask"}},
      {"blend", {{"mode", Value::ints(IOType::Int, 9)}}, {"background"}, {"foreground"}},
      {"blend", {{"mode", Value::ints(IOType::Int, 3)}}, {"background"}, {}, {"foreground"}},
      {"hsl",
       {{"hue", Value::floats(IOType::Float, 0.3f)}, {"lightness", Value::floats(IOType::Float, 0.1f)}},
       {"input"},
       {}},
      {"transform",
       {{"rotation", Value::floats(IOType::Float, 0.13f)},
        {"scale", Value::floats(IOType::Float2, 1.7f, 0.6f)},
        {"tile", Value::ints(IOType::Int, 0)}},
       {"input"},
       {}},
      {"transform",
       {{"offset", Value::floats(IOType::Float2, -3.3f, 0.25f)},
        {"scale", Value::floats(IOType::Float2, 3.f, 2.f)}},
       {"input"},
       {}},
      {"transform", {{"scale", Value::floats(IOType::Float2, 3e9f, 1.f)}}, {"input"}, {}},
      {"warp", {{"amount", Value::floats(IOType::Float, 0.4f)}}, {"input"}, {"intensity"}},
  };
  Session session;
  int a;
  for (const Case& c : cases) {
    BinaryBuilder b;
    uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 9, 8));
    const uint32_t grey = b.node("fractal", {{"scale", Value::ints(IOType::Int, 5)}});
    const uint32_t second = b.node("cellular");
    const uint32_t colour = b.node("merge", {}, {}, {{"red", grey}, {"green", grey}, {"blue", grey}});
    const uint32_t tinted =
        b.node("gradient_map", {{"color1", Value::floats(IOType::Float4, 0.9f, 0.4f, 0.1f, 1.f)}}, {},
               {{"input", second}});
    std::map<std::string, uint32_t> fromGrey, fromColour;
    for (const auto& name : c.colourful) fromGrey[name] = fromColour[name] = tinted;
    for (const auto& name : c.grey) fromGrey[name] = grey, fromColour[name] = colour;
    for (const auto& name : c.other) fromGrey[name] = fromColour[name] = second;
    b.imageOutput(100, b.node(c.op, c.params, {}, fromGrey), 0x40, size);
    b.imageOutput(101, b.node(c.op, c.params, {}, fromColour), 0x40, size);
    MorvaneHandle* handle = session.open(b.encode());
    session.render(handle, {0, 1}, &a);
    const auto fromOnePlane = session.takeTexture(handle, 0);
    EXPECT_FALSE(fromOnePlane.empty()) << c.op;
    EXPECT_TRUE(fromOnePlane == session.takeTexture(handle, 1)) << c.op << " " << c.grey.front();
    morvaneHandleRelease(handle);
  }
}

// A run of bilinear lookups gives the taps of each lookup on its own: coordinates inside and outside the
// unit square, on texel centres and edges, beyond the direct wrap limit and not finite, wrapped and
// clamped, on grids of powers of two and not.
TEST(EngineOps, BilinearRunsGiveTheTapsOfSingleLookups) {
  using mvn::engine::BilinearGrid;
  using mvn::engine::BilinearRun;
  const float special[] = {0.f,    -0.f, 1.f,   0.5f / 16, -0.5f / 16, 1.f + 0.5f / 16,
                           -7.25f, 1e8f, -2e9f, INFINITY,  NAN};
  for (auto [width, height] : {std::pair{16, 8}, std::pair{12, 5}, std::pair{1, 1}})
    for (bool wrap : {true, false})
      for (int variant = 0; variant < 3; ++variant) {
        const BilinearGrid grid(width, height);
        std::vector<float> plane(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < plane.size(); ++i) plane[i] = std::sin(static_cast<float>(i) * 0.7f);
        // Variant 0: ordinary coordinates only; 1: one special value in the run; 2: only special values.
        const int count = BilinearRun::Run - 3;
        std::vector<float> u(count), v(count);
        for (int k = 0; k < count; ++k) {
          u[k] = -1.3f + 3.7f * k / count;
          v[k] = 2.1f - 2.9f * k / count;
          if (variant == 2) u[k] = special[k % 11], v[k] = special[(k / 11) % 11];
        }
        if (variant == 1) u[count / 2] = NAN;
        auto run = std::make_unique<BilinearRun>();
        run->compute(grid, u.data(), v.data(), count, wrap);
        std::vector<float> samples(count);
        run->sample(plane.data(), samples.data());
        for (int k = 0; k < count; ++k) {
          const float single = mvn::engine::bilinearTap(grid, u[k], v[k], wrap).sample(plane.data());
          ASSERT_EQ(0, std::memcmp(&single, &samples[k], 4))
              << width << "x" << height << (wrap ? " wrapped" : " clamped") << " at (" << u[k] << ", " << v[k]
              << "): " << single << " against " << samples[k];
        }
      }
}

// Every uncompressed format encodes each pixel of an odd-length row as a pixel at a time would, and
// writes nothing past the row.
TEST(EngineOps, EncodingWritesEveryPixelOfARowAndNothingBeyond) {
  using namespace mvn::engine;
  constexpr size_t Count = 7;
  std::array<std::vector<float>, 4> channels;
  for (int c = 0; c < 4; ++c)
    for (size_t i = 0; i < Count; ++i) channels[c].push_back(-0.2f + 0.23f * i + 0.11f * c);
  const float* rows[4] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
  for (uint32_t component : {0x00u, 0x10u, 0x40u, 0x50u})
    for (uint32_t layout : {0x0u, 0x4u, 0x8u, 0xCu}) {
      PixelLayout format;
      ASSERT_TRUE(uncompressedLayout(component | layout, format));
      const size_t bytes = Count * format.pixelBytes();
      std::vector<uint8_t> whole(bytes + 16, 0xA5);
      encodePixels(format, rows, false, Count, whole.data());
      for (size_t i = 0; i < Count; ++i) {
        std::vector<uint8_t> single(format.pixelBytes() + 16, 0x5A);
        const float* pixel[4] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i};
        encodePixels(format, pixel, false, 1, single.data());
        EXPECT_EQ(0, std::memcmp(single.data(), whole.data() + i * format.pixelBytes(), format.pixelBytes()))
            << "format " << (component | layout) << " pixel " << i;
      }
      for (size_t k = bytes; k < whole.size(); ++k)
        ASSERT_EQ(0xA5, whole[k]) << "format " << (component | layout);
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

// A height field that a quarter turn maps onto itself gives an occlusion map that the same turn maps
// onto itself: every direction gathers its own taps, also where the search radius is so small that
// the nearest taps round to the centre pixel.
TEST(EngineOps, OcclusionTurnsWithItsHeightField) {
  for (float radius : {0.05f, 0.2f}) {
    Session session;
    BinaryBuilder b;
    uint32_t size = b.input(10, "$outputsize", Value::ints(IOType::Int2, 5, 5));
    uint32_t height = b.node("gradient_radial", {{"radius", Value::floats(IOType::Float, 0.4f)}});
    b.imageOutput(100, b.node("ambient_occlusion", {{"radius", Value::floats(IOType::Float, radius)}}, {},
                              {{"height", height}}),
                  0x40, size);
    MorvaneHandle* handle = session.open(b.encode());
    int a;
    session.render(handle, {0}, &a);
    const auto ao = floats(session.takeTexture(handle, 0));
    ASSERT_EQ(32u * 32u * 4u, ao.size());
    float lowest = 1.f;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const float here = ao[(y * 32 + x) * 4], turned = ao[(x * 32 + (31 - y)) * 4];
        ASSERT_NEAR(here, turned, 1e-5f) << "radius " << radius << ", pixel " << x << ", " << y;
        lowest = std::min(lowest, here);
      }
    EXPECT_LT(lowest, 0.99f) << "the slope occludes";
    morvaneHandleRelease(handle);
  }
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
