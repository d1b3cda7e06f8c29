// MDGModifier: a list of graph operations, each able to do and undo itself.
#include "anim/animcurve.h"
#include "dg/connections.h"
#include "dg/data.h"
#include "dg/dynamicattributes.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MDGModifier.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnData.h>
#include <maya/MTime.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace mimpl {

// An operation may run several times, as redo calls doIt again after undoIt, so each doIt has to
// record afresh or reuse what its undo needs. It returns false when it could not do its work.
struct Operation {
  virtual ~Operation() = default;
  virtual bool doIt() = 0;
  virtual void undoIt() = 0;
};

// Operations before index done have been run and those from done onwards are waiting. With three
// operations and done at 2, the next doIt starts at index 2 and undoIt starts at index 1.
struct ModifierState {
  std::vector<std::unique_ptr<Operation>> operations;
  size_t done = 0;
};

namespace {

// Shares ownership of the node, so a queued or undone operation can still reach it after it has
// left the scene. The address made by addr holds a raw pointer and is good only while something
// keeps the node.
struct PlugHold {
  NodePtr node;
  Path path;
  PlugAddr addr() const { return PlugAddr{node.get(), path}; }
};

// A null plug gives a hold without a node, so the node has to be tested before addr is used for
// graph calls.
PlugHold holdOf(const MPlug& plug) {
  const auto& r = plug.impl();
  return r ? PlugHold{r->node, r->path} : PlugHold{};
}

// The node object exists from the moment the operation is queued; doIt merely puts it into the
// scene. Redo inserts the same object again, so handles and later operations that refer to it
// still match.
struct CreateNode : Operation {
  NodePtr node;
  bool doIt() override {
    node->alive = true;
    Session::get().scene.insert(node);
    return true;
  }
  void undoIt() override { Session::get().scene.remove(node); }
};

struct SavedConnection {
  PlugHold source, destination;
};

// Turns raw plug addresses into holds that own their nodes, so the list can outlast the removal of
// either end.
std::vector<SavedConnection> saveConnections(const std::vector<std::pair<PlugAddr, PlugAddr>>& list) {
  std::vector<SavedConnection> out;
  for (auto& c : list)
    out.push_back({PlugHold{c.first.node->self(), c.first.path}, PlugHold{c.second.node->self(), c.second.path}});
  return out;
}

// Connections with an end that is not in the scene are skipped, and errors are dropped, since undo
// restores what it can.
void restoreConnections(const std::vector<SavedConnection>& list) {
  std::string error;
  for (auto& c : list)
    if (c.source.node->inScene && c.destination.node->inScene) connect(c.source.addr(), c.destination.addr(), error);
}

// Deletes in three steps: what the callbacks queued, the node itself, then the animation curves
// left without a target. Undo takes the same steps backwards. The two inner modifiers are filled
// on the first run and replayed on redo.
struct DeleteNode : Operation {
  NodePtr node;
  std::vector<SavedConnection> connections;
  std::string name;
  // What the about-to-delete callbacks added; asked once, redone and undone with the deletion.
  std::unique_ptr<MDGModifier> before;
  bool doIt() override {
    if (!node->inScene || node->isDefault) return false;
    if (!before) {
      before = std::make_unique<MDGModifier>();
      // A callback that deletes the node itself is not asked again for it.
      static std::set<Node*> asking;
      // The entry stays until the callbacks' own operations have run. If one of them deletes this
      // node, its nested DeleteNode finds the entry, skips the callbacks and removes the node;
      // without the guard the two would call each other endlessly.
      if (asking.insert(node.get()).second) {
        Session::get().callbacks.fireNodeAboutToDelete(node.get(), *before);
        before->doIt();
        asking.erase(node.get());
      }
    } else {
      before->doIt();
    }
    if (!node->inScene) return true;  // a callback deleted it already
    // Name and connections are read while the node is still in the scene, because undo rebuilds
    // from them. A name that is still empty tells undo that this operation did not remove the node
    // itself.
    name = node->name;
    connections = saveConnections(connectionsOf(node.get()));
    Session::get().scene.remove(node);
    node->alive = false;
    deleteOrphanedCurves();
    return true;
  }
  void undoIt() override {
    // The curves come back first, so that the node's restored connections find them.
    if (curves) curves->undoIt();
    if (!node->inScene && !name.empty()) {
      node->alive = true;
      node->name = name;
      Session::get().scene.insert(node);
      restoreConnections(connections);
    }
    // Last, because it was done first: the callbacks' operations ran while the node was still in
    // the scene.
    if (before) before->undoIt();
  }

