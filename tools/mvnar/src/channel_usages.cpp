/*
 * Keeps the fixed list of channel usage names and tells whether a name is on it, by a linear
 * search that respects letter case: "baseColor" is found, "basecolor" is not.
 */
#include "mvnar/channel_usages.h"

#include <algorithm>

namespace mvn::mvnar {

const std::vector<std::string>& channelUsages() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<std::string> usages{
      "diffuse", "baseColor", "opacity", "emissive", "ambient", "ambientOcclusion", "mask", "normal", "bump",
      "height", "displacement", "specular", "specularLevel", "specularColor", "glossiness", "roughness",
      "anisotropyLevel", "anisotropyAngle", "transmissive", "reflection", "refraction", "coatWeight",
      "coatSpecularLevel", "coatColor", "coatRoughness", "coatNormal", "environment", "IOR", "scattering",
      "scattering0", "scattering1", "scattering2", "scattering3", "any", "metallic", "panorama", "UNKNOWN"};
  return usages;
}

bool isChannelUsage(const std::string& name) {
  const auto& usages = channelUsages();
  return std::find(usages.begin(), usages.end(), name) != usages.end();
}

}  // namespace mvn::mvnar
