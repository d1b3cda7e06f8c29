/*
 * Runs the conversion from MEL, for one named node or for the whole scene. Both commands pick
 * nodes by comparing their type id with GraphNode::id, pass them to convertLegacyGraphNode with a
 * modifier and turn its bool into a command status. Legacy output nodes are not searched for here,
 * since the conversion replaces them along with their graph node.
 */
#include "reflectcommands.h"

#include "conversion.h"
#include "legacygraphnode.h"

#include <maya/MArgDatabase.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MSelectionList.h>

#include <vector>

namespace Qor {
namespace Maya {
namespace Reflection {

namespace {

// The first node the name selects whose type is the legacy graph node's; null when none.
MObject findLegacyGraphNode(const MString& nodeName) {
  MSelectionList selection;
  // A name that matches nothing makes add fail, which the caller sees as a null object.
  if (!selection.add(nodeName)) return MObject();
  for (unsigned int i = 0; i < selection.length(); ++i) {
    MObject node;
    if (selection.getDependNode(i, node) && MFnDependencyNode(node).typeId() == GraphNode::id) return node;
  }
  return MObject();
}

}  // namespace

const char* const CmdReflectGraphNode::name = "morvaneReflectionConvertGraphNode";

void* CmdReflectGraphNode::creator() { return new CmdReflectGraphNode(); }

MSyntax CmdReflectGraphNode::newSyntax() {
  MSyntax syntax;
  syntax.addArg(MSyntax::kString);
  return syntax;
}

CmdReflectGraphNode::~CmdReflectGraphNode() = default;

MStatus CmdReflectGraphNode::doIt(const MArgList& arguments) {
  MStatus status;
  const MArgDatabase database(syntax(), arguments, &status);
  if (!status) return MStatus::kFailure;
  MString nodeName;
  if (!database.getCommandArgument(0, nodeName)) return MStatus::kFailure;
  const MObject legacy = findLegacyGraphNode(nodeName);
  if (legacy.isNull()) return MStatus::kFailure;
  // The modifier is a member, so it lives as long as the command object rather than ending with
  // this call.
  return convertLegacyGraphNode(legacy, mModifier) ? MStatus::kSuccess : MStatus::kFailure;
}

bool CmdReflectGraphNode::isUndoable() const { return false; }

const char* const CmdReflectScene::name = "morvaneReflectionConvertScene";

void* CmdReflectScene::creator() { return new CmdReflectScene(); }

MSyntax CmdReflectScene::newSyntax() {
  MSyntax syntax;
  syntax.addArg(MSyntax::kNoArg);
  return syntax;
}

CmdReflectScene::~CmdReflectScene() = default;

MStatus CmdReflectScene::doIt(const MArgList&) {
  std::vector<MObject> legacyNodes;
  // Nodes are gathered first because converting adds and replaces nodes, which must not happen
  // under a running iterator.
  for (MItDependencyNodes it; !it.isDone(); it.next()) {
    const MObject node = it.thisNode();
    if (MFnDependencyNode(node).typeId() == GraphNode::id) legacyNodes.push_back(node);
  }
  unsigned int converted = 0;
  for (const MObject& node : legacyNodes) {
    // A fresh modifier per node keeps the doIt below to the operations queued for this node.
    MDGModifier modifier;
    if (convertLegacyGraphNode(node, modifier)) ++converted;
    modifier.doIt();
  }
  MString summary("Morvane Reflection - Converted ");
  summary += converted;
  summary += " of ";
  summary += static_cast<unsigned int>(legacyNodes.size());
  summary += " nodes";
  MGlobal::displayInfo(summary);
  // With 3 legacy nodes and 2 converted, the message says "2 of 3" and the command fails; a scene
  // with none reports "0 of 0" and succeeds.
  return converted == legacyNodes.size() ? MStatus::kSuccess : MStatus::kFailure;
}

bool CmdReflectScene::isUndoable() const { return false; }

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
