/*
 * Keeps the registered override creators in one process-wide list and picks the best one for a
 * node type. A creator is identified by its classification together with its registrant, and both
 * are needed to remove it.
 */
#include "render/overridecreators.h"

#include <algorithm>

namespace mimpl {
namespace render {

OverrideCreators& OverrideCreators::get() {
  static OverrideCreators creators;
  return creators;
}

bool OverrideCreators::add(const OverrideCreator& creator) {
  if (creator.classification.empty() || !creator.creator) return false;
  for (auto& c : mCreators)
    if (c.classification == creator.classification && c.registrant == creator.registrant) return false;
  mCreators.push_back(creator);
  return true;
}

bool OverrideCreators::remove(const std::string& classification, const std::string& registrant) {
  auto it = std::find_if(mCreators.begin(), mCreators.end(), [&](const OverrideCreator& c) {
    return c.classification == classification && c.registrant == registrant;
  });
  if (it == mCreators.end()) return false;
  mCreators.erase(it);
  return true;
}

const OverrideCreator* OverrideCreators::forNodeClassification(const std::string& classification) const {
  const OverrideCreator* best = nullptr;
  size_t start = 0;
  // An element runs up to the next colon or the end. After the last one, start becomes size + 1,
  // which ends the loop.
  while (start <= classification.size()) {
    size_t end = classification.find(':', start);
    if (end == std::string::npos) end = classification.size();
    std::string element = classification.substr(start, end - start);
    if (element.rfind("drawdb/", 0) == 0) {
      for (auto& c : mCreators) {
        // The added slash keeps matches on whole segments: "drawdb/shader" fits
        // "drawdb/shader/surface", but "drawdb/sha" does not.
        bool matches = element == c.classification ||
                       (element.rfind(c.classification + "/", 0) == 0);
        // The comparison is strict, so between equally long matches the first one found stays.
        if (matches && (!best || c.classification.size() > best->classification.size())) best = &c;
      }
    }
    start = end + 1;
  }
  return best;
}

std::vector<OverrideCreator> OverrideCreators::registeredBy(const std::string& plugin) const {
  std::vector<OverrideCreator> out;
  // An empty name gives an empty list rather than the creators that belong to no plug-in.
  for (auto& c : mCreators)
    if (!plugin.empty() && c.plugin == plugin) out.push_back(c);
  return out;
}

}  // namespace render
}  // namespace mimpl
