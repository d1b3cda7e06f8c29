// UTF-8 to UTF-16 conversion for archive entry names, which the linker hands out as UTF-16.
#pragma once

#include <string>

namespace mvn::asm_ {

// Converts strictly: overlong forms, surrogate code points, values above U+10FFFF and truncated
// sequences make it return false (and leave `out` unspecified).
bool utf8ToUtf16(const std::string& text, std::u16string& out);

}  // namespace mvn::asm_