 private:
  // Animation curves that drove the node and drive nothing else now go with it, as in Maya.
  std::unique_ptr<MDGModifier> curves;
  // Runs after the node has been removed, because a connection still leading to the node would
  // count as something the curve drives. Redo replays the first selection instead of searching
  // again.
  void deleteOrphanedCurves() {
    if (curves) {
      curves->doIt();
      return;
    }
    curves = std::make_unique<MDGModifier>();
    std::vector<Node*> orphans;
    for (auto& c : connections) {
      Node* source = c.source.node.get();
      // The saved list holds outgoing connections as well, where the source is the node itself;
      // those are passed over along with sources that are not curves.
      if (source == node.get() || !source->inScene || !isAnimCurve(source)) continue;
      bool drivesMore = false;
      for (auto& other : connectionsOf(source)) drivesMore |= other.first.node == source;
      // A curve that drove two plugs of the node turns up twice in the list but may be queued only
      // once.
      if (!drivesMore && std::find(orphans.begin(), orphans.end(), source) == orphans.end()) orphans.push_back(source);
    }
    // Each curve gets a full DeleteNode of its own, so its callbacks fire and curves that drove
    // only that curve go too.
    for (Node* curve : orphans) curves->deleteNode(MObject(curve->self()));
    curves->doIt();
  }
};

struct RenameNode : Operation {
  NodePtr node;
  std::string wanted, previous;
  bool doIt() override {
    if (!node->alive || node->isDefault) return false;
    // Read when the operation runs, not when it is queued, since an earlier operation in the same
    // modifier may have renamed the node.
    previous = node->name;
    Session::get().scene.rename(node.get(), wanted);
    return true;
  }
  void undoIt() override { Session::get().scene.rename(node.get(), previous); }
};

struct Connect : Operation {
  PlugHold source, destination;
  // Checked at run time because earlier operations in the queue can change what may be connected.
  bool doIt() override {
    std::string error;
    if (!canConnect(source.addr(), destination.addr(), false, error)) {
      Session::get().log.error(error);
      return false;
    }
    return connect(source.addr(), destination.addr(), error);
  }
  void undoIt() override { disconnect(source.addr(), destination.addr()); }
};

struct Disconnect : Operation {
  PlugHold source, destination;
  bool wasConnected = false;
  bool doIt() override {
    // Remembered so that undo does not make a connection that was not there before.
    wasConnected = disconnect(source.addr(), destination.addr());
    return wasConnected;
  }
  void undoIt() override {
    std::string error;
    if (wasConnected) connect(source.addr(), destination.addr(), error);
  }
};

struct AddAttribute : Operation {
  NodePtr node;
  AttributePtr attribute;
  bool doIt() override {
    std::string error;
    if (!addDynamicAttribute(node.get(), attribute, error)) {
      Session::get().log.error(error);
      return false;
    }
    return true;
  }
  void undoIt() override {
    std::string error;
    removeDynamicAttribute(node.get(), attribute.get(), error);
  }
};

// Undo has to bring back more than the attribute: its place in the list, its stored values and its
// connections are all recorded before the removal.
struct RemoveAttribute : Operation {
  NodePtr node;
  AttributePtr attribute;
  size_t position = 0;
  std::vector<SavedConnection> connections;
  std::vector<std::pair<Path, Slot>> slots;
  bool doIt() override {
    std::string error;
    for (size_t i = 0; i < node->dynamicAttributes.size(); ++i)
      if (node->dynamicAttributes[i] == attribute) position = i;
    connections = saveConnections(connectionsOfAttribute(node.get(), attribute.get()));
    slots.clear();
    for (auto& [path, slot] : node->slots) {
      // Values of child attributes are kept too, recognised by their top-level attribute being the
      // one removed.
      if (path.front().attribute != attribute.get() && path.front().attribute->topLevel() != attribute.get()) continue;
      Slot copy = slot;
      // Only the value part of the slot is kept. Connections have two ends, so they are made again
      // through connect, which sees both plugs.
      copy.source.reset();
      copy.destinations.clear();
      slots.emplace_back(path, copy);
    }
    if (!removeDynamicAttribute(node.get(), attribute.get(), error)) {
      Session::get().log.error(error);
      return false;
    }
    return true;
  }
  void undoIt() override {
    std::string error;
    if (!addDynamicAttribute(node.get(), attribute, error)) return;
    // Back at its old place among the dynamic attributes, with its values and connections.
    auto& list = node->dynamicAttributes;
    // Adding puts the attribute at the end, so it is taken off there and inserted at its old
    // index. With size, color, tag and color removed from position 1, the list goes from size,
    // tag, color to size, tag and then to size, color, tag. The index is capped at the list length
    // in case the list has become shorter.
    list.pop_back();
    list.insert(list.begin() + static_cast<long>(std::min(position, list.size())), attribute);
    // Values go in before the connections, because assigning a slot replaces it whole and would
    // wipe connection data already restored.
    for (auto& [path, slot] : slots) node->slots[path] = slot;
    restoreConnections(connections);
  }
};

struct SetValue : Operation {
  PlugHold plug;
  Value value;
  Value previous;
  bool hadValue = false;
  bool doIt() override {
    if (!plug.node || !plug.node->alive) return false;
    const Slot* s = plug.node->findSlot(plug.path);
    // A dirty plug's stored value is stale: undo gives back the value it had, evaluated.
    bool evaluate = isDirty(plug.addr());
    // Tells undo whether there was a value to give back or the plug had none stored. A dirty plug
    // counts as having one, since it is evaluated next.
    hadValue = evaluate || (s && s->hasValue);
    previous = evaluate ? readValue(plug.addr()) : storedValue(plug.addr());
    // The value is kept, not moved out, because redo sets it again.
    setValue(plug.addr(), value);
    return true;
  }
  void undoIt() override { restoreValue(plug.addr(), previous, hadValue); }
};

// Undo entries made while the command runs are captured here, so that undoing the modifier undoes
// the command. Redo runs the text again and gathers new entries, which is why the old ones are
// cleared first.
struct RunCommand : Operation {
  std::string text;
  std::vector<UndoQueue::Entry> undoable;
  bool doIt() override {
    Session& session = Session::get();
    undoable.clear();
    session.undo.beginCapture(&undoable);
    bool ok = session.execute(text, nullptr, true);
    // Capture ends before the result is returned, whether or not the command succeeded.
    session.undo.endCapture();
    return ok;
  }
  void undoIt() override {
    // Newest first, as later entries may build on earlier ones.
    for (auto it = undoable.rbegin(); it != undoable.rend(); ++it) (*it)->undoIt();
  }
};

}  // namespace
}  // namespace mimpl

