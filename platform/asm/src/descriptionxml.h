// Finding the description in XML text, as the framework does: the "mvndescription" element at the top
// level of a document that TinyXML parses without error.
#pragma once

#include <tinyxml.h>

#include <string>

namespace mvn::asm_ {

// Parses `text` into `document`; the description root element, or null (also for text nested too deeply
// to parse safely).
const TiXmlElement* parseDescription(TiXmlDocument& document, const std::string& text);
// Whether an archive entry is a description.
bool isDescriptionXml(const std::string& data);

}  // namespace mvn::asm_
