/*
 * Rejects text that nests too deeply before TinyXML's recursive parser sees it, then parses a
 * padded copy and reports whether that succeeded.
 */
#include "xmldocument.h"

#include "morvane/framework/xmlnesting.h"

#include <tinyxml.h>

namespace MorvaneAir {

bool parseXmlText(TiXmlDocument& document, const string& text) {
  if (!isXmlNestingWithin(text.data(), text.size())) return false;
  constexpr std::size_t Padding = 8;
  string padded;
  padded.reserve(text.size() + Padding);
  padded.append(text).append(Padding, '\0');
  document.Parse(padded.c_str());
  return !document.Error();
}

}  // namespace MorvaneAir
