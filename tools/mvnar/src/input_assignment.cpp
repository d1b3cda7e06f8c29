#include "mvnar/input_assignment.h"

#include "morvane/framework/inputimage.h"
#include "mvnar/render_memory.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <vector>

namespace mvn::mvnar {

namespace {

using namespace MorvaneAir;

// An image file as 8-bit RGBA pixels of the engine (format 0).
InputImage::SPtr readImage(const std::string& path, std::string& error) {
  auto file = OIIO::ImageInput::open(path);
  if (!file) {
    error = "cannot read image " + path + ": " + OIIO::geterror();
    return nullptr;
  }
  const OIIO::ImageSpec& spec = file->spec();
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0) {
    error = "image " + path + " has no pixels";
    return nullptr;
  }
  // Sizes come from the file's header: check what they cost before allocating anything. The engine's
  // textures hold at most 65535 pixels a side, and the copy read here and the RGBA copy handed on must
  // fit in the memory budget.
  const int n = std::min(spec.nchannels, 4);
  const std::size_t pixelCount = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height);
  if (spec.width > 65535 || spec.height > 65535 || pixelCount * (n + 4) > RenderMemoryBudget) {
    error = "image " + path + " is too large (" + std::to_string(spec.width) + "x" + std::to_string(spec.height) + ")";
    return nullptr;
  }
  std::vector<unsigned char> source(pixelCount * n);
  if (!file->read_image(0, 0, 0, n, OIIO::TypeDesc::UINT8, source.data())) {
    error = "cannot read image " + path + ": " + file->geterror();
    return nullptr;
  }
  // Grey images fill the colour channels; images without alpha are opaque.
  std::vector<unsigned char> rgba(pixelCount * 4);
  for (std::size_t p = 0; p < pixelCount; ++p) {
    const unsigned char* from = &source[p * n];
    unsigned char* to = &rgba[p * 4];
    to[0] = from[0];
    to[1] = n >= 3 ? from[1] : from[0];
    to[2] = n >= 3 ? from[2] : from[0];
    to[3] = n == 4 ? from[3] : n == 2 ? from[1] : 255;
  }
  MorvaneTexture texture{};
  texture.pixels = rgba.data();
  texture.width = static_cast<std::uint16_t>(spec.width);
  texture.height = static_cast<std::uint16_t>(spec.height);
  texture.format = 0;
  texture.channelOrder = 0xE4;
  texture.mipCount = 1;
  return InputImage::create(texture);
}

}  // namespace

bool assignInput(GraphInstance& instance, const std::string& identifier, const std::string& value, std::string& error) {
  for (const auto& input : instance.getInputs()) {
    if (input->mDesc.mIdentifier != identifier.c_str()) continue;
    if (auto* numerical = dynamic_cast<InputInstanceNumericalBase*>(input.get())) {
      if (numerical->valueFromText(string(value.c_str()))) return true;
      error = "\"" + value + "\" is not a value of input " + identifier;
      return false;
    }
    if (auto* text = dynamic_cast<InputInstanceString*>(input.get())) {
      text->setValue(string(value.c_str()));
      return true;
    }
    auto& image = static_cast<InputInstanceImage&>(*input);
    InputImage::SPtr picture = readImage(value, error);
    if (!picture) return false;
    image.setImage(picture);
    return true;
  }
  error = "graph " + std::string(instance.mDesc.mPackageUrl.c_str()) + " has no input " + identifier;
  return false;
}

}  // namespace mvn::mvnar