OPENMAYA_NAMESPACE_OPEN

using namespace mimpl;

namespace {
// Succeeds as soon as the operation is stored; problems with the graph itself show up in doIt.
MStatus queue(ModifierState& state, std::unique_ptr<Operation> op) {
  state.operations.push_back(std::move(op));
  return MStatus::kSuccess;
}
bool plugUsable(const MPlug& plug) { return !plug.isNull() && plug.impl()->node->alive; }
// Gives null for an object that is empty or not a node, which the callers turn into
// kInvalidParameter.
NodePtr nodeOf(const MObject& o) { return std::dynamic_pointer_cast<Node>(o.impl()); }
}  // namespace

MDGModifier::MDGModifier() : mState(std::make_unique<ModifierState>()) {}
// Defined here because destroying the unique_ptr needs the complete ModifierState, which this
// source file defines.
MDGModifier::~MDGModifier() = default;

MObject MDGModifier::createNode(const MTypeId& typeId, MStatus* status) {
  NodeType* type = Session::get().types.find(typeId.id());
  if (!type || type->defaultNodeType) {
    if (status) *status = MStatus::kInvalidParameter;
    return MObject();
  }
  auto op = std::make_unique<CreateNode>();
  // Instantiated at once, so the returned object can be used in further calls on this modifier
  // before doIt puts the node into the scene.
  op->node = Session::get().scene.instantiate(type, "", false);
  MObject result(op->node);
  queue(*mState, std::move(op));
  if (status) *status = MStatus::kSuccess;
  return result;
}

