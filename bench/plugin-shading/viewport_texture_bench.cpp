// The parts of an in-place viewport update of a 2048 x 2048 RGBA8 image, each on its own: the CPU copy
// (same-size resize and copy), the conversion to float RGBA and the texture update with its mipmaps in
// the stand-in's viewport (what Viewport 2.0 does on the graphics card); then conversion and update
// together.
#include "shading/imagebuffer.h"

#include "render/viewport.h"

#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

#include <benchmark/benchmark.h>

#include <cstdint>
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
    benchmark::DoNotOptimize(image.toRgbaFloat());
  }
}
BENCHMARK(BM_ToRgbaFloat2048)->Unit(benchmark::kMillisecond);

// A 2048 x 2048 RGBA8 image and its viewport texture, in the stand-in's viewport.
class ImageWithTexture {
public:
  ImageWithTexture() {
    mimpl::render::startViewport();
    const std::vector<std::uint8_t> pixels = pattern();
    image.resize(Size, Size, 4, 0x00, 0xE4);
    image.copyFrom(pixels.data());
    texture = image.createViewportTexture("bench");
    if (texture == nullptr) throw std::runtime_error("no texture");
  }
  ~ImageWithTexture() {
    MHWRender::MRenderer::theRenderer()->getTextureManager()->releaseTexture(texture);
    mimpl::render::stopViewport();
  }
  ImageBuffer image;
  MHWRender::MTexture* texture = nullptr;
};

// The upload of a float image with its mipmaps, what Viewport 2.0 does on the graphics card.
void BM_ViewportTextureUpdate2048(benchmark::State& state) {
  ImageWithTexture bench;
  const float* data = bench.image.toRgbaFloat();
  for (auto _ : state) bench.texture->update(data, true);
}
BENCHMARK(BM_ViewportTextureUpdate2048)->Unit(benchmark::kMillisecond);

// The two together as the output node runs them: conversion into the buffer's kept memory, then the update.
void BM_ImageToViewportTexture2048(benchmark::State& state) {
  ImageWithTexture bench;
  for (auto _ : state)
    if (!bench.image.updateViewportTexture(bench.texture)) state.SkipWithError("the texture was not updated");
}
BENCHMARK(BM_ImageToViewportTexture2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
