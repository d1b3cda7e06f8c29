#pragma once
// Adding and removing the dynamic attributes of one node.
#include "dg/node.h"

#include <string>

namespace mimpl {

// Adds `attribute` (with its children) to `node`; its names must be free on the node.
bool addDynamicAttribute(Node* node, const AttributePtr& attribute, std::string& error);
// Removes a top-level dynamic attribute, its connections and values.
bool removeDynamicAttribute(Node* node, Attribute* attribute, std::string& error);

}  // namespace mimpl
