// Writing a rendered image result to a file: 8-bit formats as PNG, deeper ones as OpenEXR.
#pragma once

#include "morvane/framework/platform.h"

#include <string>

namespace mvn::mvnar {

// Writes level 0 of the texture to `pathStem` plus ".png" or ".exr"; the written path in `written`.
bool writeResultImage(const MorvaneAir::MorvaneTexture& texture, const std::string& pathStem, std::string& written,
                      std::string& error);

}  // namespace mvn::mvnar
