#include "xmlnesting.h"

namespace mvn::asm_ {

namespace {

// The position after the first `end` at or after `from`, or npos.
size_t after(const std::string& text, size_t from, const char* end) {
  const size_t at = text.find(end, from);
  return at == std::string::npos ? at : at + std::char_traits<char>::length(end);
}

}  // namespace

bool xmlNestingWithin(const std::string& text, size_t limit) {
  size_t depth = 0;
  size_t k = text.find('<');
  while (k != std::string::npos && k + 1 < text.size()) {
    const char next = text[k + 1];
    if (text.compare(k, 4, "<!--") == 0) {
      k = after(text, k + 4, "-->");
    } else if (text.compare(k, 9, "<![CDATA[") == 0) {
      k = after(text, k + 9, "]]>");
    } else if (next == '!' || next == '?') {
      k = after(text, k + 2, ">");
    } else if (next == '/') {
      if (depth > 0) --depth;
      k = after(text, k + 2, ">");
    } else {
      // A start tag: find its end outside quoted values; "/>" closes it at once.
      size_t at = k + 1;
      char quote = 0;
      for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (at >= text.size()) return true;  // unterminated: the parser reports it
      if (text[at - 1] != '/' && ++depth > limit) return false;
      k = at + 1;
    }
    if (k != std::string::npos) k = text.find('<', k);
  }
  return true;
}

}  // namespace mvn::asm_
