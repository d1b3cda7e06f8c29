/*
 * Decodes zero-terminated UTF-8 one lead byte at a time and appends UTF-16 units, carrying on
 * after malformed input.
 */
#include "utf8.h"

namespace MorvaneAir {

u16string utf8ToUtf16(const char* text) {
  u16string result;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char lead = *p++;
    unsigned continuation;
    char32_t codePoint;
    char32_t minimum;
    if (lead < 0x80) {
      result.push_back(lead);
      continue;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      continuation = 1, codePoint = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      continuation = 2, codePoint = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      continuation = 3, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
      // Stray continuation bytes and leads that can start no valid sequence.
      result.push_back(0xFFFD);
      continue;
    }
    bool valid = true;
    for (unsigned i = 0; i < continuation; ++i) {
      // The offending byte is not consumed, so it is decoded as the next lead; the terminating
      // zero also stops here.
      if ((*p & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      codePoint = (codePoint << 6) | (*p++ & 0x3F);
    }
    // Rejects overlong forms and encoded surrogates.
    if (!valid || codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) {
      result.push_back(0xFFFD);
    } else if (codePoint >= 0x10000) {
      // U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
      codePoint -= 0x10000;
      result.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(codePoint));
    }
  }
  return result;
}

}  // namespace MorvaneAir
