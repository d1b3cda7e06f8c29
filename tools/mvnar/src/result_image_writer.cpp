/*
 * Encodes a texture as PNG or EXR into a byte buffer. The pixel format picks the component type,
 * which in turn picks the container: integers go to PNG, floats to EXR. OpenImageIO then writes
 * through an in-memory proxy, and the bytes are handed over once the writer has closed without
 * error. Failures return false with a message in the error string.
 */
#include "mvnar/result_image_writer.h"

#include "mvn/asm/types.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace mvn::mvnar {

namespace {

// Component codes other than the three listed fall through to half float, so the caller rejects
// formats that are not uncompressed before asking.
OIIO::TypeDesc componentType(std::uint32_t format) {
  switch (format & asm_::PixelFormat::ComponentMask) {
    case 0x00: return OIIO::TypeDesc::UINT8;
    case 0x10: return OIIO::TypeDesc::UINT16;
    case 0x40: return OIIO::TypeDesc::FLOAT;
    default: return OIIO::TypeDesc::HALF;
  }
}

// The "DateTime" the file gets: SOURCE_DATE_EPOCH (seconds since 1970, UTC) when it holds one, else
// none. Leaving the attribute out would let the writers stamp the current time.
std::string dateTime() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  long long seconds = 0;
  if (epoch == nullptr || *epoch == '\0') return "";
  const char* end = epoch + std::strlen(epoch);
  // The number has to fill the whole variable: "12x" stops before the end, a leading blank or plus
  // sign does not parse, and an overflowing value sets ec. These cases count as no date.
  const auto parsed = std::from_chars(epoch, end, seconds);
  if (parsed.ec != std::errc() || parsed.ptr != end || seconds < 0) return "";
  const std::time_t time = static_cast<std::time_t>(seconds);
  // The time is formatted in UTC, so the result does not depend on the machine's time zone: 86400
  // gives "1970:01:02 00:00:00".
  std::tm utc{};
  if (gmtime_r(&time, &utc) == nullptr) return "";
  char text[32];
  std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &utc);
  return text;
}

}  // namespace

bool encodeResultImage(const MorvaneAir::MorvaneTexture& texture, EncodedImage& image, std::string& error) {
  const std::uint32_t format = texture.format;
  if (!asm_::isUncompressedFormat(format) || texture.pixels == nullptr) {
    error = "the engine produced pixel format " + std::to_string(format) + ", which cannot be written";
    return false;
  }
  const OIIO::TypeDesc type = componentType(format);
  const bool integer = type == OIIO::TypeDesc::UINT8 || type == OIIO::TypeDesc::UINT16;
  // The extension is set before encoding starts, so after a later failure it may have changed
  // while the bytes are still the caller's old ones.
  image.extension = integer ? ".png" : ".exr";
  const int stored = static_cast<int>(asm_::storedChannels(format));
  // RGBx keeps its padding channel in memory; the file gets three channels.
  const bool padded = (format & asm_::PixelFormat::LayoutMask) == asm_::PixelFormat::RGBx8;
  const int channels = padded ? 3 : stored;
  // The distance between pixels follows the layout in memory, not the channels written. With a
  // padding channel the two differ, and a stride worked out from three channels would drift into
  // the padding.
  const OIIO::stride_t pixelStride = asm_::bytesPerPixel(format);

  const std::string name = "image" + image.extension;  // chooses the writer; nothing is opened by name
  auto file = OIIO::ImageOutput::create(name);
  if (!file) {
    error = "cannot encode " + image.extension + ": " + OIIO::geterror();
    return false;
  }
  std::vector<unsigned char> bytes;
  OIIO::Filesystem::IOVecOutput memory(bytes);
  OIIO::ImageSpec spec(texture.width, texture.height, channels, type);
  spec.attribute("DateTime", dateTime());
  // The proxy has to be in place before open(), and the chain stops at the first step that fails.
  // close() belongs to the check because a writer may hold data back until then.
  if (!file->set_ioproxy(&memory) || !file->open(name, spec) || !file->write_image(type, texture.pixels, pixelStride) ||
      !file->close()) {
    error = "cannot encode " + image.extension + ": " + file->geterror();
    return false;
  }
  image.bytes.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace mvn::mvnar
