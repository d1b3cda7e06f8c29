#pragma once
// Files that nodes refer to. Plug-in nodes report them through MPxNode::getFilesToArchive and the
// external-content pair (getExternalContent / setExternalContent); built-in nodes through their
// attributes used as file names.
#include "dg/node.h"

#include <string>
#include <vector>

namespace mimpl {

// The files `node` uses, as file -query -list reports them.
std::vector<std::string> filesToArchive(Node& node);

struct ExternalContent {
  std::string key;         // the entry's name, usually the attribute's
  std::string unresolved;  // the location as the node stores it
  std::string resolved;    // the location found on disk, empty when not resolved
};
std::vector<ExternalContent> externalContent(Node& node);
// Gives entries of `node` new locations (key, location); false when the node took none of them.
bool setExternalContent(Node& node, const std::vector<std::pair<std::string, std::string>>& locations);

}  // namespace mimpl
