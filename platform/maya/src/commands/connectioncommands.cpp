// connectAttr, disconnectAttr, listConnections.
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "dg/connections.h"
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <algorithm>

namespace mimpl {

namespace {

// Resolves both plugs, settles which element is meant, asks canConnect, and only then queues edits
// in the inherited mModifier. Nothing in the graph is connected or disconnected until
// mModifier.doIt(), so each earlier return leaves the connections as they were.
class ConnectAttrCommand : public ModifierCommand {
 public:
  static void* creator() { return new ConnectAttrCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-f", "-force");
    s.addFlag("-na", "-nextAvailable");
    s.addFlag("-l", "-lock", MSyntax::kBoolean);
    s.addArg(MSyntax::kString);
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    PlugRef source, destination;
    std::string s = db.commandArgumentString(0).asChar(), d = db.commandArgumentString(1).asChar();
    if (!findPlug(s, source, false)) {
      session.log.error("The source attribute '" + s + "' cannot be found.");
      return MStatus::kFailure;
    }
    if (!findPlug(d, destination, false)) {
      session.log.error("The destination attribute '" + d + "' cannot be found.");
      return MStatus::kFailure;
    }
    PlugAddr to = destination.addr();
    // Picks the index after the last existing element: 0 for an empty array, 5 when elements 0, 1
    // and 4 exist. Gaps are not filled. The flag has no effect on a destination that is not an
    // array.
    if (db.isFlagSet("-na") && isArrayPlug(to)) {
      std::vector<int> used = existingElements(to);
      to = elementPlug(to, used.empty() ? 0 : used.back() + 1);
    }
    std::string error;
    // Has to follow the element choice above, so that the check applies to the plug that will
    // really be connected.
    if (!canConnect(source.addr(), to, db.isFlagSet("-f"), error)) {
      session.log.error(error);
      return MStatus::kFailure;
    }
    // An input takes one source at a time, so the old connection is queued for removal ahead of
    // the new one, and both edits run in the same doIt.
    PlugAddr old;
    if (directSource(to, old)) mModifier.disconnect(toMPlug(old), toMPlug(to));
    mModifier.connect(toMPlug(source), toMPlug(to));
    status = mModifier.doIt();
    if (status) setResult(MString(("Connected " + plugFullName(source.addr()) + " to " + plugFullName(to) + ".").c_str()));
    return status;
  }
};

// Finds both plugs, narrows an array destination to one element, and confirms that the connection
// exists before queuing its removal in mModifier.
class DisconnectAttrCommand : public ModifierCommand {
 public:
  static void* creator() { return new DisconnectAttrCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-na", "-nextAvailable");
    s.addArg(MSyntax::kString);
    s.addArg(MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    PlugRef source, destination;
    if (!findPlug(db.commandArgumentString(0).asChar(), source) || !findPlug(db.commandArgumentString(1).asChar(), destination))
      return MStatus::kFailure;
    PlugAddr from = source.addr(), to = destination.addr();
    if (isArrayPlug(to)) {
      // Disconnecting from an array removes the element the source feeds.
      for (auto& d : destinations(from))
        if (d.node == to.node && arrayOfElement(d) == to) to = d;
    }
    if (!isConnected(from, to)) {
      Session::get().log.error("There is no connection from '" + plugFullName(from) + "' to '" + plugFullName(to) +
                               "' to disconnect.");
      return MStatus::kFailure;
    }
    mModifier.disconnect(toMPlug(from), toMPlug(to));
    return mModifier.doIt();
  }
};

// Collects source and destination pairs for a node or one of its attributes, then filters and
// formats them in one loop. The graph is only read, so no modifier is involved.
class ListConnectionsCommand : public MPxCommand {
 public:
  static void* creator() { return new ListConnectionsCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-s", "-source", MSyntax::kBoolean);
    s.addFlag("-d", "-destination", MSyntax::kBoolean);
    s.addFlag("-p", "-plugs", MSyntax::kBoolean);
    s.addFlag("-c", "-connections", MSyntax::kBoolean);
    s.addFlag("-t", "-type", MSyntax::kString);
    // Requires exactly one object, which is why doIt() can read objects[0] without checking the
    // length.
    s.setObjectType(MSyntax::kStringObjects, 1, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray objects;
    db.getObjects(objects);
    std::string name = objects[0].asChar();
    // These defaults hold for absent flags: both directions, node names only, without the object's
    // own plugs.
    bool wantSource = true, wantDest = true, plugs = false, pairs = false;
    db.getFlagArgument("-s", 0, wantSource);
    db.getFlagArgument("-d", 0, wantDest);
    db.getFlagArgument("-p", 0, plugs);
    db.getFlagArgument("-c", 0, pairs);
    MString type;
    db.getFlagArgument("-t", 0, type);
    std::vector<std::pair<PlugAddr, PlugAddr>> connections;
    Node* node;
    if (name.find('.') != std::string::npos) {
      PlugRef plug;
      if (!findPlug(name, plug)) return MStatus::kFailure;
      node = plug.node.get();
      connections = connectionsOfAttribute(node, plug.attribute());
      // The list covers the whole attribute, so for a single element such as n.in[2] only pairs
      // whose end on this node has the same path are kept. Naming the array itself keeps them all.
      if (!isArrayPlug(plug.addr()) && isElementPlug(plug.addr())) {
        std::vector<std::pair<PlugAddr, PlugAddr>> exact;
        for (auto& c : connections)
          if ((c.first.node == node ? c.first : c.second).path == plug.path) exact.push_back(c);
        connections = exact;
      }
    } else {
      NodePtr n = findNode(name);
      if (!n) return MStatus::kFailure;
      node = n.get();
      connections = connectionsOf(node);
    }
    MStringArray out;
    std::vector<Node*> seen;
    for (auto& c : connections) {
      // A connection from the node to itself counts as incoming, and so is listed once. With
      // -source off it counts as outgoing instead, or it would be lost although destinations are
      // wanted.
      bool incoming = c.second.node == node && !(c.first.node == node && !wantSource);
      const PlugAddr& mine = incoming ? c.second : c.first;
      const PlugAddr& other = incoming ? c.first : c.second;
      if ((incoming && !wantSource) || (!incoming && !wantDest)) continue;
      // Compares the exact type name, so naming a base type does not match nodes of derived types.
      if (type.length() && other.node->type->name != type.asChar()) continue;
      // Only plain node names are made unique. With -plugs or -connections, two connections to the
      // same node are different answers and both stay.
      if (!plugs && !pairs && std::find(seen.begin(), seen.end(), other.node) != seen.end()) continue;
      seen.push_back(other.node);
      // The object's own plug goes in front of its partner, so -connections gives two entries per
      // connection and callers read the array in steps of two.
      if (pairs) out.append(MString(plugFullName(mine, true).c_str()));
      out.append(MString(plugs ? plugFullName(other, true).c_str() : other.node->name.c_str()));
    }
    setResult(out);
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerConnectionCommands(CommandRegistry& registry) {
  registry.add({"connectAttr", ConnectAttrCommand::creator, ConnectAttrCommand::syntax, ""});
  registry.add({"disconnectAttr", DisconnectAttrCommand::creator, DisconnectAttrCommand::syntax, ""});
  registry.add({"listConnections", ListConnectionsCommand::creator, ListConnectionsCommand::syntax, ""});
}

}  // namespace mimpl
