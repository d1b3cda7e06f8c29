/*
 * Gives access to one node of the scene through the object held in mObject: its name and type, its
 * attributes, its plugs and its connections. The methods that need the node fetch it anew through
 * nodeOf, so a function set whose node has been removed fails cleanly instead of using stale data.
 * The create overloads make a node through the session's type registry and scene and then attach
 * to it. Results are reported through an optional status, with an empty value on failure.
 */
#include "dg/connections.h"
#include "dg/dynamicattributes.h"
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
std::shared_ptr<mimpl::Node> nodeOf(const MObject& o) {
  auto n = std::dynamic_pointer_cast<mimpl::Node>(o.impl());
  // An object can hold on to a node that is no longer alive in the scene; it is treated like a
  // null one. The shared pointer returned keeps the node in memory for the length of the call.
  return n && n->alive ? n : nullptr;
}
void report(MStatus* status, bool ok) {
  if (status) *status = ok ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
MObject createOf(mimpl::NodeType* type, const MString& name, MStatus* status) {
  // An unknown type and a type flagged as defaultNodeType are refused alike, before anything is
  // instantiated.
  if (!type || type->defaultNodeType) {
    report(status, false);
    return MObject();
  }
  auto node = mimpl::Session::get().scene.instantiate(type, name.asChar(), true);
  report(status, true);
  return MObject(node);
}
}  // namespace

MFnDependencyNode::MFnDependencyNode() = default;
MFnDependencyNode::MFnDependencyNode(const MObject& node, MStatus* status) {
  MStatus s = setObject(node);
  if (status) *status = s;
}
MFn::Type MFnDependencyNode::type() const { return MFn::kDependencyNode; }
// Whether the object holds a live node is passed to attach, whose status is the result.
MStatus MFnDependencyNode::setObject(const MObject& o) { return attach(o, nodeOf(o) != nullptr); }

MObject MFnDependencyNode::create(const MTypeId& id, MStatus* status) { return create(id, MString(), status); }
MObject MFnDependencyNode::create(const MTypeId& id, const MString& name, MStatus* status) {
  // Assigned on failure too: the function set then holds a null object and no longer refers to the
  // node it had before.
  mObject = createOf(mimpl::Session::get().types.find(id.id()), name, status);
  return mObject;
}
MObject MFnDependencyNode::create(const MString& typeName, MStatus* status) { return create(typeName, MString(), status); }
MObject MFnDependencyNode::create(const MString& typeName, const MString& name, MStatus* status) {
  mObject = createOf(mimpl::Session::get().types.find(std::string(typeName.asChar())), name, status);
  return mObject;
}

MString MFnDependencyNode::name(MStatus* status) const {
  auto n = nodeOf(mObject);
  report(status, n != nullptr);
  return n ? MString(n->name.c_str()) : MString();
}
MString MFnDependencyNode::absoluteName(MStatus* status) const { return MString(":") + name(status); }
MString MFnDependencyNode::setName(const MString& newName, bool, MStatus* status) {
  auto n = nodeOf(mObject);
  // An empty name is refused and default nodes keep theirs. The current name is still returned in
  // that case, so only the status tells that nothing changed.
  if (!n || newName.length() == 0 || n->isDefault) {
    report(status, false);
    return n ? MString(n->name.c_str()) : MString();
  }
  report(status, true);
  // Returns what rename reports, not the name asked for, so callers should go on with the returned
  // name.
  return MString(mimpl::Session::get().scene.rename(n.get(), newName.asChar()).c_str());
}
MTypeId MFnDependencyNode::typeId(MStatus* status) const {
  auto n = nodeOf(mObject);
  report(status, n != nullptr);
  return n ? MTypeId(n->type->id) : MTypeId();
}
MString MFnDependencyNode::typeName(MStatus* status) const {
  auto n = nodeOf(mObject);
  report(status, n != nullptr);
  return n ? MString(n->type->name.c_str()) : MString();
}
MString MFnDependencyNode::pluginName(MStatus* status) const {
  auto n = nodeOf(mObject);
  report(status, n != nullptr);
  return n ? MString(n->type->plugin.c_str()) : MString();
}
MString MFnDependencyNode::classification(const MString& nodeTypeName) {
  mimpl::NodeType* t = mimpl::Session::get().types.find(std::string(nodeTypeName.asChar()));
  // An unknown type and a type registered without a classification both give an empty string.
  return t ? MString(t->classification.c_str()) : MString();
}

MPlug MFnDependencyNode::findPlug(const MString& attributeName, bool, MStatus* status) const {
  auto n = nodeOf(mObject);
  mimpl::Path path;
  std::string error;
  // The node is tested first because the parser takes it by reference. The text is parsed as a
  // path, and the error message it may produce is dropped; callers see only the status.
  bool ok = n && mimpl::parseAttributePath(*n, attributeName.asChar(), path, error);
  report(status, ok);
  if (!ok) return MPlug();
  auto r = std::make_shared<mimpl::PlugRef>();
  // The plug shares ownership of the node, so it does not depend on this function set staying
  // around.
  r->node = n;
  r->path = path;
  return MPlug(std::shared_ptr<const mimpl::PlugRef>(r));
}
MPlug MFnDependencyNode::findPlug(const MObject& attribute, bool, MStatus* status) const {
  auto n = nodeOf(mObject);
  // The MPlug constructor decides whether the pair fits; a null plug is what marks failure here.
  MPlug plug = n ? MPlug(mObject, attribute) : MPlug();
  report(status, !plug.isNull());
  return plug;
}
MPlug MFnDependencyNode::findPlug(const MString& attributeName, MStatus* status) const {
  return findPlug(attributeName, true, status);
}
MPlug MFnDependencyNode::findPlug(const MObject& attribute, MStatus* status) const { return findPlug(attribute, true, status); }

