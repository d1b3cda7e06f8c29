// Encoding a rendered image result as an image file, keeping its depth: 8- and 16-bit integer formats as
// PNG of that depth, half floats as half OpenEXR and 32-bit floats as float OpenEXR.
#pragma once

#include "morvane/framework/platform.h"

#include <string>

namespace mvn::mvnar {

struct EncodedImage {
  std::string extension;  // ".png" or ".exr"
  std::string bytes;
};

// Encodes level 0 of the texture. The file carries no time stamp, except the one that
// SOURCE_DATE_EPOCH names when it is set, so equal results give byte-identical files.
bool encodeResultImage(const MorvaneAir::MorvaneTexture& texture, EncodedImage& image, std::string& error);

}  // namespace mvn::mvnar
