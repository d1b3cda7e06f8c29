/*
 * Keeps the registered node types and finds them by name or id. A removed type is set aside rather
 * than freed, and retireInstances separately shuts down its nodes.
 */
#include "dg/nodetype.h"

#include "dg/node.h"
#include "system/session.h"

#include <algorithm>

namespace mimpl {

Attribute* NodeType::findAttribute(const std::string& n) const {
  for (auto& top : attributes) {
    std::vector<Attribute*> tree;
    collectTree(top.get(), tree);
    // Either name matches, so the first attribute in tree order wins, without the long-name
    // preference of Node::findAttribute.
    for (Attribute* a : tree)
      if (a->longName == n || a->shortName == n) return a;
  }
  return nullptr;
}

void NodeType::retireInstances() {
  for (auto& weak : instances) {
    NodePtr node = weak.lock();
    if (!node) continue;
    // The node leaves the scene while its user object still exists.
    if (node->inScene) Session::get().scene.remove(node);
    node->alive = false;
    node->user.reset();
  }
  instances.clear();
}

NodeType* NodeTypeRegistry::find(const std::string& name) const {
  for (auto& t : mTypes)
    if (t->name == name) return t.get();
  return nullptr;
}

NodeType* NodeTypeRegistry::find(unsigned int id) const {
  for (auto& t : mTypes)
    if (t->id == id) return t.get();
  return nullptr;
}

bool NodeTypeRegistry::add(std::unique_ptr<NodeType> type) {
  // Ids must be unique too, so only one type can keep the default id 0. A refused type is
  // destroyed along with the parameter.
  if (type->name.empty() || find(type->name) || find(type->id)) return false;
  mTypes.push_back(std::move(type));
  return true;
}

void NodeTypeRegistry::remove(NodeType* type) {
  for (auto it = mTypes.begin(); it != mTypes.end(); ++it) {
    if (it->get() != type) continue;
    mRetired.push_back(std::move(*it));
    mTypes.erase(it);
    // The erase has invalidated the iterator, so the loop must end here.
    return;
  }
}

std::vector<NodeType*> NodeTypeRegistry::all() const {
  std::vector<NodeType*> out;
  for (auto& t : mTypes) out.push_back(t.get());
  return out;
}

}  // namespace mimpl
