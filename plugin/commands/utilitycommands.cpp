/*
 * Bakes the selected graph nodes, builds a graph node with its texture placement from an archive,
 * selects the node behind a graph output, and reports engine and linker versions. Each command
 * reads its arguments through the syntax registered beside it in the table at the end, and returns
 * failure when they are unusable. Only the selection command keeps state, the selections before
 * and after, which its undo and redo put back; baking and creating are not undoable.
 */
#include "commands/utilitycommands.h"

#include "commands/commandarguments.h"
#include "commands/commandgroups.h"
#include "commands/commandsyntaxes.h"
#include "commands/commandtable.h"
#include "core/versions.h"
#include "nodes/graphnode.h"
#include "nodes/nodelookup.h"
#include "nodes/outputnode.h"
#include "nodes/plugutils.h"

#include <maya/MArgDatabase.h>
#include <maya/MDGModifier.h>
#include <maya/MFileObject.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MObject.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

using Nodes::GraphNode;

namespace {

// Used both to create the node and to list it under the same type, so the two cannot drift apart.
const char* const PlacementType = "place2dTexture";

}  // namespace

// --- morvaneUtilityBakeSelected

void* CmdBakeSelectedMorvanes::creator() { return new CmdBakeSelectedMorvanes; }
CmdBakeSelectedMorvanes::~CmdBakeSelectedMorvanes() = default;
bool CmdBakeSelectedMorvanes::isUndoable() const { return false; }

MStatus CmdBakeSelectedMorvanes::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  MString folder;
  // An empty folder would put the files at the file system's root.
  if (!readString(arguments, 0, folder) || folder.length() == 0) return MStatus::kFailure;
  MSelectionList selection;
  if (MGlobal::getActiveSelectionList(selection) != MStatus::kSuccess) return MStatus::kFailure;
  // Items that are no dependency node or of another type are skipped, so a mixed or empty
  // selection still ends in success.
  for (unsigned int k = 0; k < selection.length(); ++k) {
    MObject object;
    if (selection.getDependNode(k, object) != MStatus::kSuccess) continue;
    const MFnDependencyNode node(object);
    // This test is what makes the static_cast below valid: the id belongs to GraphNode alone. The
    // path is the folder plus the node name, so node brick1 and folder /tmp/out give
    // /tmp/out/brick1, and nodes with different names do not share a path.
    if (node.typeId() != GraphNode::id) continue;
    // Each bake reports its own errors; the others go on.
    if (auto* graph = static_cast<GraphNode*>(node.userNode()))
      graph->bakeToDisk(folder + "/" + node.name(), MString(), false);
  }
  return MStatus::kSuccess;
}

// --- morvaneUtilityCreateAndLoad

void* CmdCreateAndLoad::creator() { return new CmdCreateAndLoad; }
CmdCreateAndLoad::~CmdCreateAndLoad() = default;
// Nothing replays this command, so the two modifiers in doIt can be locals.
bool CmdCreateAndLoad::isUndoable() const { return false; }

MStatus CmdCreateAndLoad::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  MString path;
  if (!readString(arguments, 0, path)) return MStatus::kFailure;
  MFileObject file;
  file.setRawFullName(path);
  const MString resolved = file.resolvedFullName();
  // Checked before anything is created, so a path that does not resolve leaves the scene as it
  // was.
  if (resolved.length() == 0) return MStatus::kFailure;

  MDGModifier creation;
  const MObject graphObject = creation.createNode(GraphNode::id);
  const MObject placementObject = creation.createNode(PlacementType);
  // createNode only queues the nodes; this call adds them to the scene. It has to come before
  // their names are read and their plugs connected.
  creation.doIt();
  const MFnDependencyNode graph(graphObject);
  const MFnDependencyNode placement(placementObject);

  MDGModifier connection;
  // The source plug comes first: the placement node feeds the graph node's texture coordinates,
  // and its filter size on the next line.
  connection.connect(placement.findPlug("outUV", true), graph.findPlug("uvCoord", true));
  connection.connect(placement.findPlug("outUvFilterSize", true), graph.findPlug("uvFilterSize", true));
  connection.doIt();

  // Both calls work by name, so they read the names from the function sets after the nodes have
  // joined the scene, not before.
  Nodes::createTextureNode(graph.name(), graph.typeName());
  Nodes::createUtilityNode(placement.name(), PlacementType);

  // Loading comes last, on a node that is already connected and listed, and its outcome becomes
  // the command's status.
  GraphNode* node = static_cast<GraphNode*>(graph.userNode());
  return node != nullptr && node->loadArchive(resolved) ? MStatus::kSuccess : MStatus::kFailure;
}

