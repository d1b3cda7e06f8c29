/*
 * Maps between pixel format names and codes through one table, so that parsing, printing and the
 * list shown in error messages agree.
 */
#include "mvnar/pixel_format_names.h"

#include <utility>

#include "mvn/asm/types.h"

namespace mvn::mvnar {

namespace {

namespace pf = asm_::PixelFormat;

// The order here is the order in which pixelFormatNameList gives the names.
const std::pair<const char*, uint32_t> names[] = {
    {"rgba8", pf::RGBA8},     {"rgbx8", pf::RGBx8},     {"rgb8", pf::RGB8},     {"l8", pf::L8},
    {"rgba16", pf::RGBA16},   {"rgbx16", pf::RGBx16},   {"rgb16", pf::RGB16},   {"l16", pf::L16},
    {"rgba16f", pf::RGBA16F}, {"rgbx16f", pf::RGBx16F}, {"rgb16f", pf::RGB16F}, {"l16f", pf::L16F},
    {"rgba32f", pf::RGBA32F}, {"rgbx32f", pf::RGBx32F}, {"rgb32f", pf::RGB32F}, {"l32f", pf::L32F},
};

}  // namespace

// The match is exact, including case; on failure `format` keeps its former value.
bool parsePixelFormatName(const std::string& name, uint32_t& format) {
  for (const auto& [text, code] : names)
    if (name == text) {
      format = code;
      return true;
    }
  return false;
}

std::string pixelFormatName(uint32_t format) {
  for (const auto& [text, code] : names)
    if (format == code) return text;
  // A code without a name is written as its decimal number, so no code is lost.
  return std::to_string(format);
}

std::string pixelFormatNameList() {
  std::string list;
  for (const auto& entry : names) list += (list.empty() ? "" : ", ") + std::string(entry.first);
  return list;
}

}  // namespace mvn::mvnar
