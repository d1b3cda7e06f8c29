#pragma once
// Test images written and read straight through OpenImageIO, independent of MImage.
#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

// Writes `channels` floats per pixel, rows top to bottom.
inline bool writeTestImage(const std::string& path, int width, int height, int channels,
                           const std::vector<float>& topFirst, OIIO::TypeDesc stored = OIIO::TypeDesc::UINT8) {
  auto out = OIIO::ImageOutput::create(path);
  if (!out) return false;
  OIIO::ImageSpec spec(width, height, channels, stored);
  spec.attribute("oiio:UnassociatedAlpha", 1);
  return out->open(path, spec) && out->write_image(OIIO::TypeDesc::FLOAT, topFirst.data()) && out->close();
}

// Reads four channels (missing ones 1), rows top to bottom; empty when the file cannot be read.
inline std::vector<float> readTestImage(const std::string& path, int& width, int& height) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path, &config);
  if (!in) return {};
  const OIIO::ImageSpec& spec = in->spec();
  width = spec.width;
  height = spec.height;
  std::vector<float> data(static_cast<size_t>(width) * height * spec.nchannels);
  if (!in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::FLOAT, data.data())) return {};
  std::vector<float> rgba(static_cast<size_t>(width) * height * 4, 1.0f);
  for (size_t p = 0; p < static_cast<size_t>(width) * height; ++p)
    for (int c = 0; c < std::min(spec.nchannels, 4); ++c) rgba[p * 4 + c] = data[p * spec.nchannels + c];
  return rgba;
}
