#include "render/xmlnesting.h"

#include <cstring>

namespace mimpl {
namespace render {

namespace {
// The position just after `terminator` at or after `from`, or the end of the text.
size_t after(const std::string& text, size_t from, const char* terminator) {
  size_t at = text.find(terminator, from);
  return at == std::string::npos ? text.size() : at + std::strlen(terminator);
}

bool startsWith(const std::string& text, size_t at, const char* prefix) {
  return text.compare(at, std::strlen(prefix), prefix) == 0;
}
}  // namespace

bool xmlNestingWithin(const std::string& text, int limit) {
  int depth = 0;
  size_t i = text.find('<');
  while (i < text.size()) {
    if (startsWith(text, i, "<!--")) {
      i = after(text, i + 4, "-->");
    } else if (startsWith(text, i, "<![CDATA[")) {
      i = after(text, i + 9, "]]>");
    } else if (startsWith(text, i, "<!") || startsWith(text, i, "<?")) {
      i = after(text, i + 2, ">");
    } else if (startsWith(text, i, "</")) {
      if (depth > 0) --depth;
      i = after(text, i + 2, ">");
    } else {
      // A start tag: up to its '>' outside quoted attribute values; "/>" closes it at once.
      char quote = 0;
      size_t j = i + 1;
      for (; j < text.size(); ++j) {
        char c = text[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      bool empty = j < text.size() && text[j - 1] == '/';
      if (!empty && ++depth > limit) return false;
      i = j + 1;
    }
    i = text.find('<', i);
  }
  return true;
}

}  // namespace render
}  // namespace mimpl
