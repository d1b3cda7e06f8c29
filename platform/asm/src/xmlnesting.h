// A cheap, linear check of how deeply XML text nests its elements, run before the recursive parser so
// that hostile text cannot exhaust the stack.
#pragma once

#include <cstddef>
#include <string>

namespace mvn::asm_ {

// Far above any real description, far below what the recursive parser survives.
constexpr size_t MaxXmlNesting = 256;

// Whether no element of `text` lies deeper than `limit` open elements. Comments, CDATA sections,
// declarations and quoted attribute values are skipped; malformed text is left to the parser.
bool xmlNestingWithin(const std::string& text, size_t limit = MaxXmlNesting);

}  // namespace mvn::asm_
