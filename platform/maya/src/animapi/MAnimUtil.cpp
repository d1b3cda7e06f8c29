/*
 * Tells whether plugs are animated by walking down from a plug through its elements and children
 * and collecting the curves that drive them directly. A curve that reaches a plug through another
 * node is not found. All the queries share this walk, and a null plug or an object that is not a
 * node fails with kInvalidParameter.
 */
#include "anim/animcurve.h"
#include "dg/plugs.h"

#include <maya/MAnimUtil.h>
#include <maya/MFnDependencyNode.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
void curvesOf(const mimpl::PlugAddr& plug, bool children, std::vector<mimpl::Node*>& out) {
  if (mimpl::Node* c = mimpl::drivingCurve(plug)) out.push_back(c);
  if (!children) return;
  mimpl::Attribute* a = plug.attribute();
  // An array is expanded by its existing elements first, because the child attributes belong to
  // each element.
  if (mimpl::isArrayPlug(plug)) {
    for (int index : mimpl::existingElements(plug)) curvesOf(mimpl::elementPlug(plug, index), true, out);
    return;
  }
  for (unsigned int i = 0; i < a->children.size(); ++i) curvesOf(mimpl::childPlug(plug, i), true, out);
}
}  // namespace

bool MAnimUtil::isAnimated(const MPlug& plug, bool checkParent, MStatus* status) {
  if (status) *status = plug.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess;
  if (plug.isNull()) return false;
  std::vector<mimpl::Node*> curves;
  curvesOf(plug.impl()->addr(), true, curves);
  mimpl::PlugAddr parent;
  // The parent is tested alone, so an animated translateY does not make its sibling translateX
  // count as animated.
  if (checkParent && mimpl::parentPlug(plug.impl()->addr(), parent)) curvesOf(parent, false, curves);
  return !curves.empty();
}

bool MAnimUtil::isAnimated(const MObject& node, bool, MStatus* status) {
  auto* n = dynamic_cast<mimpl::Node*>(node.impl().get());
  if (status) *status = n ? MStatus::kSuccess : MStatus::kInvalidParameter;
  if (!n) return false;
  for (mimpl::Attribute* a : n->topLevelAttributes()) {
    std::vector<mimpl::Node*> curves;
    curvesOf(mimpl::PlugAddr{n, mimpl::pathOf(a)}, true, curves);
    if (!curves.empty()) return true;
  }
  return false;
}

bool MAnimUtil::findAnimation(const MPlug& plug, MObjectArray& curves, MStatus* status) {
  curves.clear();
  if (status) *status = plug.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess;
  if (plug.isNull()) return false;
  std::vector<mimpl::Node*> found;
  curvesOf(plug.impl()->addr(), true, found);
  for (mimpl::Node* c : found) curves.append(MObject(c->self()));
  return curves.length() > 0;
}

OPENMAYA_NAMESPACE_CLOSE
