// Text forms of values as the archive description and presets carry them.
#pragma once

#include <string>

#include "mvn/asm/types.h"

namespace mvn::mvnar {

// The shortest decimal text that reads back as the same float ("0.3", "1e+06", "0.333333343").
std::string formatFloat(float value);
// Numerical components joined by "," without blanks; a string's text; an image gives "".
std::string formatValue(const asm_::Value& value);

}  // namespace mvn::mvnar
