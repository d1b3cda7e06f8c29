// Names of the engine pixel formats in sources and listings ("rgba8", "l16", "rgba16f", ...).
#pragma once

#include <cstdint>
#include <string>

namespace mvn::mvnar {

// False when the name is not one of the sixteen uncompressed layouts.
bool parsePixelFormatName(const std::string& name, uint32_t& format);
// The name of a plain layout code, else the code in decimal.
std::string pixelFormatName(uint32_t format);
// The list of accepted names, for messages.
std::string pixelFormatNameList();

}  // namespace mvn::mvnar