MObject MDGModifier::createNode(const MString& typeName, MStatus* status) {
  NodeType* type = Session::get().types.find(std::string(typeName.asChar()));
  if (!type) {
    if (status) *status = MStatus::kInvalidParameter;
    return MObject();
  }
  // Goes through the id version, so types marked as default nodes are refused here as well.
  return createNode(MTypeId(type->id), status);
}

MStatus MDGModifier::deleteNode(const MObject& node) {
  NodePtr n = nodeOf(node);
  if (!n) return MStatus::kInvalidParameter;
  auto op = std::make_unique<DeleteNode>();
  op->node = n;
  return queue(*mState, std::move(op));
}

MStatus MDGModifier::renameNode(const MObject& node, const MString& newName) {
  NodePtr n = nodeOf(node);
  if (!n || newName.length() == 0) return MStatus::kInvalidParameter;
  auto op = std::make_unique<RenameNode>();
  op->node = n;
  op->wanted = newName.asChar();
  return queue(*mState, std::move(op));
}

MStatus MDGModifier::connect(const MObject& sourceNode, const MObject& sourceAttribute, const MObject& destNode,
                             const MObject& destAttribute) {
  return connect(MPlug(sourceNode, sourceAttribute), MPlug(destNode, destAttribute));
}
// The plugs are tested for a live node only; whether they fit together is left to the operation
// when it runs.
MStatus MDGModifier::connect(const MPlug& source, const MPlug& destination) {
  if (!plugUsable(source) || !plugUsable(destination)) return MStatus::kInvalidParameter;
  auto op = std::make_unique<Connect>();
  op->source = holdOf(source);
  op->destination = holdOf(destination);
  return queue(*mState, std::move(op));
}
MStatus MDGModifier::disconnect(const MObject& sourceNode, const MObject& sourceAttribute, const MObject& destNode,
                                const MObject& destAttribute) {
  return disconnect(MPlug(sourceNode, sourceAttribute), MPlug(destNode, destAttribute));
}
MStatus MDGModifier::disconnect(const MPlug& source, const MPlug& destination) {
  if (!plugUsable(source) || !plugUsable(destination)) return MStatus::kInvalidParameter;
  auto op = std::make_unique<Disconnect>();
  op->source = holdOf(source);
  op->destination = holdOf(destination);
  return queue(*mState, std::move(op));
}

MStatus MDGModifier::addAttribute(const MObject& node, const MObject& attribute) {
  NodePtr n = nodeOf(node);
  auto a = std::dynamic_pointer_cast<Attribute>(attribute.impl());
  // Child attributes are refused: they belong to a compound and come with it.
  if (!n || !a || a->parent) return MStatus::kInvalidParameter;
  auto op = std::make_unique<AddAttribute>();
  op->node = n;
  op->attribute = a;
  return queue(*mState, std::move(op));
}

MStatus MDGModifier::removeAttribute(const MObject& node, const MObject& attribute) {
  NodePtr n = nodeOf(node);
  auto a = std::dynamic_pointer_cast<Attribute>(attribute.impl());
  // Restricted to top-level dynamic attributes, the kind that RemoveAttribute can find in the
  // node's list and put back.
  if (!n || !a || !n->isDynamic(a.get()) || a->parent) return MStatus::kInvalidParameter;
  auto op = std::make_unique<RemoveAttribute>();
  op->node = n;
  op->attribute = a;
  return queue(*mState, std::move(op));
}

MStatus MDGModifier::renameAttribute(const MObject& node, const MObject& attribute, const MString& shortName,
                                     const MString& longName) {
  NodePtr n = nodeOf(node);
  auto a = std::dynamic_pointer_cast<Attribute>(attribute.impl());
  if (!n || !a || !n->isDynamic(a.get()) || longName.length() == 0) return MStatus::kInvalidParameter;
  // Renaming is immediate: the attribute objects are shared and carry their names.
  a->longName = longName.asChar();
  // An empty short name falls back to the long one, so the attribute is not left without a short
  // name.
  a->shortName = shortName.length() ? shortName.asChar() : longName.asChar();
  return MStatus::kSuccess;
}

