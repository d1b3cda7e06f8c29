// The output node: newest render result into the CPU image, viewport texture and cache file; CPU
// sampling for outColor/outAlpha; baking to files.
#include "nodes/outputnode.h"
#include "nodes/staticattributes.h"

#include "core/melstring.h"
#include "nodes/attributemapping.h"
#include "nodes/plugutils.h"
#include "shading/imagebuffer.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>

#include "morvane/framework/renderresult.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Qor {
namespace Maya {
namespace Nodes {

using namespace MorvaneAir;
using namespace StaticAttributes;

// Maya stores this id in binary scene files to identify the node type, so changing it would stop
// saved scenes from finding the node.
const MTypeId OutputNode::id(0x1305C1);
const char* const OutputNode::typeName = "morvaneOutputNode";
const char* const OutputNode::classification =
    "texture/2d:drawdb/shader/texture/2d/morvaneOutputNode:rendernode/Morvane/texture";

MObject OutputNode::aOutSize, OutputNode::aOutSizeX, OutputNode::aOutSizeY;
MObject OutputNode::aUvCoord, OutputNode::aUCoord, OutputNode::aVCoord;
MObject OutputNode::aUvFilterSize, OutputNode::aUvFilterSizeX, OutputNode::aUvFilterSizeY;
MObject OutputNode::aMorvaneNode, OutputNode::aSetExtension, OutputNode::aRenderSwitch, OutputNode::aCacheExtension;
MObject OutputNode::aHdrCacheExtension, OutputNode::aCacheOverride, OutputNode::aCachePrefix, OutputNode::aCachePath;
MObject OutputNode::aOutColor, OutputNode::aOutAlpha;

namespace {

// The position is the value of setExtension and cacheExtension: 0 is png, 1 tga, 2 tif. Reordering
// would change what stored values select.
const char* const CacheTypes[] = {"png", "tga", "tif"};
const char* const TextureSuffixes[] = {"First", "Second", "Third"};

// Clamps rather than rejects, since both attributes take any integer: -1 gives png and 7 gives
// tif. The bound 2 must follow the length of CacheTypes.
MString cacheTypeName(int index) { return CacheTypes[std::min(std::max(index, 0), 2)]; }

// Every live output node, so that none keeps an output whose graph instance is gone (main thread only).
std::set<OutputNode*>& liveOutputNodes() {
  static std::set<OutputNode*> nodes;
  return nodes;
}

}  // namespace

void* OutputNode::creator() { return new OutputNode; }

MStatus OutputNode::initialize() {
  aOutSizeX = numeric("outSizeX", "osx", MFnNumericData::kInt, 512, KSWAH);
  aOutSizeY = numeric("outSizeY", "osy", MFnNumericData::kInt, 512, KSWAH);
  aOutSize = pair("outSize", "os", aOutSizeX, aOutSizeY, KSRWAH);
  aUCoord = numeric("uCoord", "u", MFnNumericData::kFloat, 0, KSRWAH);
  aVCoord = numeric("vCoord", "v", MFnNumericData::kFloat, 0, KSRWAH);
  aUvCoord = pair("uvCoord", "uv", aUCoord, aVCoord, KSRWAH);
  aUvFilterSizeX = numeric("uvFilterSizeX", "fsx", MFnNumericData::kFloat, 0, KSRWAH);
  aUvFilterSizeY = numeric("uvFilterSizeY", "fsy", MFnNumericData::kFloat, 0, KSRWAH);
  aUvFilterSize = pair("uvFilterSize", "fs", aUvFilterSizeX, aUvFilterSizeY, KSRWAH);
  aMorvaneNode = text("morvaneNode", "mvn", MString(), SRWH);
  aSetExtension = numeric("setExtension", "dxt", MFnNumericData::kInt, 0, KSWAH);
  aRenderSwitch = numeric("renderSwitch", "rsw", MFnNumericData::kInt, 0, KSWAH);
  aCacheExtension = numeric("cacheExtension", "cext", MFnNumericData::kInt, 0, KSWAH);
  aHdrCacheExtension = numeric("hdrCacheExtension", "hext", MFnNumericData::kInt, 0, KSWAH);
  aCacheOverride = numeric("cacheOverride", "covr", MFnNumericData::kBoolean, 0, KSWAH);
  aCachePrefix = text("cachePrefix", "cprx", MString(), SRWH);
  // Writable although compute produces it, because attachOutput and updateFromResult also set this
  // plug directly.
  aCachePath = text("cachePath", "cpth", MString(), SRWH);
  {
    MFnNumericAttribute fn;
    aOutColor = fn.createColor("outColor", "oc");
    applyFlags(fn, R);
  }
  aOutAlpha = numeric("outAlpha", "oa", MFnNumericData::kFloat, 0, R);

  // Adding a compound adds its children too, so only the parents are listed. This must come before
  // attributeAffects, which needs both attributes to be on the node already.
  for (const MObject* attribute : {&aOutSize, &aUvCoord, &aUvFilterSize, &aMorvaneNode, &aSetExtension,
                                   &aCacheExtension, &aCacheOverride, &aCachePrefix, &aCachePath, &aRenderSwitch,
                                   &aHdrCacheExtension, &aOutColor, &aOutAlpha})
    addAttribute(*attribute);
  // A change to one of these dirties both outputs, which is what makes Maya call compute again.
  for (const MObject* source : {&aUvCoord, &aUvFilterSize, &aMorvaneNode, &aRenderSwitch}) {
    attributeAffects(*source, aOutColor);
    attributeAffects(*source, aOutAlpha);
  }
  for (const MObject* source : {&aCacheExtension, &aHdrCacheExtension, &aCachePrefix, &aCacheOverride, &aSetExtension})
    attributeAffects(*source, aCachePath);
  return MStatus::kSuccess;
}

// Only registers the node: Maya ties it to its MObject after the constructor, so plugs cannot be
// used yet.
OutputNode::OutputNode() { liveOutputNodes().insert(this); }

// Must run while the instance is still alive, because attachOutput writes to the output it lets
// go. That call leaves the set unchanged, so the loop's iterators stay valid.
void OutputNode::detachFromInstance(const GraphInstance& instance) {
  for (OutputNode* node : liveOutputNodes())
    if (node->mOutput != nullptr && &node->mOutput->mGraph == &instance) node->attachOutput(nullptr, false);
}

OutputNode::~OutputNode() {
  liveOutputNodes().erase(this);
  MHWRender::MTextureManager* manager = Shading::viewportTextureManager();
  if (mTexture != nullptr && manager != nullptr) manager->releaseTexture(mTexture);
  // The output may have been bound to another node since, so its back pointer is cleared only
  // while it still names this one.
  if (mOutput != nullptr && mOutput->mHostData == this) mOutput->mHostData = nullptr;
}

void OutputNode::setUpdating(bool updating) { mUpdating.store(updating); }

bool OutputNode::isHighDepth() const {
  return mOutput != nullptr && Shading::isHighDepthFormat(static_cast<unsigned int>(effectivePixelFormat(*mOutput)));
}

// The override wins even over high depth: with cacheOverride on and setExtension 1, a float output
// gets tga. Without it, high depth means exr and cacheExtension decides the rest.
MString OutputNode::cacheExtensionFor(bool highDepth, const MFnDependencyNode& node) const {
  if (node.findPlug("cacheOverride", true).asBool()) return cacheTypeName(node.findPlug("setExtension", true).asInt());
  if (highDepth) return "exr";
  return cacheTypeName(node.findPlug("cacheExtension", true).asInt());
}

// Builds the same path as the cachePath branch of compute, but from plugs, so it works outside an
// evaluation. Prefix "/tmp/a", node "out1" and png give "/tmp/a/out1.png". Keep the two in step.
MString OutputNode::cachePathFor(bool highDepth) const {
  MFnDependencyNode node(thisMObject());
  return node.findPlug("cachePrefix", true).asString() + "/" + node.name() + "." + cacheExtensionFor(highDepth, node);
}

bool OutputNode::hasCacheFileReader() const {
  return !findDestinationByTypeName(thisMObject(), "cachePath", "file").isNull();
}

void OutputNode::attachOutput(OutputInstance* output, bool updateCachePath) {
  if (mOutput != nullptr && mOutput->mHostData == this) mOutput->mHostData = nullptr;
  mOutput = output;
  if (output == nullptr) return;
  // mImage may still hold the previous output's picture. The flag makes writeCacheFile skip, so an
  // evaluation set off by the new path does not save that picture under it.
  setUpdating(true);
  if (updateCachePath) MPlug(thisMObject(), aCachePath).setString(cachePathFor(isHighDepth()));
  output->mEnabled = true;
  output->mHostData = this;
  output->markDirty();
  setUpdating(false);
}

void OutputNode::updateFromResult() {
  if (mOutput == nullptr || mOutput->mDesc.mType != MorvaneIOType_Image) return;
  UniquePtr<RenderResultBase> result = mOutput->grabResult();
  if (!mOutput->mEnabled || !result) return;
  // Drains the waiting results and keeps the last one; each older result is freed as it is
  // replaced.
  for (UniquePtr<RenderResultBase> newer = mOutput->grabResult(); newer; newer = mOutput->grabResult())
    result = std::move(newer);
  const auto* image = dynamic_cast<const RenderResultImage*>(result.get());
  // The cast below is valid only for a texture of the matching platform, so this test has to come
  // first.
  if (image == nullptr || !isPlatformMatch(image->getTexture())) return;
  const MorvaneTexture& texture = castToConcrete(image->getTexture());

  if (!mImage) mImage.reset(new Shading::ImageBuffer);
  MObject self = thisMObject();
  MPlug(self, aOutSizeX).setInt(texture.width);
  MPlug(self, aOutSizeY).setInt(texture.height);
  // Has to be taken before resize, which overwrites the stored width and height.
  const bool sizeUnchanged = mImage->width() == texture.width && mImage->height() == texture.height;
  mImage->resize(texture.width, texture.height, Shading::componentCountForFormat(texture.format), texture.format,
                 texture.channelOrder);
  // Copies as many bytes as resize has just allocated, so resize must run first. The source
  // belongs to result, which is freed when this method returns.
  mImage->copyFrom(texture.pixels);
  updateViewportTexture(sizeUnchanged);

  if (hasCacheFileReader()) {
    // Reading cachePath below can run compute, which would write the file as well; the flag leaves
    // the writing to this block.
    setUpdating(true);
    MPlug cachePath(self, aCachePath);
    const MString path = cachePath.asString();
    if (Shading::isHighDepthFormat(texture.format) && mTexture != nullptr)
      Shading::saveViewportTexture(mTexture, path);
    else
      mImage->writeImageFile(path);
    // Setting the same path again dirties the nodes that read it, and the hook then reports the
    // reload. Both come after the file is written, so readers load the new pixels.
    cachePath.setString(path);
    MGlobal::executeCommand("callbacks -executeCallbacks -hook textureReload " + Core::melStringLiteral(path) + ";");
    setUpdating(false);
  }
}

void OutputNode::updateViewportTexture(bool sizeUnchanged) {
  // With the size unchanged, the existing texture is refilled in place, so pointers handed out by
  // texture() stay valid. Otherwise the texture is replaced and those pointers are stale.
  if (sizeUnchanged && mTexture != nullptr) {
    mImage->updateViewportTexture(mTexture);
    return;
  }
  MHWRender::MTextureManager* manager = Shading::viewportTextureManager();
  if (manager == nullptr) return;
  // Rotating the suffix gives each new texture a different name from the one it replaces. The slot
  // starts at 0 and is advanced first, so the sequence is Second, Third, First.
  mTextureSlot = (mTextureSlot + 1) % 3;
  mTextureName = "morvaneOutput_" + name() + TextureSuffixes[mTextureSlot];
  if (mTexture != nullptr) manager->releaseTexture(mTexture);
  mTexture = mImage->createViewportTexture(mTextureName);
}

// Called from compute when cachePath is evaluated, so that a file node asking for a changed path
// finds the current image there. Does nothing before the first image, during an update or without
// a file node connected.
void OutputNode::writeCacheFile(bool highDepth, const MString& path) {
  if (!mImage || mUpdating.load() || !hasCacheFileReader()) return;
  if (highDepth && mTexture != nullptr)
    Shading::saveViewportTexture(mTexture, path);
  else
    mImage->writeImageFile(path);
}

MStatus OutputNode::compute(const MPlug& plug, MDataBlock& data) {
  // A request for a single channel such as outColorR arrives as a child plug and is answered
  // through its parent.
  const MPlug target = plug.isChild() ? plug.parent() : plug;
  if (target == aOutColor || target == aOutAlpha) {
    // Magenta with full alpha is the result while no output is bound or no image has arrived.
    float colour[3] = {1.0f, 0.0f, 1.0f};
    float alpha = 1.0f;
    if (mOutput != nullptr && mImage && mImage->pixels() != nullptr) {
      const float2& uv = data.inputValue(aUvCoord).asFloat2();
      // Wraps the coordinates so the image repeats: 1.25 becomes 0.25, and -0.25 becomes 0.75.
      const float u = uv[0] - std::floor(uv[0]);
      const float v = uv[1] - std::floor(uv[1]);
      // Maya's v runs upwards while the image rows run downwards, hence the flip. A v of 0 becomes
      // 1.0, which sample maps to the last row.
      mImage->sample(u, 1.0f - v, colour, alpha);
    }
    MDataHandle colourHandle = data.outputValue(aOutColor);
    colourHandle.set3Float(colour[0], colour[1], colour[2]);
    MDataHandle alphaHandle = data.outputValue(aOutAlpha);
    alphaHandle.set(alpha);
    // One sample yields both values, so both are marked clean and a request for the other needs no
    // second compute.
    data.setClean(aOutColor);
    data.setClean(aOutAlpha);
    return MStatus::kSuccess;
  }
  if (target == aCachePath) {
    const bool highDepth = isHighDepth();
    const MString path = data.inputValue(aCachePrefix).asString() + "/" + name() + "." +
                         cacheExtensionFor(highDepth, MFnDependencyNode(thisMObject()));
    data.outputValue(aCachePath).set(path);
    data.setClean(aCachePath);
    writeCacheFile(highDepth, path);
    return MStatus::kSuccess;
  }
  return MStatus::kUnknownParameter;
}

// The extension comes from the override unless ignoreOverride is set, then from the caller, then
// from the depth. With cacheOverride on and setExtension 0, a request for tif still writes
// stem.png. Returns false when there is neither a usable texture nor an image.
bool OutputNode::bakeImage(const MString& stem, const MString& extension, bool ignoreOverride) {
  MFnDependencyNode node(thisMObject());
  const bool override = node.findPlug("cacheOverride", true).asBool() && !ignoreOverride;
  MString chosen = extension;
  if (override)
    chosen = cacheTypeName(node.findPlug("setExtension", true).asInt());
  else if (chosen.length() == 0)
    chosen = isHighDepth() ? MString("exr") : cacheTypeName(node.findPlug("cacheExtension", true).asInt());
  const MString path = stem + "." + chosen;
  // Only exr is saved from the viewport texture; other extensions, and exr without a texture, are
  // written from the CPU image.
  if (mTexture != nullptr && chosen == "exr") return Shading::saveViewportTexture(mTexture, path);
  return mImage && mImage->writeImageFile(path);
}

MString OutputNode::getOutputUsage() const { return mOutput == nullptr ? MString() : outputUsageText(mOutput->mDesc); }

MString OutputNode::getOutputBitDepthString() const {
  if (mOutput == nullptr) return MString();
  const int format = effectivePixelFormat(*mOutput);
  const char* depth = "8-bit ";
  // Bits 0x50 give the component type and 0x0C the layout. Format 0x58 splits into 0x50 and 0x08
  // and reads "16-float RGB"; 0x4C reads "32-float Luminance"; 0 keeps both defaults, "8-bit
  // RGBA".
  switch (format & 0x50) {
    case 0x40: depth = "32-float "; break;
    case 0x50: depth = "16-float "; break;
    case 0x10: depth = "16-bit "; break;
    default: break;
  }
  const char* channels = "RGBA";
  switch (format & 0x0C) {
    case 0x04:
    case 0x08: channels = "RGB"; break;
    case 0x0C: channels = "Luminance"; break;
    default: break;
  }
  return MString(depth) + channels;
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
