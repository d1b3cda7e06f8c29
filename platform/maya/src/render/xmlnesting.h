#pragma once
// A cheap check that XML text does not nest elements deeper than a limit, made before TinyXML
// parses it: TinyXML parses nested elements recursively, and deep enough text overflows the stack.
#include <string>

namespace mimpl {
namespace render {

// Far above any real fragment or fragment graph.
constexpr int kMaxXmlNesting = 256;

// False when an element lies more than `limit` levels deep. Comments, CDATA sections, declarations
// and quoted attribute values do not count.
bool xmlNestingWithin(const std::string& text, int limit = kMaxXmlNesting);

}  // namespace render
}  // namespace mimpl