unsigned int MFnDependencyNode::attributeCount(MStatus* status) const {
  auto n = nodeOf(mObject);
  report(status, n != nullptr);
  return n ? static_cast<unsigned int>(n->allAttributes().size()) : 0;
}
MObject MFnDependencyNode::attribute(unsigned int index, MStatus* status) const {
  auto n = nodeOf(mObject);
  // Without a node the list is empty, so each index is out of range and the one check below covers
  // both errors.
  std::vector<mimpl::Attribute*> all = n ? n->allAttributes() : std::vector<mimpl::Attribute*>{};
  bool ok = index < all.size();
  report(status, ok);
  // Sharing ownership with the attribute lets the returned object outlive this call.
  return ok ? MObject(all[index]->shared_from_this()) : MObject();
}
MObject MFnDependencyNode::attribute(const MString& attributeName, MStatus* status) const {
  auto n = nodeOf(mObject);
  mimpl::Attribute* a = n ? n->findAttribute(attributeName.asChar()) : nullptr;
  report(status, a != nullptr);
  return a ? MObject(a->shared_from_this()) : MObject();
}
bool MFnDependencyNode::hasAttribute(const MString& attributeName, MStatus* status) const {
  auto n = nodeOf(mObject);
  // A missing attribute is not an error here: the status is success and the result false.
  // attribute(name), in contrast, reports a failure for the same name.
  report(status, n != nullptr);
  return n && n->findAttribute(attributeName.asChar());
}
MFnDependencyNode::MAttrClass MFnDependencyNode::attributeClass(const MObject& attribute, MStatus* status) const {
  auto n = nodeOf(mObject);
  auto* a = dynamic_cast<mimpl::Attribute*>(attribute.impl().get());
  // An attribute of another node is refused, even if this node has one of the same name.
  if (!n || !a || !n->ownsAttribute(a)) {
    report(status, false);
    return kInvalidAttr;
  }
  report(status, true);
  return n->isDynamic(a) ? kLocalDynamicAttr : kNormalAttr;
}
MStatus MFnDependencyNode::addAttribute(const MObject& attribute) {
  auto n = nodeOf(mObject);
  auto a = std::dynamic_pointer_cast<mimpl::Attribute>(attribute.impl());
  std::string error;
  // The checks run left to right, so the helper is called only with a node and an attribute. Its
  // error text is not passed on.
  if (!n || !a || !mimpl::addDynamicAttribute(n.get(), a, error)) return MStatus::kInvalidParameter;
  return MStatus::kSuccess;
}
MStatus MFnDependencyNode::removeAttribute(const MObject& attribute) {
  auto n = nodeOf(mObject);
  auto* a = dynamic_cast<mimpl::Attribute*>(attribute.impl().get());
  std::string error;
  if (!n || !a || !mimpl::removeDynamicAttribute(n.get(), a, error)) return MStatus::kInvalidParameter;
  return MStatus::kSuccess;
}
MStatus MFnDependencyNode::getConnections(MPlugArray& plugs) const {
  // Cleared before the node is checked, so a failed call leaves an empty array and not old plugs.
  plugs.clear();
  auto n = nodeOf(mObject);
  if (!n) return MStatus::kInvalidParameter;
  std::vector<mimpl::Path> seen;
  for (auto& c : mimpl::connectionsOf(n.get())) {
    // Each connection is a pair of ends; this picks the end on our node.
    const mimpl::PlugAddr& mine = c.first.node == n.get() ? c.first : c.second;
    bool dup = false;
    // A plug takes part in one pair per connection. An output feeding three inputs shows up three
    // times with the same path and must be listed once.
    for (auto& p : seen) dup |= p == mine.path;
    if (dup) continue;
    seen.push_back(mine.path);
    auto r = std::make_shared<mimpl::PlugRef>();
    r->node = n;
    r->path = mine.path;
    plugs.append(MPlug(std::shared_ptr<const mimpl::PlugRef>(r)));
  }
  return MStatus::kSuccess;
}
MPxNode* MFnDependencyNode::userNode(MStatus* status) const {
  auto n = nodeOf(mObject);
  // Only types registered with a creator have a node object to show to callers; registerNode
  // requires one. The pointer returned is borrowed: the node keeps ownership.
  bool ok = n && n->user && n->type && n->type->creator;
  report(status, ok);
  return ok ? n->user.get() : nullptr;
}
bool MFnDependencyNode::isLocked(MStatus* status) const {
  report(status, nodeOf(mObject) != nullptr);
  // No node is ever reported as locked, yet the status still tells whether there is a node.
  return false;
}
bool MFnDependencyNode::isDefaultNode(MStatus* status) const {
  auto n = nodeOf(mObject);
  report(status, n != nullptr);
  return n && n->isDefault;
}

OPENMAYA_NAMESPACE_CLOSE
