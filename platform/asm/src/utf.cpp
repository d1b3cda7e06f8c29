/*
 * Converts UTF-8 to UTF-16 strictly, one character per pass: the lead byte gives the length and
 * the top bits, each continuation byte adds six bits, and a code point beyond 0xFFFF becomes a
 * surrogate pair. When it returns false, out still holds the characters converted before the bad
 * one.
 */
#include "mvn/asm/utf.h"

#include <cstdint>

namespace mvn::asm_ {

bool utf8ToUtf16(const std::string& text, std::u16string& out) {
  out.clear();
  out.reserve(text.size());
  size_t k = 0;
  while (k < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[k]);
    size_t length;
    uint32_t code;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07;
    } else {
      return false;
    }
    // Keeps text[k + c] in range below; k is less than the size, so the subtraction cannot wrap.
    if (length > text.size() - k) return false;
    for (size_t c = 1; c < length; ++c) {
      const uint8_t next = static_cast<uint8_t>(text[k + c]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. Overlong forms fail
    // here, as C0 80 decodes to 0, below 0x80.
    static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200, give
      // 0xDE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    k += length;
  }
  return true;
}

}  // namespace mvn::asm_
