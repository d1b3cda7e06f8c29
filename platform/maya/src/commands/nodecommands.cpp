// createNode, delete, rename, nodeType, objExists, ls, shadingNode.
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "dg/connections.h"
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MSyntax.h>

namespace mimpl {

namespace {

// Creation and naming are queued in the inherited mModifier and the selection change is kept in
// mSelection, so undoIt and redoIt have to replay both parts.
class CreateNodeCommand : public ModifierCommand {
 public:
  static void* creator() { return new CreateNodeCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-n", "-name", MSyntax::kString);
    s.addFlag("-p", "-parent", MSyntax::kString);
    s.addFlag("-s", "-shared");
    s.addFlag("-ss", "-skipSelect");
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MString typeName = db.commandArgumentString(0);
    Session& session = Session::get();
    NodeType* type = session.types.find(std::string(typeName.asChar()));
    if (!type) {
      session.log.error("Unknown object type: " + std::string(typeName.asChar()));
      leaveNoSceneTarget();
      return MStatus::kFailure;
    }
    MString name;
    db.getFlagArgument("-n", 0, name);
    // A shared node that exists (scene files name the default ones so: createNode lightLinker -s -n
    // "lightLinker1") is not made again; it takes the lines that follow.
    NodePtr shared = db.isFlagSet("-s") && name.length() ? session.scene.find(name.asChar()) : nullptr;
    // The type must match as well: a node of another type under that name is left alone, and a new
    // node is created further down.
    if (shared && shared->type == type) {
      if (!db.isFlagSet("-ss")) {
        // The selection goes through mSelection on this path too, so undo can restore the former
        // one although no node was made.
        MSelectionList list;
        list.add(MObject(shared));
        mSelection.apply(list);
      }
      setResult(name);
      return MStatus::kSuccess;
    }
    // This test follows the shared lookup on purpose of order: an existing node of a default type
    // can still be reached with -s -n, while creating another one is refused.
    if (type->defaultNodeType) {
      session.log.error("Cannot create a node of the default type " + type->name);
      leaveNoSceneTarget();
      return MStatus::kFailure;
    }
    MObject node = mModifier.createNode(MTypeId(type->id), &status);
    if (!status) return status;
    // The rename is queued before doIt runs, so a single doIt, and later a single undoIt, covers
    // both the creation and the name.
    if (name.length()) mModifier.renameNode(node, name);
    mModifier.doIt();
    MFnDependencyNode fn(node);
    if (!db.isFlagSet("-ss")) {
      MSelectionList list;
      list.add(node);
      mSelection.apply(list);
    }
    // The name is read back from the node after doIt, because it may differ from the requested
    // one, for instance when that name is taken.
    setResult(fn.name());
    return MStatus::kSuccess;
  }
  // Works backwards through doIt: the former selection returns while the created node is still in
  // the scene, then the modifier takes the node out.
  MStatus undoIt() override {
    mSelection.undo();
    return mModifier.undoIt();
  }
  // The node has to be back in the scene before it can be selected again, so the modifier runs
  // first. Its status is what the caller gets.
  MStatus redoIt() override {
    MStatus s = mModifier.doIt();
    mSelection.redo();
    return s;
  }

 private:
  SelectionChange mSelection;
};

// Deletes the named nodes, or the selected ones when no name is given. It has no undo code of its
// own, as all its work is queued in the inherited mModifier.
class DeleteCommand : public ModifierCommand {
 public:
  static void* creator() { return new DeleteCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.setObjectType(MSyntax::kStringObjects, 0);
    return s;
  }
  // Works in two passes: names or selection are first resolved to nodes, then the deletions are
  // queued and run together. A bad name or a default node returns before mModifier.doIt, so the
  // scene stays as it was.
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray names;
    db.getObjects(names);
    Session& session = Session::get();
    std::vector<NodePtr> nodes;
    if (names.length() == 0) {
      MSelectionList selection;
      MGlobal::getActiveSelectionList(selection);
      for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject o;
        selection.getDependNode(i, o);
        // The cast gives null for a selected item that does not resolve to a node, and such items
        // are skipped. If nothing remains, the command fails just as with an empty selection.
        if (auto n = std::dynamic_pointer_cast<Node>(o.impl())) nodes.push_back(n);
      }
      if (nodes.empty()) {
        session.log.error("No object was specified to delete.");
        return MStatus::kFailure;
      }
    }
    for (unsigned int i = 0; i < names.length(); ++i) {
      // One name can be a pattern with several matches, and all of them are deleted. A single name
      // without a match fails the whole command.
      std::vector<NodePtr> matches = session.scene.match(names[i].asChar());
      if (matches.empty()) {
        session.log.error(std::string("No object matches name: ") + names[i].asChar());
        return MStatus::kFailure;
      }
      nodes.insert(nodes.end(), matches.begin(), matches.end());
    }
    for (auto& n : nodes) {
      // Default nodes are refused even if they were only caught by a pattern. Deletions queued for
      // earlier nodes in the loop are then not run.
      if (n->isDefault) {
        session.log.error("Cannot delete the default node " + n->name + ".");
        return MStatus::kFailure;
      }
      mModifier.deleteNode(MObject(n));
    }
    return mModifier.doIt();
  }
};

