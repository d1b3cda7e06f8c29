/*
 * Adds and removes dynamic attributes on a node. Both work on a top-level attribute with its whole
 * tree of children, and the owned flag keeps a tree from being added while it belongs to a node.
 * Adding reports after the change and removal before it, so callbacks find the attribute on the
 * node in both cases.
 */
#include "dg/dynamicattributes.h"

#include "dg/connections.h"
#include "dg/plugs.h"
#include "messages/callbacks.h"
#include "system/session.h"

#include <maya/MNodeMessage.h>

#include <algorithm>

namespace mimpl {

bool addDynamicAttribute(Node* node, const AttributePtr& attribute, std::string& error) {
  if (!node || !attribute || attribute->parent) {
    error = "Invalid attribute.";
    return false;
  }
  if (attribute->owned) {
    error = "The attribute '" + attribute->longName + "' already belongs to a node.";
    return false;
  }
  std::vector<Attribute*> tree;
  collectTree(attribute.get(), tree);
  // All names in the tree are checked before anything changes, so a refusal leaves node and
  // attribute untouched.
  for (Attribute* a : tree) {
    for (const std::string* n : {&a->longName, &a->shortName}) {
      if (node->findAttribute(*n)) {
        error = "Found a conflicting attribute name " + *n + " for " + node->name + ".";
        return false;
      }
    }
  }
  for (Attribute* a : tree) {
    a->owned = true;
    a->dynamic = true;
  }
  node->dynamicAttributes.push_back(attribute);
  Session::get().callbacks.fireAttributeChanged(node, MNodeMessage::kAttributeAdded, PlugAddr{node, pathOf(attribute.get())},
                                                nullptr);
  return true;
}

bool removeDynamicAttribute(Node* node, Attribute* attribute, std::string& error) {
  auto it = std::find_if(node->dynamicAttributes.begin(), node->dynamicAttributes.end(),
                         [&](const AttributePtr& a) { return a.get() == attribute; });
  if (it == node->dynamicAttributes.end()) {
    error = "The attribute '" + (attribute ? attribute->longName : std::string()) + "' of node '" + node->name +
            "' is not a dynamic attribute and cannot be deleted.";
    return false;
  }
  // Keeps the tree alive past the erase below, because the raw pointers in tree are used once more
  // to clear owned.
  AttributePtr keep = *it;
  Session::get().callbacks.fireAttributeChanged(node, MNodeMessage::kAttributeRemoved, PlugAddr{node, pathOf(attribute)},
                                                nullptr);
  // Has to come before the slots are erased, so that the plugs at the other ends drop their links
  // to the removed attribute.
  for (auto& c : connectionsOfAttribute(node, attribute)) disconnect(c.first, c.second);
  std::vector<Attribute*> tree;
  collectTree(attribute, tree);
  for (auto s = node->slots.begin(); s != node->slots.end();) {
    // A path starts with its top-level attribute, so the first step alone also catches child and
    // element plugs.
    bool under = std::find(tree.begin(), tree.end(), s->first.front().attribute) != tree.end();
    s = under ? node->slots.erase(s) : std::next(s);
  }
  // Searched again because the callbacks since the first search may have changed the vector and
  // invalidated the iterator.
  node->dynamicAttributes.erase(std::find(node->dynamicAttributes.begin(), node->dynamicAttributes.end(), keep));
  for (Attribute* a : tree) a->owned = false;
  return true;
}

}  // namespace mimpl
