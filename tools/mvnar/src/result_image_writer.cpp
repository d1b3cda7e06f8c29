#include "mvnar/result_image_writer.h"

#include "mvn/asm/types.h"

#include <OpenImageIO/imageio.h>

namespace mvn::mvnar {

namespace {

OIIO::TypeDesc componentType(std::uint32_t format) {
  switch (format & asm_::PixelFormat::ComponentMask) {
    case 0x00: return OIIO::TypeDesc::UINT8;
    case 0x10: return OIIO::TypeDesc::UINT16;
    case 0x40: return OIIO::TypeDesc::FLOAT;
    default: return OIIO::TypeDesc::HALF;
  }
}

}  // namespace

bool writeResultImage(const MorvaneAir::MorvaneTexture& texture, const std::string& pathStem, std::string& written,
                      std::string& error) {
  const std::uint32_t format = texture.format;
  if (!asm_::isUncompressedFormat(format) || texture.pixels == nullptr) {
    error = "the engine produced pixel format " + std::to_string(format) + ", which cannot be written";
    return false;
  }
  const OIIO::TypeDesc type = componentType(format);
  const bool eightBit = type == OIIO::TypeDesc::UINT8;
  written = pathStem + (eightBit ? ".png" : ".exr");
  const int stored = static_cast<int>(asm_::storedChannels(format));
  // RGBx keeps its padding channel in memory; the file gets three channels.
  const bool padded = (format & asm_::PixelFormat::LayoutMask) == asm_::PixelFormat::RGBx8;
  const int channels = padded ? 3 : stored;
  const OIIO::stride_t pixelStride = asm_::bytesPerPixel(format);

  auto file = OIIO::ImageOutput::create(written);
  if (!file) {
    error = "cannot write " + written + ": " + OIIO::geterror();
    return false;
  }
  OIIO::ImageSpec spec(texture.width, texture.height, channels, eightBit ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::HALF);
  if (!file->open(written, spec) || !file->write_image(type, texture.pixels, pixelStride) || !file->close()) {
    error = "cannot write " + written + ": " + file->geterror();
    return false;
  }
  return true;
}

}  // namespace mvn::mvnar
