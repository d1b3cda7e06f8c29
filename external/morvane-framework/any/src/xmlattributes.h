// Attribute reading for description and preset XML: absent attributes read as empty text.
#pragma once

#include "morvane/framework/callbacks.h"

#include <cstring>
#include <tinyxml.h>

namespace MorvaneAir {

inline const char* attributeOrEmpty(const TiXmlElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value != nullptr ? value : "";
}

inline string attributeText(const TiXmlElement& element, const char* name) {
  return string(attributeOrEmpty(element, name));
}

inline bool attributeIs(const TiXmlElement& element, const char* name, const char* expected) {
  const char* value = element.Attribute(name);
  return value != nullptr && std::strcmp(value, expected) == 0;
}

}  // namespace MorvaneAir
