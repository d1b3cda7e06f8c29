// The network that carries an image output into Maya: the output node, its connections to the graph
// node and the place2dTexture, and the optional "file" node that reads the cache file.
#include "nodes/attributemapping.h"

#include "nodes/outputnode.h"
#include "nodes/plugutils.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlugArray.h>

namespace Qor {
namespace Maya {
namespace Nodes {

using namespace MorvaneAir;

namespace {

// place2dTexture attributes that a file node takes over one to one.
const char* const PlacementAttributes[] = {"coverage",     "translateFrame", "rotateFrame",    "mirrorU",
                                           "mirrorV",      "stagger",        "wrapU",          "wrapV",
                                           "repeatUV",     "offset",         "rotateUV",       "noiseUV",
                                           "vertexUvOne",  "vertexUvTwo",    "vertexUvThree",  "vertexCameraOne"};

MPlug plugOf(const MObject& node, const char* attributeName) {
  return MFnDependencyNode(node).findPlug(attributeName, true);
}

// A missing attribute on either side skips the connection without an error. Callers therefore have
// to make sure that an attribute they depend on exists before calling. The connection itself waits
// for the modifier's doIt.
void connect(MDGModifier& modifier, const MObject& source, const char* sourceAttribute, const MObject& destination,
             const char* destinationAttribute) {
  const MPlug from = plugOf(source, sourceAttribute);
  const MPlug to = plugOf(destination, destinationAttribute);
  if (!from.isNull() && !to.isNull()) modifier.connect(from, to);
}

// These uses hold colors meant for viewing, so createOutputNode asks for "sRGB" for them. Every
// other use is data, such as height, and is read as "Raw".
bool usesColorSpace(ChannelUse use) {
  return use == ChannelUse_diffuse || use == ChannelUse_baseColor || use == ChannelUse_emissive ||
         use == ChannelUse_specularColor;
}

OutputNode* outputNodeOf(const MObject& node) {
  return dynamic_cast<OutputNode*>(MFnDependencyNode(node).userNode());
}

}  // namespace

// Returns a null object if Maya cannot create the node. The doIt must come before the node's name
// is used, since the node joins the scene only then.
MObject createFileNode(MDGModifier& modifier, bool raw, bool luminance, bool height) {
  MStatus status;
  const MObject file = modifier.createNode("file", &status);
  if (!status) return MObject();
  modifier.doIt();
  createTextureNode(MFnDependencyNode(file).name(), "file");
  MFnDependencyNode fn(file);
  fn.findPlug("colorSpace", true).setString(raw ? "Raw" : "sRGB");
  if (luminance) fn.findPlug("alphaIsLuminance", true).setBool(true);
  // Shifts the alpha so that a middle height of 0.5 gives 0, with lower values going down and
  // higher ones up.
  if (height) fn.findPlug("alphaOffset", true).setFloat(-0.5f);
  // Keeps Maya's file rules from replacing the color space chosen above once a file name arrives.
  fn.findPlug("ignoreColorSpaceFileRules", true).setBool(true);
  return file;
}

// Builds the whole network for one image output and returns true if an output node exists at the
// end. It needs a node connected to the graph node's "uvCoord". The modifier is run several times
// on the way, so earlier steps are already in the scene when later ones use them.
bool createOutputNode(const MObject& node, MDGModifier& modifier, OutputInstance& output) {
  const MObject place2d = findSourceNode(node, "uvCoord");
  const MString plugName = outputAttributeName(output.mDesc);
  // An existing output node is accepted as it is, which makes repeated calls harmless: no second
  // network is built.
  if (!findDestinationByTypeId(node, plugName, OutputNode::id).isNull()) return true;
  if (output.mDesc.mType != MorvaneIOType_Image || place2d.isNull()) return false;

  MStatus status;
  const MObject outputNode = modifier.createNode(OutputNode::id, &status);
  if (!status) return false;
  modifier.doIt();
  createTextureNode(MFnDependencyNode(outputNode).name(), OutputNode::typeName);

  MFnDependencyNode graphFn(node);
  // The attribute is added directly and not through the modifier, because connect looks it up
  // right below and would skip the connection if it were missing.
  if (!graphFn.hasAttribute(plugName)) graphFn.addAttribute(makeImageOutputAttribute(output));

  connect(modifier, node, plugName.asChar(), outputNode, "morvaneNode");
  connect(modifier, node, "renderSwitch", outputNode, "renderSwitch");
  connect(modifier, node, "cacheExtension", outputNode, "cacheExtension");
  connect(modifier, node, "hdrCacheExtension", outputNode, "hdrCacheExtension");
  connect(modifier, node, "cacheFolder", outputNode, "cachePrefix");
  connect(modifier, place2d, "outUV", outputNode, "uvCoord");
  connect(modifier, place2d, "outUvFilterSize", outputNode, "uvFilterSize");
  modifier.doIt();

  if (graphFn.findPlug("cacheToDisk", true).asBool()) {
    const int format = effectivePixelFormat(output);
    const ChannelUse use = output.mDesc.defaultChannelUse();
    // Both bits of 0x0C must be set for alphaIsLuminance: a format of 0x0D passes, 0x08 does not.
    const MObject file =
        createFileNode(modifier, !usesColorSpace(use), (format & 0x0C) == 0x0C, use == ChannelUse_height);
    if (!file.isNull()) {
      connect(modifier, outputNode, "cachePath", file, "fileTextureName");
      modifier.doIt();
      connect(modifier, place2d, "outUV", file, "uvCoord");
      connect(modifier, place2d, "outUvFilterSize", file, "uvFilterSize");
      for (const char* attribute : PlacementAttributes) connect(modifier, place2d, attribute, file, attribute);
      modifier.doIt();
    }
  }

  if (OutputNode* userNode = outputNodeOf(outputNode)) userNode->attachOutput(&output, false);
  const string graphLabel = output.mGraph.mDesc.mLabel;
  // The name is made from graph label and output identifier, for example "Bricks_height".
  MFnDependencyNode(outputNode).setName(MString(graphLabel.c_str()) + "_" + output.mDesc.mIdentifier.c_str());
  modifier.doIt();
  return true;
}

// Does nothing when no output node hangs on the plug, so it can be called for any image output.
void attachOutputToNode(const MPlug& plug, OutputInstance& output) {
  const MObject outputNode = findDestinationByTypeId(plug.node(), plug.partialName(false, false, false, false, false, true),
                                                     OutputNode::id);
  if (outputNode.isNull()) return;
  if (OutputNode* userNode = outputNodeOf(outputNode)) userNode->attachOutput(&output, true);
}

// Handles each destination by kind: an output node is deleted together with its file node,
// anything else is only disconnected and stays. The last operations remain queued, so the caller
// must run doIt before removing the attribute.
void deleteOutputNetwork(const MPlug& plug, MDGModifier& modifier) {
  if (plug.isNull()) return;
  MPlugArray destinations;
  plug.destinations(destinations);
  for (unsigned int i = 0; i < destinations.length(); ++i) {
    const MObject destination = destinations[i].node();
    if (MFnDependencyNode(destination).typeId() == OutputNode::id) {
      // The file node is reached through the output node's "cachePath", so it has to be looked up
      // and deleted while the output node still exists.
      const MObject file = findDestinationByTypeName(destination, "cachePath", "file");
      if (!file.isNull()) {
        modifier.deleteNode(file);
        modifier.doIt();
      }
      modifier.deleteNode(destination);
    } else {
      modifier.disconnect(plug, destinations[i]);
    }
  }
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
