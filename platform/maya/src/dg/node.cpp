/*
 * Answers type and attribute queries for a node and keeps its slots, the per-plug state that
 * evaluation and connections work on. Attributes come from the list shared by all nodes of the
 * type and from the node's own dynamic ones, and name lookups cover both. Slots appear on first
 * use through slot(), while findSlot only looks.
 */
#include "dg/node.h"

#include <maya/MPxNode.h>

#include <algorithm>

namespace mimpl {

Node::Node(NodeType* t) : type(t) {}
Node::~Node() = default;

MFn::Type Node::apiType() const { return type ? type->apiType : MFn::kDependencyNode; }

bool Node::hasFn(MFn::Type t) const {
  if (t == MFn::kBase || t == MFn::kDependencyNode || t == MFn::kNamedObject || t == apiType()) return true;
  MFn::Type own = apiType();
  if (t == MFn::kAnimCurve)
    return own == MFn::kAnimCurveTimeToDistance || own == MFn::kAnimCurveTimeToAngular ||
           own == MFn::kAnimCurveTimeToUnitless;
  if (t == MFn::kTexture2d) return own == MFn::kFileTexture;
  return false;
}

std::vector<Attribute*> Node::topLevelAttributes() const {
  std::vector<Attribute*> out;
  if (type)
    for (auto& a : type->attributes) out.push_back(a.get());
  for (auto& a : dynamicAttributes) out.push_back(a.get());
  return out;
}

std::vector<Attribute*> Node::allAttributes() const {
  std::vector<Attribute*> out;
  for (Attribute* a : topLevelAttributes()) collectTree(a, out);
  return out;
}

Attribute* Node::findAttribute(const std::string& n) const {
  // Long names win over short ones: a search for "r" finds the attribute whose long name is "r"
  // even when an earlier one has "r" as its short name.
  for (Attribute* a : allAttributes())
    if (a->longName == n) return a;
  for (Attribute* a : allAttributes())
    if (a->shortName == n) return a;
  return nullptr;
}

bool Node::ownsAttribute(const Attribute* attribute) const {
  if (!attribute) return false;
  // The lists hold only top-level attributes, so a child is judged by the top of its tree.
  const Attribute* top = attribute->topLevel();
  for (Attribute* a : topLevelAttributes())
    if (a == top) return true;
  return false;
}

bool Node::isDynamic(const Attribute* attribute) const {
  if (!attribute) return false;
  const Attribute* top = attribute->topLevel();
  for (auto& a : dynamicAttributes)
    if (a.get() == top) return true;
  return false;
}

Slot& Node::slot(const Path& path) {
  auto it = slots.find(path);
  if (it != slots.end()) return it->second;
  // Inserting into a std::map leaves references to other slots valid, so callers may hold one slot
  // while asking for another.
  Slot& s = slots[path];
  Attribute* a = path.empty() ? nullptr : path.back().attribute;
  // Computed attributes start dirty so that their first read computes them.
  s.dirty = a && (a->affected || (a->parent && a->topLevel()->affected));
  return s;
}

const Slot* Node::findSlot(const Path& path) const {
  auto it = slots.find(path);
  // Callers take null to mean no source, no lock and no stored value.
  return it == slots.end() ? nullptr : &it->second;
}

void Node::attachUser(MPxNode* userNode) {
  // Takes ownership and destroys the previous user object; null only drops it.
  user.reset(userNode);
  if (userNode) userNode->mNode = this;
}

}  // namespace mimpl