// Renames one node given as a pair, old name then new name, and returns the name the node ends up
// with.
class RenameCommand : public ModifierCommand {
 public:
  static void* creator() { return new RenameCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-uid", "-uuid");
    s.addFlag("-is", "-ignoreShape");
    // One object is allowed as well as two because the -uuid form names no second one; the plain
    // form checks for exactly two in doIt.
    s.setObjectType(MSyntax::kStringObjects, 1, 2);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray objects;
    db.getObjects(objects);
    // rename -uuid UUID (scene files give each node its identifier): nodes here need none.
    if (db.isFlagSet("-uid")) return MStatus::kSuccess;
    if (objects.length() != 2) {
      Session::get().log.error("rename: give the node and its new name.");
      return MStatus::kFailure;
    }
    NodePtr node = findNode(objects[0].asChar());
    if (!node) return MStatus::kFailure;
    MString wanted = objects[1];
    // An empty new name and a default node are both refused, with the same message.
    if (wanted.length() == 0 || node->isDefault) {
      Session::get().log.error("Cannot rename " + node->name + ".");
      return MStatus::kFailure;
    }
    mModifier.renameNode(MObject(node), wanted);
    mModifier.doIt();
    // Read from the node only after doIt, so scripts receive the name actually given, which may
    // differ from the wanted one.
    setResult(MString(node->name.c_str()));
    return MStatus::kSuccess;
  }
};

// Returns the type name of a node. It changes nothing in the scene, so it derives from MPxCommand
// directly and carries no modifier.
class NodeTypeCommand : public MPxCommand {
 public:
  static void* creator() { return new NodeTypeCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    std::string name = args.asString(0).asChar();
    // An attribute path is cut at its first dot: "lambert1.color" looks up "lambert1". Without a
    // dot, find gives npos and substr keeps the whole name.
    NodePtr node = findNode(name.substr(0, name.find('.')));
    if (!node) return MStatus::kFailure;
    setResult(MString(node->type->name.c_str()));
    return MStatus::kSuccess;
  }
};

// Tells whether a node or an attribute exists. A missing object is a valid answer here, so the
// command succeeds with false instead of failing.
class ObjExistsCommand : public MPxCommand {
 public:
  static void* creator() { return new ObjExistsCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    std::string name = args.asString(0).asChar();
    PlugRef plug;
    // A dot in the name selects the plug lookup, so "a.b" is true only if the attribute is found,
    // not merely the node.
    bool exists = name.find('.') != std::string::npos ? findPlug(name, plug, false) : findNode(name, false) != nullptr;
    setResult(exists);
    return MStatus::kSuccess;
  }
};

// Lists node names in two stages: candidates come from the selection, the whole scene or the
// patterns, and are then filtered by type.
class LsCommand : public MPxCommand {
 public:
  static void* creator() { return new LsCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-typ", "-type", MSyntax::kString);
    s.makeFlagMultiUse("-typ");
    s.addFlag("-sl", "-selection");
    s.addFlag("-st", "-showType");
    s.setObjectType(MSyntax::kStringObjects, 0);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    std::vector<std::string> types;
    // Each use of -type adds one accepted name; a node passes if it matches any of them, and an
    // empty list lets every node through.
    for (unsigned int i = 0; i < db.numberOfFlagUses("-typ"); ++i) {
      MArgList use;
      db.getFlagArgumentList("-typ", i, use);
      types.push_back(use.asString(0).asChar());
    }
    std::vector<NodePtr> candidates;
    MStringArray patterns;
    db.getObjects(patterns);
    // -selection takes precedence: patterns given along with it are not looked at.
    if (db.isFlagSet("-sl")) {
      MSelectionList selection;
      MGlobal::getActiveSelectionList(selection);
      for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject o;
        selection.getDependNode(i, o);
        if (auto n = std::dynamic_pointer_cast<Node>(o.impl())) candidates.push_back(n);
      }
    } else if (patterns.length() == 0) {
      candidates = session.scene.nodes();
    } else {
      for (unsigned int i = 0; i < patterns.length(); ++i) {
        std::string p = patterns[i].asChar();
        // Only the node part of a pattern is matched, so "lam*.color" becomes "lam*". Overlapping
        // patterns can find the same node again, which is why each match is checked against the
        // candidates before it is added.
        std::vector<NodePtr> matches = session.scene.match(p.substr(0, p.find('.')));
        for (auto& m : matches)
          if (std::find(candidates.begin(), candidates.end(), m) == candidates.end()) candidates.push_back(m);
      }
    }
    MStringArray out;
    for (auto& n : candidates) {
      // The comparison is with the node's own type name, so naming a base type does not bring in
      // types derived from it.
      if (!types.empty() && std::find(types.begin(), types.end(), n->type->name) == types.end()) continue;
      out.append(MString(n->name.c_str()));
      // With -showType the result alternates name and type, so two nodes give four entries and
      // callers must step through it in twos.
      if (db.isFlagSet("-st")) out.append(MString(n->type->name.c_str()));
    }
    setResult(out);
    return MStatus::kSuccess;
  }
};

