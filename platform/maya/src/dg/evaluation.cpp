/*
 * Evaluates plugs lazily: a write only sets dirty flags downstream, and readValue does the work
 * when a value is asked for. A read tries an override, then the cached value, then pulls from the
 * effective source or, without one, runs the node's compute and takes the result from the slot.
 * The dirty flag tells whether a cached value can be reused, and the evaluating flag stops reads
 * that loop back on themselves. Dirtying follows connections, attributeAffects and
 * setDependentsDirty, with a visited set to end cycles.
 */
#include "dg/evaluation.h"

#include "dg/connections.h"
#include "dg/plugoverride.h"
#include "dg/plugs.h"
#include "messages/callbacks.h"
#include "system/session.h"

#include <maya/MDataBlock.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>

#include <set>

namespace mimpl {

namespace {
MPlug toMPlug(const PlugAddr& p) {
  auto ref = std::make_shared<PlugRef>();
  ref->node = p.node->self();
  ref->path = p.path;
  return MPlug(std::shared_ptr<const PlugRef>(ref));
}

Value defaultOf(const PlugAddr& p) {
  Attribute* a = p.attribute();
  return a ? a->defaultOrEmpty() : Value();
}

// Calls compute for `plug`; a child that the node does not handle is computed through its parent.
void compute(const PlugAddr& plug) {
  Node* node = plug.node;
  if (!node->user) return;
  MDataBlock block(node->self());
  MStatus status = node->user->compute(toMPlug(plug), block);
  if (status == MStatus::kUnknownParameter) {
    PlugAddr parent;
    // The parent is computed only while dirty. If the node handles just the compound, reading its
    // first child computes and cleans the parent; reading the second child then finds the parent
    // clean and takes the value already stored.
    if (parentPlug(plug, parent) && isDirty(parent)) {
      Slot& ps = node->slot(parent.path);
      // Keeps a read made inside the parent's compute from starting that compute again.
      if (!ps.evaluating) {
        ps.evaluating = true;
        MStatus parentStatus = node->user->compute(toMPlug(parent), block);
        ps.evaluating = false;
        if (parentStatus != MStatus::kUnknownParameter) markClean(parent);
      }
    }
  }
}

void collectDependents(const PlugAddr& plug, std::vector<PlugAddr>& out) {
  for (auto& d : destinations(plug)) out.push_back(d);
  // A compound's connections carry its children, and a child's value reaches its parent's destinations.
  Attribute* a = plug.attribute();
  PlugAddr parent;
  if (parentPlug(plug, parent)) {
    size_t index = 0;
    for (size_t i = 0; i < parent.attribute()->children.size(); ++i)
      if (parent.attribute()->children[i].get() == a) index = i;
    // Children are paired by position: a change to child 2 dirties child 2 of each plug the parent
    // feeds, and a destination with too few children is left out.
    for (auto& d : destinations(parent))
      if (index < d.attribute()->children.size()) out.push_back(childPlug(d, static_cast<unsigned int>(index)));
  }
  // attributeAffects, declared on this attribute or on one of its ancestors.
  for (const Attribute* owner = a; owner; owner = owner->parent)
    for (Attribute* target : owner->affects) out.push_back(PlugAddr{plug.node, pathOf(target)});
}
}  // namespace

Value storedValue(const PlugAddr& plug) {
  const Slot* s = plug.node->findSlot(plug.path);
  if (s && s->hasValue) return s->value;
  return defaultOf(plug);
}

Value readValue(const PlugAddr& plug) {
  if (!plug.node || plug.path.empty()) return Value();
  // Overrides are looked up before the dirty flag and the connections, so using one leaves the
  // slot as it was.
  if (const Value* standIn = findPlugOverride(plug)) return *standIn;
  Attribute* a = plug.attribute();
  if (a->isCompound() || a->kind == AttrKind::Message || isArrayPlug(plug)) return Value();
  Slot& s = plug.node->slot(plug.path);
  // Reached when evaluating a plug leads back to it, through a connection cycle or a compute that
  // reads its own output. Returning the last value ends the recursion.
  if (s.evaluating) return s.hasValue ? s.value : defaultOf(plug);
  PlugAddr source;
  if (effectiveSource(plug, source)) {
    // A clean plug that has a value answers from its slot without touching the source.
    if (s.dirty || !s.hasValue) {
      s.evaluating = true;
      Value v = readValue(source);
      // Looked up afresh because the nested read can run node code that changes this node's slots.
      Slot& again = plug.node->slot(plug.path);
      again.evaluating = false;
      if (v.kind == Value::Number && a->kind == AttrKind::Numeric) v.number = storeAs(a->numericType, v.number);
      again.value = v;
      // None from the source does not count as a cached value: hasValue stays false and the next
      // read pulls again.
      again.hasValue = v.kind != Value::None;
      again.dirty = false;
      return v;
    }
    return s.value;
  }
  if (s.dirty) {
    s.evaluating = true;
    compute(plug);
    Slot& again = plug.node->slot(plug.path);
    again.evaluating = false;
    // A plug that compute did not handle keeps its stored value.
    again.dirty = false;
    return again.hasValue ? again.value : defaultOf(plug);
  }
  return s.hasValue ? s.value : defaultOf(plug);
}

void setValue(const PlugAddr& plug, const Value& value, bool notify) {
  Attribute* a = plug.attribute();
  if (!a) return;
  Value v = value;
  if (v.kind == Value::Number && a->kind == AttrKind::Numeric) v.number = storeAs(a->numericType, v.number);
  Slot& s = plug.node->slot(plug.path);
  bool newElement = false;
  s.value = v;
  s.hasValue = true;
  s.dirty = false;
  // Every array ancestor taken at an index now has that element.
  for (size_t i = 0; i < plug.path.size(); ++i) {
    if (plug.path[i].index < 0) continue;
    Path arrayPath(plug.path.begin(), plug.path.begin() + static_cast<long>(i) + 1);
    arrayPath.back().index = -1;
    // For a[2].b, the step at a gives the array path a with index -1, and 2 goes into its
    // elements. The insert is new only the first time, and that adds kAttributeArrayAdded to the
    // message.
    newElement |= plug.node->slot(arrayPath).elements.insert(plug.path[i].index).second;
  }
  // Comes before the callback, so a listener that reads downstream plugs gets values based on the
  // new one.
  dirtyDependents(plug);
  if (notify) {
    int message = MNodeMessage::kAttributeSet | (newElement ? MNodeMessage::kAttributeArrayAdded : 0);
    Session::get().callbacks.fireAttributeChanged(plug.node, message, plug, nullptr);
  }
}

void storeValue(const PlugAddr& plug, const Value& value) {
  Attribute* a = plug.attribute();
  // The dirty flag is left alone here; readValue or markClean clears it after compute.
  Slot& s = plug.node->slot(plug.path);
  s.value = value;
  if (s.value.kind == Value::Number && a && a->kind == AttrKind::Numeric)
    s.value.number = storeAs(a->numericType, s.value.number);
  s.hasValue = true;
}

void restoreValue(const PlugAddr& plug, const Value& value, bool hasValue) {
  Slot& s = plug.node->slot(plug.path);
  // The value goes back without numeric conversion, and hasValue false lets an unconnected plug
  // fall back to its default.
  s.value = value;
  s.hasValue = hasValue;
  s.dirty = false;
  dirtyDependents(plug);
  Session::get().callbacks.fireAttributeChanged(plug.node, MNodeMessage::kAttributeSet, plug, nullptr);
}

void markClean(const PlugAddr& plug) { plug.node->slot(plug.path).dirty = false; }

// Going through slot() makes a computed plug that nobody has touched yet report dirty.
bool isDirty(const PlugAddr& plug) { return plug.node->slot(plug.path).dirty; }

namespace {
void markDirtyVisited(const PlugAddr& plug, std::set<std::pair<Node*, Path>>& visited);

void dirtyDependentsVisited(const PlugAddr& plug, std::set<std::pair<Node*, Path>>& visited) {
  std::vector<PlugAddr> targets;
  collectDependents(plug, targets);
  Node* node = plug.node;
  if (node->user && node->alive) {
    // In addition to attributeAffects and connections, the node names plugs of its own to dirty.
    MPlugArray extra;
    node->user->setDependentsDirty(toMPlug(plug), extra);
    for (unsigned int i = 0; i < extra.length(); ++i) {
      // A node may name only its own plugs; those of other nodes are ignored.
      const auto& ref = extra[i].impl();
      if (ref && ref->node.get() == node) targets.push_back(ref->addr());
    }
  }
  for (auto& t : targets) markDirtyVisited(t, visited);
}

void markDirtyVisited(const PlugAddr& plug, std::set<std::pair<Node*, Path>>& visited) {
  // The visited set ends the walk, not the dirty flag: a plug that is already dirty is still
  // followed, since plugs beyond it may be clean.
  if (!plug.node || !visited.insert({plug.node, plug.path}).second) return;
  Slot& slot = plug.node->slot(plug.path);
  bool wasClean = !slot.dirty;
  slot.dirty = true;
  // Callbacks hear of the change from clean to dirty, not of repeats.
  if (wasClean) Session::get().callbacks.fireNodeDirtyPlug(plug);
  Attribute* a = plug.attribute();
  if (a)
    for (unsigned int i = 0; i < a->children.size(); ++i) markDirtyVisited(childPlug(plug, i), visited);
  dirtyDependentsVisited(plug, visited);
}
}  // namespace

void markDirty(const PlugAddr& plug) {
  std::set<std::pair<Node*, Path>> visited;
  markDirtyVisited(plug, visited);
}

void dirtyDependents(const PlugAddr& plug) {
  std::set<std::pair<Node*, Path>> visited;
  // Counting the plug as visited keeps a cycle from dirtying it, so a value just written by
  // setValue stays clean.
  visited.insert({plug.node, plug.path});
  dirtyDependentsVisited(plug, visited);
}

}  // namespace mimpl
