// Type identity and static attributes of the graph node.
#include "nodes/graphnode.h"

#include "core/folders.h"
#include "nodes/staticattributes.h"

#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringArrayData.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MStringArray.h>

namespace Qor {
namespace Maya {
namespace Nodes {

// Defines the node's identity and builds its static attributes when Maya registers the type. The
// attribute handles are static and shared by all nodes of the type, while the values belong to
// each node. initialize creates child attributes first, groups them into compounds, then adds the
// top-level ones to the type and finally declares a dependency between two of them. The other
// sources reach the values through these handles or through the long names given here, so a
// renamed attribute must be renamed there too.
const MTypeId GraphNode::id(0x1305C0);
// Maya ASCII scenes refer to nodes by this name and binary scenes by the id above, so changing
// either one stops saved scenes from finding the type.
const char* const GraphNode::typeName = "morvaneNode";
const char* const GraphNode::classification = "texture/2d:rendernode/Morvane/texture";

MObject GraphNode::aOutputSize, GraphNode::aOutputSizeX, GraphNode::aOutputSizeY, GraphNode::aLockResolution;
MObject GraphNode::aUvCoord, GraphNode::aUCoord, GraphNode::aVCoord;
MObject GraphNode::aUvFilterSize, GraphNode::aUvFilterSizeX, GraphNode::aUvFilterSizeY;
MObject GraphNode::aCurrentGraph, GraphNode::aMorvaneFile, GraphNode::aRenderSwitch, GraphNode::aCacheToDisk;
MObject GraphNode::aCacheFolder, GraphNode::aCacheStatus, GraphNode::aCacheExtension, GraphNode::aHdrCacheExtension;
MObject GraphNode::aBakeExtension, GraphNode::aWorkflow, GraphNode::aInternPresets, GraphNode::aOutColor;
MObject GraphNode::aOutAlpha, GraphNode::aButtonGroup, GraphNode::aStoredHeight;
MObject GraphNode::aProceduralSampleRate, GraphNode::aProceduralSampleRateX, GraphNode::aProceduralSampleRateY;

using namespace StaticAttributes;

// Maya owns the returned node. Work that needs its MObject belongs in postConstructor, because the
// object is not yet attached while the constructor runs.
void* GraphNode::creator() { return new GraphNode; }

MStatus GraphNode::initialize() {
  // The sizes are exponents of two, as sampledSize reads them: the default 9 means 1 << 9 = 512
  // pixels.
  aOutputSizeX = numeric("outputsizex", "outputsizex", MFnNumericData::kInt, 9, KSWAH);
  aOutputSizeY = numeric("outputsizey", "outputsizey", MFnNumericData::kInt, 9, KSWAH);
  {
    MFnCompoundAttribute fn;
    aOutputSize = fn.create("outputsize", "outputsize");
    fn.addChild(aOutputSizeX);
    fn.addChild(aOutputSizeY);
    fn.setHidden(true);
  }
  aLockResolution = numeric("lockResolution", "lcr", MFnNumericData::kBoolean, 1, KSWAH);
  // These are the names Maya's own 2D textures use for placement, so the usual place2dTexture
  // connections fit.
  aUCoord = numeric("uCoord", "u", MFnNumericData::kFloat, 0, KSRWAH);
  aVCoord = numeric("vCoord", "v", MFnNumericData::kFloat, 0, KSRWAH);
  aUvCoord = pair("uvCoord", "uv", aUCoord, aVCoord, KSRWAH);
  aUvFilterSizeX = numeric("uvFilterSizeX", "fsx", MFnNumericData::kFloat, 0, KSRWAH);
  aUvFilterSizeY = numeric("uvFilterSizeY", "fsy", MFnNumericData::kFloat, 0, KSRWAH);
  aUvFilterSize = pair("uvFilterSize", "fs", aUvFilterSizeX, aUvFilterSizeY, KSRWAH);
  aCurrentGraph = numeric("currentGraph", "cgr", MFnNumericData::kInt, 0, KSWAH);
  aMorvaneFile = text("morvaneFile", "mvn", MString(), SRWH, true);
  aRenderSwitch = numeric("renderSwitch", "rsw", MFnNumericData::kInt, 0, RH);
  aCacheToDisk = numeric("cacheToDisk", "ctd", MFnNumericData::kBoolean, 0, KSRWA);
  // The default is computed once, while initialize runs, so new nodes of one session start with
  // the same folder.
  aCacheFolder = text("cacheFolder", "cfld", (Core::getApplicationFolder() + "/baked_images").c_str(), SRWH);
  aCacheStatus = numeric("cacheStatus", "chst", MFnNumericData::kInt, 0, KSWA);
  aCacheExtension = numeric("cacheExtension", "cext", MFnNumericData::kInt, 0, KSRWA);
  aHdrCacheExtension = numeric("hdrCacheExtension", "hext", MFnNumericData::kInt, 0, KSRWA);
  aBakeExtension = text("bakeExtension", "bext", "exr", SRWH);
  aWorkflow = text("workflow", "wkfl", "Maya", SRWH);
  {
    // One string per graph, written by storePresets. The default is an empty array object.
    MFnStringArrayData data;
    MFnTypedAttribute fn;
    aInternPresets = fn.create("intern_presets", "pst", MFnData::kStringArray, data.create(MStringArray()));
    applyFlags(fn, SRWH);
  }
  {
    MFnNumericAttribute fn;
    // createColor also makes the three float children for red, green and blue, so no child handles
    // are needed.
    aOutColor = fn.createColor("outColor", "oc");
    applyFlags(fn, R);
  }
  aOutAlpha = numeric("outAlpha", "oa", MFnNumericData::kFloat, 0, R);
  aButtonGroup = numeric("buttonGroup", "bg", MFnNumericData::kInt, 0, KSWAH);
  aStoredHeight = numeric("storedHeight", "storedHeight", MFnNumericData::kInt, 0, KSWAH);
  // Offsets to the size exponents, and they may be negative: size 9 with rate -1 samples 256
  // pixels, and 0 keeps 512.
  aProceduralSampleRateX = numeric("proceduralSampleRateX", "psx", MFnNumericData::kInt, 0, KSRWA);
  aProceduralSampleRateY = numeric("proceduralSampleRateY", "psy", MFnNumericData::kInt, 0, KSRWA);
  aProceduralSampleRate = pair("proceduralSampleRate", "ps", aProceduralSampleRateX, aProceduralSampleRateY, KSRWA);

  // Compounds bring their children with them, so the X, Y, U and V handles are not listed. A new
  // top-level attribute has to be added here to exist on the node.
  for (const MObject* attribute :
       {&aOutputSize, &aLockResolution, &aUvCoord, &aUvFilterSize, &aCurrentGraph, &aMorvaneFile, &aRenderSwitch,
        &aCacheToDisk, &aCacheFolder, &aCacheStatus, &aCacheExtension, &aHdrCacheExtension, &aBakeExtension,
        &aWorkflow, &aButtonGroup, &aStoredHeight, &aProceduralSampleRate, &aInternPresets, &aOutColor, &aOutAlpha})
    addAttribute(*attribute);
  // Both attributes must already be added, or Maya refuses the dependency. A change of cacheStatus
  // then marks cacheFolder dirty.
  attributeAffects(aCacheStatus, aCacheFolder);
  return MStatus::kSuccess;
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
