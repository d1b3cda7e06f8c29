/*
 * Translates channel usage texts to enum values and reads an element's channel list into two
 * parallel vectors. The position of a text in the table is its enum value, so the lookup is a
 * plain linear search.
 */
#include "channels.h"

#include "xmlattributes.h"

#include <cstring>

namespace MorvaneAir {

// The order must follow ChannelUse: "normal" is entry 7 and must be value 7. An enum value added
// without a text would leave a null entry for strcmp to read.
const char* const ChannelUseTexts[ChannelUse_Count] = {
    "diffuse",       "baseColor",         "opacity",         "emissive",        "ambient",
    "ambientOcclusion", "mask",           "normal",          "bump",            "height",
    "displacement",  "specular",          "specularLevel",   "specularColor",   "glossiness",
    "roughness",     "anisotropyLevel",   "anisotropyAngle", "transmissive",    "reflection",
    "refraction",    "coatWeight",        "coatSpecularLevel", "coatColor",     "coatRoughness",
    "coatNormal",    "environment",       "IOR",             "scattering",      "scattering0",
    "scattering1",   "scattering2",       "scattering3",     "any",             "metallic",
    "panorama",      "UNKNOWN"};

ChannelUse channelUseFromText(const char* text) {
  for (unsigned i = 0; i < ChannelUse_Count; ++i)
    if (std::strcmp(ChannelUseTexts[i], text) == 0) return static_cast<ChannelUse>(i);
  return ChannelUse_UNKNOWN;
}

void parseChannels(const TiXmlElement& element, vector<string>& names, vector<ChannelUse>& uses) {
  // Cleared before the early return, so an element without channels leaves no earlier entries
  // behind.
  names.clear();
  uses.clear();
  const TiXmlElement* channels = element.FirstChildElement("channels");
  if (channels == nullptr) return;
  for (const TiXmlElement* channel = channels->FirstChildElement("channel"); channel != nullptr;
       channel = channel->NextSiblingElement("channel")) {
    const char* text = attributeOrEmpty(*channel, "names");
    names.emplace_back(text);
    // Both vectors grow together, so index i is the same channel in each. An unrecognised text is
    // kept in names and paired with ChannelUse_UNKNOWN.
    uses.push_back(channelUseFromText(text));
  }
}

}  // namespace MorvaneAir
