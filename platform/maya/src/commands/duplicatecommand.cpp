// duplicate: new nodes of the same types with the same dynamic attributes and values; plug-in nodes
// copy their internal data through MPxNode::copyInternalData. -inputConnections keeps the inputs.
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "dg/connections.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPxNode.h>
#include <maya/MSyntax.h>

namespace mimpl {

namespace {

// A dynamic attribute's definition, for another node.
AttributePtr cloneDefinition(const Attribute& original) {
  auto copy = std::make_shared<Attribute>(original);
  // The plain copy still lists the original's child objects and carries its parent and affects
  // data, so these are reset before the children are cloned one by one. Without the clear, a
  // compound with three children would end up with six, three of them shared with the original.
  copy->children.clear();
  copy->parent = nullptr;
  copy->owned = false;
  copy->affects.clear();
  copy->affected = false;
  for (auto& child : original.children) addChild(copy, cloneDefinition(*child));
  return copy;
}

// The same plug on the copy: static attributes are shared, dynamic ones are found by name.
bool mapPath(const Node& copy, const Path& path, Path& mapped) {
  mapped = path;
  // Only the attribute of a step is replaced; whatever else the step holds carries over from the
  // original path. The lookup by name is needed because cloneDefinition made new attribute objects
  // for the copy. When it fails, mapped may be partly rewritten and must not be used.
  for (auto& step : mapped) {
    if (copy.ownsAttribute(step.attribute)) continue;
    Attribute* a = copy.findAttribute(step.attribute->longName);
    if (!a) return false;
    step.attribute = a;
  }
  return true;
}

class DuplicateCommand : public ModifierCommand {
 public:
  static void* creator() { return new DuplicateCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-n", "-name", MSyntax::kString);
    s.addFlag("-ic", "-inputConnections");
    s.addFlag("-rr", "-returnRootsOnly");
    s.setObjectType(MSyntax::kStringObjects, 0);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    std::vector<NodePtr> originals;
    MStringArray names;
    db.getObjects(names);
    // Every name is resolved before the first copy is made, so an unknown name fails with the
    // scene unchanged.
    for (unsigned int i = 0; i < names.length(); ++i) {
      NodePtr node = findNode(names[i].asChar());
      if (!node) return MStatus::kFailure;
      originals.push_back(node);
    }
    // The selection counts only when no name is given, and entries that are not nodes are passed
    // over.
    if (names.length() == 0) {
      for (unsigned int i = 0; i < session.activeSelection.length(); ++i) {
        MObject o;
        session.activeSelection.getDependNode(i, o);
        if (auto n = std::dynamic_pointer_cast<Node>(o.impl())) originals.push_back(n);
      }
    }
    if (originals.empty()) {
      session.log.error("duplicate: No object was specified to duplicate.");
      return MStatus::kFailure;
    }
    MString wanted;
    db.getFlagArgument("-n", 0, wanted);
    MStringArray result;
    MSelectionList copies;
    for (auto& original : originals) {
      if (original->isDefault) {
        session.log.error("duplicate: the default node " + original->name + " cannot be duplicated.");
        return MStatus::kFailure;
      }
      NodePtr copy = duplicate(*original, wanted.length() ? wanted.asChar() : original->name, db.isFlagSet("-ic"));
      if (!copy) return MStatus::kFailure;
      // Read back from the copy, since the name asked for may be taken: without -name it is the
      // original's own.
      result.append(MString(copy->name.c_str()));
      copies.add(MObject(copy));
    }
    // Applied after the loop, so the selection stays as it was when any copy fails.
    mSelection.apply(copies);
    setResult(result);
    return MStatus::kSuccess;
  }
  MStatus undoIt() override {
    // The reverse of doIt: the selection lets go of the copies before the modifier takes them
    // away. redoIt brings the nodes back first, so that they exist when they are selected again.
    mSelection.undo();
    return mModifier.undoIt();
  }
  MStatus redoIt() override {
    MStatus s = mModifier.doIt();
    mSelection.redo();
    return s;
  }

 private:
  NodePtr duplicate(Node& original, const std::string& name, bool inputConnections) {
    MStatus status;
    MObject created = mModifier.createNode(MTypeId(original.type->id), &status);
    if (!status) return nullptr;
    mModifier.renameNode(created, MString(name.c_str()));
    for (auto& a : original.dynamicAttributes) mModifier.addAttribute(created, MObject(cloneDefinition(*a)));
    // The queued creation, renaming and attributes must run now, because mapPath below finds
    // dynamic attributes on the copy by name and would fail for each of them otherwise.
    if (!mModifier.doIt()) return nullptr;
    NodePtr copy = std::dynamic_pointer_cast<Node>(created.impl());
    // Stored values of writable plugs; connected inputs keep their source only with -ic.
    for (auto& [path, slot] : original.slots) {
      Attribute* a = path.empty() ? nullptr : path.back().attribute;
      Path mapped;
      if (!a || !a->storable || !a->writable || !mapPath(*copy, path, mapped)) continue;
      Slot& target = copy->slot(mapped);
      // Elements and lock state are copied for connected plugs too; the value is written only for
      // a plug that holds one and has no source.
      target.elements = slot.elements;
      target.locked = slot.locked;
      if (slot.hasValue && !slot.source) setValue(PlugAddr{copy.get(), mapped}, slot.value);
    }
    // Called on the copy with the original as its argument, after the plug values are in place.
    if (copy->user && original.user) copy->user->copyInternalData(original.user.get());
    if (inputConnections) {
      // connectionsOf is filtered to those that end at the original, so its outputs stay its own.
      // Sources are not remapped: duplicating A and B together with A.out feeding B.in connects
      // the original A.out to the copy of B.
      for (auto& [source, destination] : connectionsOf(&original)) {
        Path mapped;
        if (destination.node != &original || !mapPath(*copy, destination.path, mapped)) continue;
        mModifier.connect(toMPlug(source), toMPlug(PlugAddr{copy.get(), mapped}));
      }
      // This second run carries out just the connections queued since the first, and one undoIt of
      // the modifier reverts both.
      if (!mModifier.doIt()) return nullptr;
    }
    return copy;
  }
  SelectionChange mSelection;
};

}  // namespace

void registerDuplicateCommand(CommandRegistry& registry) {
  registry.add({"duplicate", DuplicateCommand::creator, DuplicateCommand::syntax, ""});
}

}  // namespace mimpl
