#include "image/imagefile.h"

#include "system/atomicfile.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace mimpl {

namespace OIIO = OIIO_NAMESPACE;

std::string fileExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool readImageFile(const std::string& path, RgbaImage& image, std::string& error) {
  // Pixels stay as stored: colour is never multiplied by alpha on the way in or out.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path, &config);
  if (!in) {
    error = OIIO::geterror();
    if (error.empty()) error = "cannot open the file";
    return false;
  }
  const OIIO::ImageSpec& spec = in->spec();
  int channels = spec.nchannels;
  if (spec.width <= 0 || spec.height <= 0 || channels <= 0 || spec.depth > 1) {
    error = "unsupported image layout";
    return false;
  }
  std::vector<float> file(static_cast<size_t>(spec.width) * spec.height * channels);
  if (!in->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, file.data())) {
    error = in->geterror();
    if (error.empty()) error = "the file is damaged";
    return false;
  }
  image.width = static_cast<unsigned int>(spec.width);
  image.height = static_cast<unsigned int>(spec.height);
  image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 1.0f);
  int alpha = spec.alpha_channel >= 0 ? spec.alpha_channel : (channels == 2 || channels >= 4 ? channels - 1 : -1);
  for (size_t p = 0; p < static_cast<size_t>(image.width) * image.height; ++p) {
    const float* src = &file[p * channels];
    float* dst = &image.pixels[p * 4];
    bool grey = channels < 3;
    for (int c = 0; c < 3; ++c) dst[c] = src[grey ? 0 : c];
    if (alpha >= 0 && alpha < channels) dst[3] = src[alpha];
  }
  return true;
}

bool writeImageFile(const std::string& path, const std::string& format, unsigned int width, unsigned int height,
                    unsigned int channels, const void* data, bool floatData, std::string& error) {
  if (width == 0 || height == 0 || channels == 0 || channels > 4 || !data) {
    error = "no pixels to write";
    return false;
  }
  auto out = OIIO::ImageOutput::create(format);
  if (!out) {
    error = "unknown image format \"" + format + "\"";
    OIIO::geterror();
    return false;
  }
  bool floatFormat = format == "exr" || format == "tif" || format == "tiff" || format == "hdr";
  OIIO::TypeDesc stored = OIIO::TypeDesc::UINT8;
  if (format == "exr") stored = floatData ? OIIO::TypeDesc::FLOAT : OIIO::TypeDesc::HALF;
  else if (floatFormat && floatData) stored = OIIO::TypeDesc::FLOAT;
  // Formats without an alpha channel get colour only.
  unsigned int written = channels;
  if ((format == "jpg" || format == "jpeg") && channels == 4) written = 3;
  if ((format == "jpg" || format == "jpeg") && channels == 2) written = 1;
  OIIO::ImageSpec spec(static_cast<int>(width), static_cast<int>(height), static_cast<int>(written), stored);
  if (written == 4 || written == 2) spec.alpha_channel = static_cast<int>(written) - 1;
  spec.attribute("oiio:UnassociatedAlpha", 1);
  // JPEG keeps as much as it can: full quality, no chroma subsampling. (Only there: the TIFF writer fails
  // to compress with these attributes set.)
  if (format == "jpg" || format == "jpeg") {
    spec.attribute("CompressionQuality", 100);
    spec.attribute("jpeg:subsampling", "4:4:4");
  }
  // PNG stays lossless but is compressed for speed: the fastest zlib level and one cheap row filter
  // (each row against the row above) write several times faster than the defaults, for a file about a
  // quarter larger. Cache files are written at every result.
  if (format == "png") {
    spec.attribute("png:compressionLevel", 1);
    spec.attribute("png:filter", 32);
  }
  // No time stamp (EXR and TIFF would get the current time): the same pixels give the same bytes.
  spec.attribute("DateTime", "");
  // Encoded first, then written through an exclusively created temporary renamed into place: a failed
  // write never leaves a truncated file, and no existing name or link is written through. TIFF is encoded
  // into a private scratch file (libtiff seeks back over what it wrote, and a TIFF bake through the
  // in-memory proxy was seen to corrupt the heap); the other formats are encoded in memory.
  const bool throughScratchFile = format == "tif" || format == "tiff";
  std::vector<unsigned char> encoded;
  OIIO::Filesystem::IOVecOutput memory(encoded);
  std::string scratch;
  if (throughScratchFile) {
    char name[] = "/tmp/mayahost-image-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) {
      error = std::string("cannot create a scratch file: ") + std::strerror(errno);
      return false;
    }
    ::close(fd);
    scratch = name;
  } else if (!out->supports("ioproxy") || !out->set_ioproxy(&memory)) {
    error = "the format \"" + format + "\" cannot be encoded in memory";
    return false;
  }
  if (!out->open(throughScratchFile ? scratch : path, spec)) {
    error = out->geterror();
    if (!scratch.empty()) ::unlink(scratch.c_str());
    return false;
  }
  OIIO::TypeDesc given = floatData ? OIIO::TypeDesc::FLOAT : OIIO::TypeDesc::UINT8;
  OIIO::stride_t pixelStride = static_cast<OIIO::stride_t>(channels * given.size());
  bool ok = out->write_image(given, data, pixelStride);
  if (!ok) error = out->geterror();
  if (!out->close() && ok) {
    error = out->geterror();
    ok = false;
  }
  std::string contents(encoded.begin(), encoded.end());
  if (!scratch.empty()) {
    std::ifstream file(scratch, std::ios::binary);
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (ok && !file.good() && !file.eof()) {
      error = "cannot read back the encoded image";
      ok = false;
    }
    ::unlink(scratch.c_str());
  }
  if (ok) ok = writeFileAtomically(path, contents, error);
  return ok;
}

}  // namespace mimpl
