/*
 * Replaces a legacy graph node in a Maya scene with a node of the main plugin and moves its
 * connections across. The new node is created and loaded with the same package, the graph with the
 * legacy label is selected, and placement, inputs and outputs are carried over. The legacy nodes
 * are the source of all this, so they are deleted only after their connections have been read. One
 * MDGModifier is shared by the steps and run with doIt() along the way, because later steps look
 * up nodes and connections that earlier ones made.
 */
#include "conversion.h"

#include "inputcopy.h"
#include "legacygraphnode.h"
#include "legacyoutputnode.h"
#include "mainpluginmel.h"
#include "nodes/plugutils.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>

#include <vector>

namespace Qor {
namespace Maya {
namespace Reflection {

namespace {

using Nodes::findDestinationByTypeId;
using Nodes::findDestinationByTypeName;
using Nodes::findSourceNode;

const char* const kPrefix = "Morvane Reflection - ";
const char* const kOutputPrefix = "outputdyn_";
const char* const kColorSuffix = "_Color";

// The placement attributes a file node takes from its place2dTexture besides the UV pair.
const char* const kPlacementAttributes[] = {
    "coverage", "translateFrame", "rotateFrame",  "mirrorU",     "mirrorV",     "stagger",
    "wrapU",    "wrapV",          "repeatUV",     "offset",      "rotateUV",    "noiseUV",
    "vertexUvOne", "vertexUvTwo", "vertexUvThree", "vertexCameraOne"};

void error(const MString& text) { MGlobal::displayError(kPrefix + text); }

MPlug plugOf(const MObject& node, const MString& attribute) {
  return MFnDependencyNode(node).findPlug(attribute, true);
}

void connect(MDGModifier& modifier, const MObject& source, const char* sourceAttribute, const MObject& destination,
             const char* destinationAttribute) {
  const MPlug from = plugOf(source, sourceAttribute);
  const MPlug to = plugOf(destination, destinationAttribute);
  // Attributes missing on either side are skipped quietly. The connection is only queued, and the
  // caller has to run doIt().
  if (!from.isNull() && !to.isNull()) modifier.connect(from, to);
}

bool startsWith(const MString& text, const MString& prefix) {
  // The end index of MString::substring is inclusive, hence the -1; an empty prefix is refused
  // first, as it would give an index of -1.
  return text.length() >= prefix.length() && prefix.length() > 0 &&
         text.substring(0, static_cast<int>(prefix.length()) - 1) == prefix;
}

// The placement feeding the legacy node's UVs now feeds the new node's.
bool reconnectPlacement(const MObject& legacyNode, const MObject& graphNode, MDGModifier& modifier) {
  const MObject placement = findSourceNode(legacyNode, "uvCoord");
  if (placement.isNull()) {
    error("Failed to find connections");
    return false;
  }
  connect(modifier, placement, "outUV", graphNode, "uvCoord");
  connect(modifier, placement, "outUvFilterSize", graphNode, "uvFilterSize");
  modifier.doIt();
  return true;
}

// `index` is the position of the output in the new graph, as MainPlugin counts them.
struct MatchedOutput {
  MObject legacyOutput;
  int index;
};

bool contains(const std::vector<MObject>& nodes, const MObject& node) {
  for (const MObject& n : nodes)
    if (n == node) return true;
  return false;
}

void deleteNode(MDGModifier& modifier, const MObject& node) {
  modifier.deleteNode(node);
  modifier.doIt();
}

// Legacy output nodes shown through "outputdyn_<usage>_Color" attributes, paired with the index of the
// new graph's output of that usage; legacy outputs whose usage the graph lacks are deleted.
std::vector<MatchedOutput> collectOutputs(const MObject& legacyNode, const MString& graphName,
                                          MDGModifier& modifier) {
  std::vector<MatchedOutput> matched;
  std::vector<MObject> handled;
  const MFnDependencyNode legacy(legacyNode);
  const MString prefix(kOutputPrefix);
  const unsigned int count = legacy.attributeCount();
  for (unsigned int i = 0; i < count; ++i) {
    const MObject attribute = legacy.attribute(i);
    const MString name = MFnAttribute(attribute).name();
    if (!startsWith(name, prefix)) continue;
    const MPlug plug = legacy.findPlug(attribute, true);
    // Only attributes added to this node at run time qualify, even if a built-in one shares the
    // prefix.
    if (plug.isNull() || !plug.isDynamic()) continue;
    const MObject output = findDestinationByTypeId(legacyNode, name, OutputNode::id);
    // Several attributes can lead to the same output node, which must be matched or deleted only
    // once.
    if (output.isNull() || contains(handled, output)) continue;
    const MString rest = name.substring(static_cast<int>(prefix.length()), static_cast<int>(name.length()) - 1);
    if (rest.indexW(kColorSuffix) < 0) continue;
    // Seven less than the length drops the six characters of "_Color" given an inclusive end:
    // "diffuse_Color" has 13 characters, so 0 to 6 gives "diffuse".
    const MString usage = rest.substring(0, static_cast<int>(rest.length()) - 7);
    handled.push_back(output);
    const int outputs = MainPlugin::outputCount(graphName);
    int match = -1;
    // The loop ends at the first output with this usage, so duplicates later in the graph are not
    // considered.
    for (int k = 0; k < outputs && match < 0; ++k)
      if (MainPlugin::outputUsage(graphName, k) == usage) match = k;
    if (match < 0)
      deleteNode(modifier, output);
    else
      matched.push_back({output, match});
  }
  return matched;
}

// A file node that read the legacy output's image reads the new output node's cache file, placed by the
// new output node's place2dTexture.
void rewireFileNode(const MObject& legacyOutput, const MObject& outputNode, MDGModifier& modifier) {
  const MObject file = findDestinationByTypeName(legacyOutput, "outImage", "file");
  if (file.isNull()) return;
  // An attribute accepts a single incoming connection, so the old one is removed and the removal
  // executed before the new one is made.
  modifier.disconnect(plugOf(legacyOutput, "outImage"), plugOf(file, "fileTextureName"));
  modifier.doIt();
  connect(modifier, outputNode, "cachePath", file, "fileTextureName");
  modifier.doIt();
  const MObject placement = findSourceNode(outputNode, "uvCoord");
  // The file node already reads the new image at this point; without a placement it just keeps its
  // current UV connections.
  if (placement.isNull()) return;
  connect(modifier, placement, "outUV", file, "uvCoord");
  connect(modifier, placement, "outUvFilterSize", file, "uvFilterSize");
  for (const char* attribute : kPlacementAttributes) connect(modifier, placement, attribute, file, attribute);
  modifier.doIt();
}

// Whatever the legacy output's colour fed is fed by the new output node's colour.
void moveShadingConnections(const MObject& legacyOutput, const MObject& outputNode, MDGModifier& modifier) {
  const MPlug legacyColor = plugOf(legacyOutput, "outColor");
  const MPlug newColor = plugOf(outputNode, "outColor");
  if (legacyColor.isNull() || newColor.isNull()) return;
  MPlugArray destinations;
  // The list is taken before anything changes, so the loop is not disturbed by the connections it
  // removes.
  legacyColor.destinations(destinations);
  for (unsigned int i = 0; i < destinations.length(); ++i) {
    modifier.disconnect(legacyColor, destinations[i]);
    // Frees the destination before the new colour is connected to it.
    modifier.doIt();
    modifier.connect(newColor, destinations[i]);
    modifier.doIt();
  }
}

void convertLegacyOutputs(const MObject& legacyNode, const MObject& graphNode, MDGModifier& modifier) {
  const MString graphName = MFnDependencyNode(graphNode).name();
  const std::vector<MatchedOutput> matched = collectOutputs(legacyNode, graphName, modifier);
  for (size_t i = 0; i < matched.size(); ++i) {
    const MatchedOutput& pair = matched[i];
    // The last argument is true only for the final matched output. The lookup that follows expects
    // the new output node to exist once this returns.
    MainPlugin::activateOutput(graphName, pair.index, i + 1 == matched.size());
    const MString identifier = MainPlugin::outputIdentifier(graphName, pair.index);
    const MObject outputNode = findDestinationByTypeName(graphNode, "output_" + identifier, kOutputNodeType);
    if (outputNode.isNull()) {
      // Without a new output node the legacy one keeps its connections rather than losing them.
      error("Failed to create output node for " + MFnDependencyNode(pair.legacyOutput).name());
      continue;
    }
    rewireFileNode(pair.legacyOutput, outputNode, modifier);
    moveShadingConnections(pair.legacyOutput, outputNode, modifier);
    // Comes after the rewiring, since deleting the node would break the connections that the two
    // calls above look up.
    deleteNode(modifier, pair.legacyOutput);
  }
}

}  // namespace

// Returns false with an error shown when a required step fails; in those cases the legacy node is
// left in the scene.
bool convertLegacyGraphNode(const MObject& legacyNode, MDGModifier& modifier) {
  // Creating the new node type and the MainPlugin calls below depend on this plugin.
  if (MFnPlugin::findPlugin(kMainPluginName).isNull()) {
    error(MString(kMainPluginName) + " is not loaded");
    return false;
  }
  MStatus status;
  const MFnDependencyNode legacy(legacyNode, &status);
  if (!status || legacy.typeId() != GraphNode::id) {
    error("Failed to reflect, the legacy node no longer exists");
    return false;
  }
  const MString package = legacy.findPlug("package", true).asString();
  if (package.length() == 0) {
    error("Failed to reflect, invalid package " + package);
    return false;
  }
  const MObject graphNode = modifier.createNode(kGraphNodeType, &status);
  // createNode only queues the creation; the node has to exist before its name and plugs are used.
  modifier.doIt();
  if (!status || graphNode.isNull()) {
    error("Failed to create graph node");
    return false;
  }
  // Maya picks the final name, and the MainPlugin functions address the node by it.
  const MString name = MFnDependencyNode(graphNode).name();
  Nodes::createTextureNode(name, kGraphNodeType);
  // Loading precedes the graph queries below, which look for the legacy label among the node's
  // graphs.
  MainPlugin::loadArchive(name, package);
  plugOf(graphNode, "cacheToDisk").setBool(false);

  const int graphs = MainPlugin::graphCount(name);
  const MString label = legacy.findPlug("graph", true).asString();
  int match = -1;
  for (int i = 0; i < graphs && match < 0; ++i)
    if (MainPlugin::graphLabel(name, i) == label) match = i;

  if (match >= 0) {
    // With a matching graph, a missing placement aborts the conversion before inputs and outputs
    // are touched.
    if (!reconnectPlacement(legacyNode, graphNode, modifier)) return false;
    MainPlugin::selectGraph(name, match);
    copyLegacyInputs(legacyNode, graphNode, modifier);
  } else {
    // Here a missing placement is reported but does not stop the conversion. Inputs are not
    // copied, as they belonged to a graph that was not found.
    reconnectPlacement(legacyNode, graphNode, modifier);
    MGlobal::displayWarning(MString(kPrefix) + "Mismatched mvnar, defaulting to first graph");
    MainPlugin::selectGraph(name, 0);
  }
  convertLegacyOutputs(legacyNode, graphNode, modifier);
  // Last, because every step above still reads the legacy node's attributes or connections.
  deleteNode(modifier, legacyNode);
  return true;
}

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