// Registers a node with the shading tools: its message goes into the default texture or utility list.
class ShadingNodeCommand : public ModifierCommand {
 public:
  static void* creator() { return new ShadingNodeCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-at", "-asTexture");
    s.addFlag("-au", "-asUtility");
    s.addFlag("-as", "-asShader");
    s.addFlag("-s", "-shared");
    s.addFlag("-n", "-name", MSyntax::kString);
    s.addFlag("-ss", "-skipSelect");
    s.addArg(MSyntax::kString);
    return s;
  }
  // Finds or creates the node, then connects its message plug to the list node. Both steps use the
  // one mModifier, so they belong to the same undo step.
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    bool texture = db.isFlagSet("-at"), utility = db.isFlagSet("-au");
    // The two flags are equal when both are given or neither is, and both cases are refused
    // because the list to connect to would be undecided.
    if (texture == utility) {
      session.log.error("shadingNode needs exactly one of -asTexture and -asUtility.");
      return MStatus::kFailure;
    }
    MString typeName = db.commandArgumentString(0);
    NodeType* type = session.types.find(std::string(typeName.asChar()));
    if (!type || type->defaultNodeType) {
      session.log.error("Unknown object type: " + std::string(typeName.asChar()));
      leaveNoSceneTarget();
      return MStatus::kFailure;
    }
    MString name;
    db.getFlagArgument("-n", 0, name);
    // A node that already has this name and type is used again instead of being created. With
    // another type under the name, node is reset to null and a new one is made.
    NodePtr node = name.length() ? session.scene.find(name.asChar()) : nullptr;
    if (node && node->type != type) node = nullptr;
    if (!node) {
      MObject created = mModifier.createNode(MTypeId(type->id), &status);
      if (!status) return status;
      if (name.length()) mModifier.renameNode(created, name);
      mModifier.doIt();
      // The later steps need the Node itself, for its attributes and address, so it is taken out
      // of the MObject once the modifier has run.
      node = std::dynamic_pointer_cast<Node>(created.impl());
    }
    // If the list node or either attribute is missing, the connection is left out and the command
    // still succeeds with the node's name.
    NodePtr list = session.scene.find(texture ? "defaultTextureList1" : "defaultRenderUtilityList1");
    Attribute* listAttr = list ? list->findAttribute(texture ? "textures" : "utilities") : nullptr;
    Attribute* message = node->findAttribute("message");
    if (list && listAttr && message) {
      PlugAddr source{node.get(), pathOf(message)};
      bool already = false;
      // Any existing connection from the message to the list node counts, whichever element it
      // enters, so running the command again for a node adds no second entry.
      for (auto& d : destinations(source)) already |= d.node == list.get();
      if (!already) {
        PlugAddr array{list.get(), pathOf(listAttr)};
        std::vector<int> used = existingElements(array);
        // The new element goes one past the last one in use and gaps stay open: elements 0 and 2
        // give 3, and an empty array gives 0.
        int next = used.empty() ? 0 : used.back() + 1;
        mModifier.connect(toMPlug(source), toMPlug(elementPlug(array, next)));
        // This second doIt carries out only what was queued since the first, here the connection;
        // the node is not created twice.
        mModifier.doIt();
      }
    }
    setResult(MString(node->name.c_str()));
    return MStatus::kSuccess;
  }
};

}  // namespace

// The registry refuses a name it already holds, so the first registration of a command name
// stands. Each syntax function is used twice, by the invoker's check and by the command's own
// doIt.
void registerNodeCommands(CommandRegistry& registry) {
  registry.add({"createNode", CreateNodeCommand::creator, CreateNodeCommand::syntax, ""});
  registry.add({"delete", DeleteCommand::creator, DeleteCommand::syntax, ""});
  registry.add({"rename", RenameCommand::creator, RenameCommand::syntax, ""});
  registry.add({"nodeType", NodeTypeCommand::creator, NodeTypeCommand::syntax, ""});
  registry.add({"objExists", ObjExistsCommand::creator, ObjExistsCommand::syntax, ""});
  registry.add({"ls", LsCommand::creator, LsCommand::syntax, ""});
  registry.add({"shadingNode", ShadingNodeCommand::creator, ShadingNodeCommand::syntax, ""});
}

}  // namespace mimpl
