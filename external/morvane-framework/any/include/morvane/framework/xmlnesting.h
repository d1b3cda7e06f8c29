// A cheap check, made before XML text reaches the parser, that its elements nest no deeper than a
// limit. The parser descends recursively, so text nested tens of thousands deep would exhaust the
// stack; such text is refused like any malformed text. The limit lies far above any real description
// or preset text.
#pragma once

#include <cstddef>

namespace MorvaneAir {

constexpr std::size_t MaxXmlNesting = 256;

// True when no element of the text lies deeper than `limit` levels (the root element is level 1).
// Linear in the text's size; comments, CDATA sections, declarations and quoted attribute values are
// skipped, so what they contain counts for nothing. Malformed text passes when it is shallow: the
// parser rejects it then.
bool isXmlNestingWithin(const char* text, std::size_t size, std::size_t limit = MaxXmlNesting);

}  // namespace MorvaneAir
