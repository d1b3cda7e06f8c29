/*
 * Owns the scene's nodes and moves them through their stages: instantiate builds a node and holds
 * it in mPending, insert moves it to mNodes and announces it, and remove takes it out again. Both
 * lists are searched when a name is chosen, so a node still waiting already reserves its name,
 * while find and match see inserted nodes only. Session callbacks fire around these changes, and
 * clear and ensureDefaultNodes are built from the same steps.
 */
#include "dg/scene.h"

#include "dg/connections.h"
#include "messages/callbacks.h"
#include "system/session.h"

#include <maya/MPxNode.h>

#include <algorithm>
#include <cctype>

namespace mimpl {

bool wildcardMatch(const char* p, const char* t) {
  // Iterative matcher with backtracking on the last "*".
  const char* star = nullptr;
  // Text position where the part after the last "*" was last tried. On a mismatch the star
  // swallows one more character: "*ab" against "aab" fails at the second "a", restarts there and
  // matches.
  const char* resume = nullptr;
  while (*t) {
    if (*p == '?' || *p == *t) {
      ++p;
      ++t;
    } else if (*p == '*') {
      star = p++;
      resume = t;
    } else if (star) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

// `self` is skipped so that a node never clashes with its own current name.
bool Scene::taken(const std::string& name, const Node* self) const {
  for (auto* list : {&mNodes, &mPending})
    for (auto& n : *list)
      if (n.get() != self && n->name == name) return true;
  return false;
}

std::string Scene::uniqueName(const std::string& wanted, const Node* self) const {
  std::string clean;
  for (char c : wanted) clean += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#') ? c : '_';
  if (clean.empty()) clean = "node";
  if (std::isdigit(static_cast<unsigned char>(clean[0]))) clean = "_" + clean;
  // "file#" asks for a number even when "file" is free, so it becomes "file1" if that is unused.
  bool numbered = clean.back() == '#';
  while (!clean.empty() && clean.back() == '#') clean.pop_back();
  if (clean.empty()) clean = "node";
  if (!numbered && !taken(clean, self)) return clean;
  // Split a trailing number so that "file1" continues as "file2".
  size_t digits = clean.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(clean[digits - 1]))) --digits;
  std::string stem = clean.substr(0, digits);
  long long number = 1;
  // Ten or more trailing digits are not parsed, which keeps stoll in range; counting then starts
  // at 1.
  if (digits < clean.size() && clean.size() - digits < 10) number = std::stoll(clean.substr(digits));
  if (stem.empty()) stem = "_";
  for (;; ++number) {
    std::string candidate = stem + std::to_string(number);
    if (!taken(candidate, self)) return candidate;
  }
}

// The node joins mPending before postConstructor runs, so nodes created from there cannot take its
// name. With insertNow false it stays pending until insert is called.
NodePtr Scene::instantiate(NodeType* type, const std::string& name, bool insertNow) {
  auto node = std::make_shared<Node>(type);
  node->name = uniqueName(name.empty() ? type->name + "1" : name, node.get());
  MPxNode* user = nullptr;
  if (type->creator)
    user = static_cast<MPxNode*>(type->creator());
  else if (type->builtinCreator)
    user = type->builtinCreator();
  node->attachUser(user);
  type->instances.push_back(node);
  mPending.push_back(node);
  if (node->user) node->user->postConstructor();
  if (insertNow) insert(node);
  return node;
}

void Scene::insert(const NodePtr& node) {
  mPending.erase(std::remove(mPending.begin(), mPending.end(), node), mPending.end());
  if (std::find(mNodes.begin(), mNodes.end(), node) != mNodes.end()) return;
  // Chosen again because a removed node is in neither list, so its old name may have been taken
  // before it is put back.
  node->name = uniqueName(node->name, node.get());
  node->inScene = true;
  mNodes.push_back(node);
  Session::get().callbacks.fireNodeAdded(node.get());
}

void Scene::remove(const NodePtr& node) {
  auto it = std::find(mNodes.begin(), mNodes.end(), node);
  if (it == mNodes.end()) return;
  // Fired while the node is still listed and before disconnectAll, so listeners can look at it in
  // place.
  Session::get().callbacks.fireNodePreRemoval(node.get());
  disconnectAll(node.get());
  // Searched afresh because `it` goes stale if a callback inserts a node and mNodes reallocates.
  mNodes.erase(std::find(mNodes.begin(), mNodes.end(), node));
  node->inScene = false;
  Session::get().callbacks.fireNodeRemoved(node.get());
}

std::string Scene::rename(Node* node, const std::string& name) {
  std::string previous = node->name;
  node->name = previous;
  std::string unique = uniqueName(name, node);
  node->name = unique;
  // Listeners hear only of real changes; asking for the name the node already has is silent.
  if (unique != previous) Session::get().callbacks.fireNameChanged(node, previous);
  return unique;
}

NodePtr Scene::find(const std::string& name) const {
  // One leading ":" or "|" is dropped, so "|file1" finds "file1".
  std::string n = !name.empty() && (name[0] == ':' || name[0] == '|') ? name.substr(1) : name;
  for (auto& node : mNodes)
    if (node->name == n) return node;
  return nullptr;
}

std::vector<NodePtr> Scene::match(const std::string& pattern) const {
  std::string p = !pattern.empty() && (pattern[0] == ':' || pattern[0] == '|') ? pattern.substr(1) : pattern;
  std::vector<NodePtr> out;
  for (auto& node : mNodes)
    if (wildcardMatch(p.c_str(), node->name.c_str())) out.push_back(node);
  return out;
}

void Scene::clear() {
  // Collected first because remove edits mNodes, which would upset a loop over it. The shared
  // pointers also keep each node valid until its alive flag is cleared, newest node first.
  std::vector<NodePtr> doomed;
  for (auto& n : mNodes)
    if (!n->isDefault) doomed.push_back(n);
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    remove(*it);
    (*it)->alive = false;
  }
  for (auto& n : mNodes) {
    // Default nodes forget the elements that pointed at removed nodes.
    for (auto& [path, slot] : n->slots) slot.elements.clear();
  }
  mPending.clear();
}

void Scene::ensureDefaultNodes() {
  for (NodeType* type : Session::get().types.all()) {
    std::vector<std::string> names = type->defaultNodes;
    if (names.empty() && type->defaultNodeType) names.push_back(type->name + "1");
    for (const std::string& name : names) {
      if (find(name)) continue;
      // Inserted separately so that isDefault is already set when the node-added callback fires.
      // Names already present are skipped, which makes repeated calls harmless.
      NodePtr node = instantiate(type, name, false);
      node->isDefault = true;
      insert(node);
    }
  }
}

}  // namespace mimpl
