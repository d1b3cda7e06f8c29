// The parts of an in-place viewport update of a 2048 x 2048 RGBA8 image, each on its own: the CPU copy
// (same-size resize and copy), the conversion to float RGBA and the texture update with its mipmaps in
// the stand-in's viewport (what Viewport 2.0 does on the graphics card).
#include "shading/imagebuffer.h"

#include "render/viewport.h"

#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Qor::Maya::Shading::ImageBuffer;

constexpr unsigned int Size = 2048;

std::vector<std::uint8_t> pattern() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Size) * Size * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  return pixels;
}

void BM_CopyResult2048(benchmark::State& state) {
  const std::vector<std::uint8_t> pixels = pattern();
  ImageBuffer image;
  for (auto _ : state) {
    image.resize(Size, Size, 4, 0x00, 0xE4);
    image.copyFrom(pixels.data());
    benchmark::DoNotOptimize(image.pixels());
  }
}
BENCHMARK(BM_CopyResult2048)->Unit(benchmark::kMillisecond);

void BM_ToRgbaFloat2048(benchmark::State& state) {
  const std::vector<std::uint8_t> pixels = pattern();
  ImageBuffer image;
  image.resize(Size, Size, 4, 0x00, 0xE4);
  image.copyFrom(pixels.data());
  for (auto _ : state) {
    std::unique_ptr<float[]> data = image.toRgbaFloat();
    benchmark::DoNotOptimize(data.get());
  }
}
BENCHMARK(BM_ToRgbaFloat2048)->Unit(benchmark::kMillisecond);

void BM_ViewportTextureUpdate2048(benchmark::State& state) {
  mimpl::render::startViewport();
  const std::vector<std::uint8_t> pixels = pattern();
  ImageBuffer image;
  image.resize(Size, Size, 4, 0x00, 0xE4);
  image.copyFrom(pixels.data());
  MHWRender::MTexture* texture = image.createViewportTexture("bench");
  if (texture == nullptr) throw std::runtime_error("no texture");
  const std::unique_ptr<float[]> data = image.toRgbaFloat();
  for (auto _ : state) texture->update(data.get(), true);
  MHWRender::MRenderer::theRenderer()->getTextureManager()->releaseTexture(texture);
  mimpl::render::stopViewport();
}
BENCHMARK(BM_ViewportTextureUpdate2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
