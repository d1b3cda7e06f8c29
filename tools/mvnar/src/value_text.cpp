#include "mvnar/value_text.h"

#include <charconv>

namespace mvn::mvnar {

// std::to_chars and std::from_chars never consult the C locale, which a host application may have set
// to one with a decimal comma.
std::string formatFloat(float value) {
  char text[32];
  char* end = text;
  for (int precision = 6; precision <= 9; ++precision) {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision).ptr;
    float back = 0;
    std::from_chars(text, end, back);
    if (back == value) break;
  }
  return std::string(text, end);
}

std::string formatValue(const asm_::Value& value) {
  using asm_::IOType;
  if (value.type == IOType::String) return value.text;
  int count = asm_::componentCount(value.type);
  std::string out;
  for (int k = 0; k < count; ++k) {
    if (k) out += ',';
    out += asm_::isFloatKind(value.type) ? formatFloat(value.f[k]) : std::to_string(value.i[k]);
  }
  return out;
}

}  // namespace mvn::mvnar
