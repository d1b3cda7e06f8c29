#include "xmldocument.h"

#include <tinyxml.h>

namespace MorvaneAir {

bool parseXmlText(TiXmlDocument& document, const string& text) {
  constexpr std::size_t Padding = 8;
  string padded;
  padded.reserve(text.size() + Padding);
  padded.append(text).append(Padding, '\0');
  document.Parse(padded.c_str());
  return !document.Error();
}

}  // namespace MorvaneAir
