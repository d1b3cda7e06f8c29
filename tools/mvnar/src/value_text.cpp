#include "mvnar/value_text.h"

#include <cstdio>
#include <cstdlib>

namespace mvn::mvnar {

std::string formatFloat(float value) {
  char text[32];
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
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
