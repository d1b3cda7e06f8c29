#include "descriptionxml.h"

#include "xmlnesting.h"

namespace mvn::asm_ {

namespace {

// Cheap test that spares parsing icons and other binary entries: XML starts with '<' after an optional
// byte order mark and white space.
bool looksLikeXml(const std::string& data) {
  size_t k = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (k < data.size() && (data[k] == ' ' || data[k] == '\t' || data[k] == '\r' || data[k] == '\n')) ++k;
  return k < data.size() && data[k] == '<';
}

}  // namespace

const TiXmlElement* parseDescription(TiXmlDocument& document, const std::string& text) {
  // The parser recurses once per nested element: text nested deeper than any description is refused.
  if (!xmlNestingWithin(text)) return nullptr;
  document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (document.Error()) return nullptr;
  return document.FirstChildElement("mvndescription");
}

bool isDescriptionXml(const std::string& data) {
  if (!looksLikeXml(data)) return false;
  TiXmlDocument document;
  return parseDescription(document, data) != nullptr;
}

}  // namespace mvn::asm_
