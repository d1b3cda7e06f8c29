// Entry points of the legacy conversion plug-in: the two legacy node types, then the two commands.
#include "legacygraphnode.h"
#include "legacyoutputnode.h"
#include "reflectcommands.h"

#include <maya/MFnPlugin.h>

using namespace Qor::Maya::Reflection;

namespace {

const char* const Vendor = "Kalvo";
const char* const Version = "2.1.0";
// "Any" lets the plug-in load whatever API version Maya reports.
const char* const RequiredApiVersion = "Any";

}  // namespace

// Both node types are tried before the result is checked, and the commands are registered only
// when both succeeded, as they search for nodes by the legacy type id.
MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, Vendor, Version, RequiredApiVersion);
  const MStatus graph = plugin.registerNode(GraphNode::typeName, GraphNode::id, &GraphNode::creator,
                                            &GraphNode::initialize, MPxNode::kDependNode);
  // kDependNode makes this a plain dependency node, with no place in the DAG.
  const MStatus output = plugin.registerNode(OutputNode::typeName, OutputNode::id, &OutputNode::creator,
                                             &OutputNode::initialize, MPxNode::kDependNode);
  if (!graph || !output) return MStatus::kFailure;
  plugin.registerCommand(CmdReflectGraphNode::name, &CmdReflectGraphNode::creator, &CmdReflectGraphNode::newSyntax);
  plugin.registerCommand(CmdReflectScene::name, &CmdReflectScene::creator, &CmdReflectScene::newSyntax);
  return MStatus::kSuccess;
}

// Uses the same ids and command names as initializePlugin, and removes the commands only after
// both node types have been deregistered.
MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  const MStatus graph = plugin.deregisterNode(GraphNode::id);
  const MStatus output = plugin.deregisterNode(OutputNode::id);
  if (!graph || !output) return MStatus::kFailure;
  plugin.deregisterCommand(CmdReflectGraphNode::name);
  plugin.deregisterCommand(CmdReflectScene::name);
  return MStatus::kSuccess;
}
