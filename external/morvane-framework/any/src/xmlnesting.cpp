/*
 * Measures how deeply XML elements nest in one pass, without recursion or allocation, and stops as
 * soon as the limit is passed. It checks depth only: malformed or truncated markup is skipped and
 * left for the parser to judge.
 */
#include "morvane/framework/xmlnesting.h"

#include <cstring>

namespace MorvaneAir {

namespace {

bool startsWith(const char* at, const char* end, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  return static_cast<std::size_t>(end - at) >= length && std::memcmp(at, prefix, length) == 0;
}

// Just past the first `terminator` at or after `from`, or `end`.
const char* skipPast(const char* from, const char* end, const char* terminator) {
  const std::size_t length = std::strlen(terminator);
  for (const char* at = from; static_cast<std::size_t>(end - at) >= length; ++at) {
    at = static_cast<const char*>(std::memchr(at, terminator[0], static_cast<std::size_t>(end - at)));
    // Too little text remains for a whole terminator, so the search gives up.
    if (at == nullptr || static_cast<std::size_t>(end - at) < length) break;
    if (std::memcmp(at, terminator, length) == 0) return at + length;
  }
  return end;
}

}  // namespace

bool isXmlNestingWithin(const char* text, std::size_t size, std::size_t limit) {
  const char* const end = text + size;
  std::size_t depth = 0;
  for (const char* at = text; at < end;) {
    at = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
    // Comments and CDATA also begin with "<!", so they are tested first; markup inside them must
    // not count as elements.
    if (startsWith(at, end, "<!--")) {
      at = skipPast(at + 4, end, "-->");
    } else if (startsWith(at, end, "<![CDATA[")) {
      at = skipPast(at + 9, end, "]]>");
    } else if (startsWith(at, end, "<?")) {
      at = skipPast(at + 2, end, "?>");
    } else if (startsWith(at, end, "<!")) {
      at = skipPast(at + 2, end, ">");
    } else if (startsWith(at, end, "</")) {
      // A surplus end tag must not wrap the unsigned depth below zero.
      if (depth > 0) --depth;
      at = skipPast(at + 2, end, ">");
    } else {
      // A start tag: up to its closing '>' outside quoted attribute values; "/>" closes it at once.
      char quote = 0;
      const char* close = at + 1;
      for (; close < end; ++close) {
        if (quote != 0) {
          // Only the same quote character ends the value, so a '>' inside it does not close the
          // tag.
          if (*close == quote) quote = 0;
        } else if (*close == '"' || *close == '\'') {
          quote = *close;
        } else if (*close == '>') {
          break;
        }
      }
      const bool empty = close < end && close[-1] == '/';
      // With a limit of 1, "<a><b/></a>" passes while "<a><b></b></a>" fails at b.
      if (!empty && ++depth > limit) return false;
      at = close < end ? close + 1 : end;
    }
  }
  return true;
}

}  // namespace MorvaneAir