namespace {
// Common end of the newPlugValue family, where the value's kind is matched to the plug before
// anything is queued.
MStatus queueValue(ModifierState& state, const MPlug& plug, Value value) {
  if (!plugUsable(plug)) return MStatus::kInvalidParameter;
  Attribute* a = plug.impl()->attribute();
  bool numeric = value.kind == Value::Number;
  // Numbers go to numeric leaves and other values to typed attributes. Text for a numeric plug
  // fails the first test, and a number for a typed plug fails it the other way round.
  if (numeric != a->isNumericLeaf() || (!numeric && a->kind != AttrKind::Typed)) return MStatus::kInvalidParameter;
  auto op = std::make_unique<SetValue>();
  op->plug = holdOf(plug);
  op->value = std::move(value);
  return queue(state, std::move(op));
}
}  // namespace

MStatus MDGModifier::newPlugValue(const MPlug& plug, const MObject& data) {
  if (!plugUsable(plug)) return MStatus::kInvalidParameter;
  MObject value = data;
  Attribute* a = plug.impl()->attribute();
  if (a->kind == AttrKind::Typed) {
    auto* d = dynamic_cast<Data*>(value.impl().get());
    if (!d) return MStatus::kInvalidParameter;
    return queueValue(*mState, plug, d->value);
  }
  auto* d = dynamic_cast<Data*>(value.impl().get());
  // For a plug that is not typed, the data must bring exactly one number per child attribute.
  if (!d || d->numbers.size() != a->children.size()) return MStatus::kInvalidParameter;
  for (unsigned int i = 0; i < d->numbers.size(); ++i) {
    // Each number becomes a SetValue of its own on the child with the same index, so data with
    // three numbers queues three operations.
    MStatus s = queueValue(*mState, plug.child(i), Value::ofNumber(d->numbers[i]));
    if (!s) return s;
  }
  return MStatus::kSuccess;
}
MStatus MDGModifier::newPlugValueBool(const MPlug& plug, bool v) { return queueValue(*mState, plug, Value::ofNumber(v ? 1 : 0)); }
MStatus MDGModifier::newPlugValueInt(const MPlug& plug, int v) { return queueValue(*mState, plug, Value::ofNumber(v)); }
MStatus MDGModifier::newPlugValueShort(const MPlug& plug, short v) { return queueValue(*mState, plug, Value::ofNumber(v)); }
MStatus MDGModifier::newPlugValueFloat(const MPlug& plug, float v) { return queueValue(*mState, plug, Value::ofNumber(v)); }
MStatus MDGModifier::newPlugValueDouble(const MPlug& plug, double v) { return queueValue(*mState, plug, Value::ofNumber(v)); }
MStatus MDGModifier::newPlugValueString(const MPlug& plug, const MString& v) {
  return queueValue(*mState, plug, Value::ofText(v.asChar()));
}
MStatus MDGModifier::newPlugValueMTime(const MPlug& plug, const MTime& v) {
  // Time is stored as a plain number in the current UI unit: one second becomes 24 when the unit
  // is film at 24 frames per second. The conversion happens when the value is queued.
  return queueValue(*mState, plug, Value::ofNumber(v.as(MTime::uiUnit())));
}

MStatus MDGModifier::commandToExecute(const MString& command) {
  auto op = std::make_unique<RunCommand>();
  op->text = command.asChar();
  return queue(*mState, std::move(op));
}

MStatus MDGModifier::doIt() {
  // Every waiting operation is run even after one has failed, because its doIt is called before ok
  // is tested; one failure makes the whole result kFailure. If three have run and a fourth is
  // queued, the next call runs only the fourth, while after an undo it runs all four.
  bool ok = true;
  // Redo after undo runs everything again; a plain doIt runs what was queued since the last one.
  for (; mState->done < mState->operations.size(); ++mState->done) ok = mState->operations[mState->done]->doIt() && ok;
  return ok ? MStatus::kSuccess : MStatus::kFailure;
}

// Goes from the newest operation to the oldest, since later ones may rely on earlier ones, such as
// a connection to a node created before it. Operations stay in the list with done back at 0, ready
// for redo.
MStatus MDGModifier::undoIt() {
  while (mState->done > 0) mState->operations[--mState->done]->undoIt();
  return MStatus::kSuccess;
}

OPENMAYA_NAMESPACE_CLOSE