// --- morvaneUtilitySelectOutput

void* CmdSelectOutput::creator() { return new CmdSelectOutput; }
CmdSelectOutput::~CmdSelectOutput() = default;
bool CmdSelectOutput::isUndoable() const { return true; }

MStatus CmdSelectOutput::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  MString name;
  unsigned int index = 0;
  const bool nameRead = readString(arguments, 0, name);
  const bool indexRead = readIndex(arguments, 1, index);
  // The lookup runs only when both arguments were read, so the single null test below covers a bad
  // argument and an unknown node alike.
  const GraphNode* graph = nameRead && indexRead ? Nodes::findGraphNode(name) : nullptr;
  if (graph == nullptr) return MStatus::kFailure;
  // The graph node gives the output node's name, not a pointer; an empty name means there is
  // nothing to select for this index.
  const MString outputName = graph->getOutputNodeName(index);
  if (outputName.length() == 0) return MStatus::kFailure;
  const Nodes::OutputNode* output = Nodes::findOutputNode(outputName);
  if (output == nullptr) return MStatus::kFailure;

  const MObject outputObject = output->thisMObject();
  // A file texture fed by the output's cachePath is preferred; without one the output node itself
  // is selected.
  const MObject fileNode = Nodes::findDestinationByTypeName(outputObject, "cachePath", "file");
  mSelection.clear();
  mSelection.add(fileNode.isNull() ? outputObject : fileNode);
  // Has to happen before redoIt replaces the selection, or undo would restore the new one.
  MGlobal::getActiveSelectionList(mSelectionBefore);
  // The first run goes through redoIt, so a later redo does exactly the same.
  return redoIt();
}

// Setting the active list replaces the whole selection, so undo also drops what doIt selected.
MStatus CmdSelectOutput::undoIt() { return MGlobal::setActiveSelectionList(mSelectionBefore); }
MStatus CmdSelectOutput::redoIt() { return MGlobal::setActiveSelectionList(mSelection); }

namespace {

// nodeSyntax also serves the bake folder and the archive path, as both commands read one string as
// argument 0. The version commands are one template that takes the function to call as its
// argument.
const CommandEntry UtilityCommands[] = {
    {"morvaneUtilityBakeSelected", CmdBakeSelectedMorvanes::creator, nodeSyntax},
    {"morvaneUtilityCreateAndLoad", CmdCreateAndLoad::creator, nodeSyntax},
    {"morvaneUtilitySelectOutput", CmdSelectOutput::creator, nodeIndexSyntax},
    {"morvaneUtilityGetEngineVersion", CmdGetEngineVersionData<&Core::getMorvaneEngineVersion>::creator,
     noArgumentSyntax},
    {"morvaneUtilityGetEngineHash", CmdGetEngineVersionData<&Core::getMorvaneEngineHash>::creator,
     noArgumentSyntax},
    {"morvaneUtilityGetLinkerVersion", CmdGetEngineVersionData<&Core::getMorvaneLinkerVersion>::creator,
     noArgumentSyntax},
    {"morvaneUtilityGetLinkerHash", CmdGetEngineVersionData<&Core::getMorvaneLinkerHash>::creator,
     noArgumentSyntax},
};

}  // namespace

}  // namespace Details

// The status is success whatever happens to single entries.
MStatus registerUtilityCommands(MFnPlugin& plugin) {
  Details::registerCommandTable(plugin, Details::UtilityCommands);
  return MStatus::kSuccess;
}

// Takes its names from the same table, so a new row needs no change here.
MStatus deregisterUtilityCommands(MFnPlugin& plugin) {
  Details::deregisterCommandTable(plugin, Details::UtilityCommands);
  return MStatus::kSuccess;
}

}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
