// Graph node life cycle, callbacks, archive loading, rendering and outputs.
#include "nodes/graphnode.h"

#include "core/fileio.h"
#include "core/folders.h"
#include "core/rendermessages.h"
#include "core/resolution.h"
#include "core/scenereload.h"
#include "core/settings.h"
#include "nodes/attributemapping.h"
#include "nodes/outputnode.h"
#include "nodes/plugutils.h"

#include <maya/MDGMessage.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MEventMessage.h>
#include <maya/MExternalContentInfoTable.h>
#include <maya/MExternalContentLocationTable.h>
#include <maya/MFileObject.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MStringArray.h>

#include "morvane/framework/renderresult.h"

#include <new>
#include <string>

namespace Qor {
namespace Maya {
namespace Nodes {

using namespace MorvaneAir;

namespace {

// Formats the engine may deliver for image outputs; no forced mipmaps.
constexpr std::uint32_t AllowedOutputFormats = 0x60F;

// No valid archive is larger: the archive reader refuses more than 256 MiB of content.
constexpr std::size_t MaxArchiveFileSize = 512u << 20;

// The whole file is read into memory and the package is built from those bytes. An unreadable or
// empty file and a failed allocation all give null, which callers test through hasGraphs.
UniquePtr<PackageDesc> loadPackageFile(const MString& path) {
  try {
    std::string bytes;
    if (!Core::readRegularFile(path.asChar(), MaxArchiveFileSize, bytes) || bytes.empty()) return nullptr;
    OutputOptions options;
    options.mAllowedFormats = AllowedOutputFormats;
    options.mMipmap = 0;
    return makeUnique<PackageDesc>(bytes.data(), bytes.size(), options);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool hasGraphs(const UniquePtr<PackageDesc>& package) { return package && !package->getGraphs().empty(); }

// Null for a null object and also for a node of another type, because the cast then fails.
OutputNode* outputNodeOf(const MObject& node) {
  return node.isNull() ? nullptr : dynamic_cast<OutputNode*>(MFnDependencyNode(node).userNode());
}

}  // namespace

GraphNode::GraphNode() = default;

GraphNode::~GraphNode() {
  // The callbacks hold this node as their client data, so they go first; none may fire while the
  // graphs are being taken down.
  MMessage::removeCallback(mAttributeChangedCallback);
  MMessage::removeCallback(mTimeChangedCallback);
  MMessage::removeCallback(mWorkspaceChangedCallback);
  Core::cancelDeferredReload(this);
  // The instances were created from the package, so they are released before it.
  releaseGraphs();
  mPackage.reset();
  mPresetLists.clear();
}

void GraphNode::postConstructor() {
  // Set-up that needs the Maya object belongs here, because Maya does not attach it until the
  // constructor has finished.
  MObject self = thisMObject();
  mAttributeChangedCallback = MNodeMessage::addAttributeChangedCallback(self, &GraphNode::onAttributeChanged, this);
  mTimeChangedCallback = MDGMessage::addTimeChangeCallback(&GraphNode::onTimeChanged, this);
  mWorkspaceChangedCallback = MEventMessage::addEventCallback("workspaceChanged", &GraphNode::onWorkspaceChanged, this);
  Core::deferReload(this);

  const Core::Settings& settings = Core::Settings::instance();
  // No graph exists yet, so the attribute callback registered above finds no matching input for
  // these changes and starts no render.
  MPlug(self, aCacheToDisk).setBool(settings.mAutoBake);
  MPlug(self, aCacheExtension).setInt(static_cast<int>(settings.mFiletype));
  MPlug(self, aWorkflow).setString(settings.mWorkflow);
  MPlug(self, aCacheStatus).setInt(static_cast<int>(settings.mCacheType));
  // Type 1 takes the folder inside the current project; the other types take the folder from the
  // settings.
  MPlug(self, aCacheFolder).setString(settings.mCacheType == 1 ? projectCacheFolder() : settings.mCacheFolder);
  MPlug(self, aStoredHeight).setInt(MPlug(self, aOutputSizeY).asInt());
}

MString GraphNode::projectCacheFolder() const { return Core::getWorkspaceRoot() + "morvane"; }

// Null while no graph is loaded or the index lies past the end, so callers have to test it.
GraphInstance* GraphNode::currentGraph() const {
  return mCurrentGraph < mGraphs.size() ? mGraphs[mCurrentGraph].get() : nullptr;
}

MString GraphNode::renderName() const {
  // Returns a copy made under the lock, so a reader on another thread never sees the name half
  // replaced by refreshRenderName.
  std::lock_guard<std::mutex> lock(mRenderNameMutex);
  return mRenderName;
}

void GraphNode::refreshRenderName() {
  const MString current = name();
  std::lock_guard<std::mutex> lock(mRenderNameMutex);
  mRenderName = current;
}

// Archive and graphs.

bool GraphNode::loadArchive(const MString& path) {
  // While mBusy is set, the attribute and time callbacks and compute start no render. Without it,
  // each attribute written below could trigger one on a half-built graph.
  mBusy = true;
  // The new package is read and checked before anything is released, so a bad archive leaves the
  // present graphs in place.
  UniquePtr<PackageDesc> package = loadPackageFile(path);
  if (!hasGraphs(package)) {
    MGlobal::displayError("Invalid Morvane archive");
    mBusy = false;
    return false;
  }
  // Has to be read before mPackage is replaced; the global resolution is applied to the first
  // archive only, and later ones keep the size set on the node.
  const bool firstLoad = !mPackage;
  clearGraphs();
  mPackage = std::move(package);
  instantiateGraphs(firstLoad);

  MObject self = thisMObject();
  MPlug(self, aMorvaneFile).setString(path);
  MPlug(self, aCurrentGraph).setInt(static_cast<int>(mCurrentGraph));
  MDGModifier modifier;
  syncInputAttributes(modifier, self, currentGraph(), true);
  modifier.doIt();
  // The same modifier is used again: doIt runs only the operations added since its previous call.
  syncOutputAttributes(modifier, self, currentGraph());
  modifier.doIt();

  if (currentGraph() != nullptr) renderNow();
  // The result is that of storing the presets, so false can also be returned after the archive
  // itself was loaded.
  const bool stored = storePresets();
  mBusy = false;
  return stored;
}

bool GraphNode::instantiateGraphs(bool applyGlobalResolution) {
  if (!hasGraphs(mPackage)) return false;
  createGraphInstances(mGraphs, *mPackage);
  MObject self = thisMObject();
  if (applyGlobalResolution) {
    const Core::Settings& settings = Core::Settings::instance();
    // Sizes are kept as powers of two, so a width of 512 is stored as 9. With the resolution
    // locked, the width also supplies the height.
    const int width = static_cast<int>(Core::log2Floor(settings.mGlobalResolutionW));
    const int height =
        static_cast<int>(Core::log2Floor(settings.mLockResolution ? settings.mGlobalResolutionW : settings.mGlobalResolutionH));
    MPlug(self, aOutputSizeX).setInt(width);
    MPlug(self, aOutputSizeY).setInt(height);
    MPlug(self, aStoredHeight).setInt(height);
    MPlug(self, aCurrentGraph).setInt(static_cast<int>(mCurrentGraph));
    MPlug(self, aLockResolution).setBool(settings.mLockResolution);
  }
  // The embedded presets below are appended, so the lists must be empty beforehand or they would
  // appear twice; loadArchive sees to that through clearGraphs.
  if (mPresetLists.size() < mGraphs.size()) mPresetLists.resize(mGraphs.size());
  for (std::size_t i = 0; i < mGraphs.size(); ++i) {
    GraphInstance& instance = *mGraphs[i];
    instance.mHostData = this;
    for (const Preset& embedded : instance.mDesc.mPresets) {
      mPresetLists[i].push_back(embedded);
      ensurePresetLabel(mPresetLists[i].back());
    }
    // A new instance does not know the size set on the node, so it is copied in before the first
    // render.
    setOutputSizeInput(instance);
    for (const auto& output : instance.getOutputs())
      if (output->mDesc.mType == MorvaneIOType_Image) output->mEnabled = false;
  }
  return true;
}

void GraphNode::setOutputSizeInput(GraphInstance& instance) {
  for (const auto& input : instance.getInputs())
    if (input->mDesc.mIdentifier == "$outputsize") transferInputValue(MPlug(thisMObject(), aOutputSize), *input, false);
}

// Rebuilds the graphs from the path stored on the node, keeping its saved attributes and chosen
// graph, whereas loadArchive starts afresh. An empty path counts as success because there is
// nothing to load.
bool GraphNode::reloadArchive() {
  const MString path = MPlug(thisMObject(), aMorvaneFile).asString();
  int expected = 0;
  // mReloading goes from 0 to 1 for one caller; a second call during the reload returns true at
  // once and leaves the work to the first.
  if (!mReloading.compare_exchange_strong(expected, 1)) return true;
  if (path.length() == 0) {
    mReloading.store(0);
    return true;
  }
  UniquePtr<PackageDesc> package = loadPackageFile(path);
  if (!hasGraphs(package)) {
    mReloading.store(0);
    return false;
  }

  mBusy = true;
  // Uses releaseGraphs and not clearGraphs, because the preset lists must survive the reload.
  releaseGraphs();
  mPackage = std::move(package);
  createGraphInstances(mGraphs, *mPackage);
  mPresetLists.resize(mGraphs.size());

  MObject self = thisMObject();
  // With three graphs a saved index of 2 is kept, while 3 or -1 falls back to graph 0.
  const int saved = MPlug(self, aCurrentGraph).asInt();
  if (saved >= 0 && static_cast<std::size_t>(saved) < mGraphs.size()) {
    mCurrentGraph = static_cast<unsigned int>(saved);
  } else {
    MPlug(self, aCurrentGraph).setInt(0);
    mCurrentGraph = 0;
  }
  GraphInstance* instance = currentGraph();
  instance->mHostData = this;
  MDGModifier modifier;
  // Passing false for rebuild keeps the attributes that came with the scene; transferInputs then
  // copies their values into the new instance.
  syncInputAttributes(modifier, self, instance, false);
  syncOutputAttributes(modifier, self, instance);
  modifier.doIt();
  transferInputs(false);
  mBusy = false;

  restorePresets();
  renderNow();
  expected = 1;
  return mReloading.compare_exchange_strong(expected, 0);
}

void GraphNode::clearGraphs() {
  mPresetLists.clear();
  releaseGraphs();
  mCurrentGraph = 0;
}

void GraphNode::releaseGraphs() {
  // Output nodes and the renderer refer to the instances: unbind the first, let the second finish.
  for (const auto& instance : mGraphs) OutputNode::detachFromInstance(*instance);
  // existing() is used because a node may be destroyed after the settings; instance() would create
  // a new record during shutdown. The engine must be given the instances before the list is
  // cleared.
  if (Core::Settings* settings = Core::Settings::existing()) settings->mEngine.retire(mGraphs);
  mGraphs.clear();
}

// Attribute changes are added to the caller's modifier, and doIt is not called here. An index out
// of range changes nothing and returns false.
bool GraphNode::changeGraph(unsigned int index, MDGModifier& modifier) {
  mBusy = true;
  if (index >= mGraphs.size()) {
    mBusy = false;
    return false;
  }
  mCurrentGraph = index;
  MObject self = thisMObject();
  syncInputAttributes(modifier, self, currentGraph(), true);
  syncOutputAttributes(modifier, self, currentGraph());
  // The output size is the node's, not the graph's: the new graph renders at the node's current size.
  setOutputSizeInput(*currentGraph());
  renderNow();
  MPlug(self, aCurrentGraph).setInt(static_cast<int>(mCurrentGraph));
  mBusy = false;
  return true;
}

// Input values.

InputInstanceBase* GraphNode::findInputByAttribute(const MString& attributeName) const {
  const GraphInstance* instance = currentGraph();
  if (instance == nullptr) return nullptr;
  // Attributes that stand for no input give an empty identifier, so changes to the node's own
  // settings end here.
  const string identifier = inputIdentifierOfAttribute(attributeName);
  if (identifier.empty()) return nullptr;
  for (const auto& input : instance->getInputs())
    if (input->mDesc.mIdentifier == identifier) return input.get();
  return nullptr;
}

// With false, values go from the attributes to the graph inputs; with true, the other way. Inputs
// without an attribute on the node are skipped.
void GraphNode::transferInputs(bool toAttributes) {
  GraphInstance* instance = currentGraph();
  if (instance == nullptr) return;
  MFnDependencyNode fn(thisMObject());
  for (const auto& input : instance->getInputs()) {
    MStatus status;
    const MPlug plug = fn.findPlug(inputAttributeName(input->mDesc.mIdentifier), true, &status);
    if (status && !plug.isNull()) transferInputValue(plug, *input, toAttributes);
  }
}

// Rendering.

void GraphNode::requestRender() {
  Core::Settings& settings = Core::Settings::instance();
  // Tests the flag that also decided whether engine callbacks were attached, not mBlockingRenders,
  // which can differ from it.
  if (settings.mLoadedBlockingRenders) {
    if (currentGraph() != nullptr) renderNow();
    return;
  }
  GraphInstance* instance = currentGraph();
  if (instance == nullptr) return;
  // Each render started adds one here or in renderNow, and updateOutputs takes one off when
  // results arrive.
  ++mPendingRenders;
  refreshRenderName();
  Core::showRenderingMessage(thisMObject());
  settings.mEngine.queueRender(instance);
}

// Renders and delivers the results before returning. Callers make sure that a current graph
// exists, since it is passed on without a test.
void GraphNode::renderNow() {
  ++mPendingRenders;
  refreshRenderName();
  Core::showRenderingMessage(thisMObject());
  Core::Settings::instance().mEngine.renderBlocking(currentGraph());
  updateOutputs();
  incrementRenderSwitch();
}

void GraphNode::incrementRenderSwitch() {
  MPlug renderSwitch(thisMObject(), aRenderSwitch);
  renderSwitch.setInt(renderSwitch.asInt() + 1);
}

// Hands the results of the current graph to the scene: connected images go to their output nodes,
// enabled values to their attributes.
void GraphNode::updateOutputs() {
  GraphInstance* instance = currentGraph();
  if (instance == nullptr) return;
  MObject self = thisMObject();
  MFnDependencyNode fn(self);
  for (const auto& output : instance->getOutputs()) {
    const MString plugName = outputAttributeName(output->mDesc);
    if (output->mDesc.mType == MorvaneIOType_Image) {
      if (isOutputConnected(output.get())) {
        if (OutputNode* outputNode = outputNodeOf(findDestinationByTypeId(self, plugName, OutputNode::id))) {
          // After a reload the output node may still be bound to no output or to another
          // instance's, so it is bound again before it takes the result.
          if (outputNode->output() != output.get()) outputNode->attachOutput(output.get(), true);
          output->mHostData = outputNode;
          outputNode->updateFromResult();
        }
      } else {
        // Results nobody will use are taken and dropped until none is left, then the output is
        // switched off.
        while (output->grabResult()) {
        }
        output->mEnabled = false;
      }
    } else if (output->mEnabled) {
      MStatus status;
      const MPlug plug = fn.findPlug(plugName, true, &status);
      if (status && !plug.isNull()) writeValueOutput(plug, *output);
    }
  }
  incrementRenderSwitch();

  // Takes one render off without going below zero: with 2 pending, 2 is swapped for 1. The
  // completed message appears only if the swap succeeds.
  int pending = mPendingRenders.load();
  if (pending > 0 && mPendingRenders.compare_exchange_strong(pending, pending - 1))
    Core::showRenderCompletedMessage(self);
}

MStatus GraphNode::compute(const MPlug& plug, MDataBlock& data) {
  if (plug == aCacheFolder) {
    // Status 0 gives the folder from the settings and 1 the project folder; with another status
    // the stored folder stays as it is.
    const int status = data.inputValue(aCacheStatus).asInt();
    if (status == 0)
      data.outputValue(aCacheFolder).set(Core::Settings::instance().mCacheFolder);
    else if (status == 1)
      data.outputValue(aCacheFolder).set(projectCacheFolder());
  } else if (plug == aRenderSwitch) {
    MDataHandle handle = data.outputValue(aRenderSwitch);
    const int value = handle.asInt();
    // Copying the inputs reads plugs, which can evaluate the graph and lead back here; mBusy stops
    // that second pass from asking for another render.
    if (!mBusy) {
      mBusy = true;
      transferInputs(false);
      mBusy = false;
      requestRender();
      handle.set(value + 1);
    }
  }
  data.setClean(plug);
  return MStatus::kSuccess;
}

MStatus GraphNode::setDependentsDirty(const MPlug&, MPlugArray& plugArray) {
  // Whatever plug became dirty, the render switch follows, including for dynamic attributes. Its
  // next evaluation reaches compute, which reads the inputs and asks for a render.
  plugArray.append(MPlug(thisMObject(), aRenderSwitch));
  return MStatus::kSuccess;
}

// Callbacks.

void GraphNode::onAttributeChanged(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug&, void* clientData) {
  // Adding and removing attributes is part of syncing them with a graph and changes no input
  // value.
  if ((message & (MNodeMessage::kAttributeAdded | MNodeMessage::kAttributeRemoved)) != 0) return;
  auto* node = static_cast<GraphNode*>(clientData);
  if (node == nullptr || node->mBusy) return;
  // A change to one component, such as one channel of a colour, is handled on the parent, because
  // an input maps to the whole attribute.
  const MPlug attributePlug = plug.isChild() ? plug.parent() : plug;
  InputInstanceBase* input =
      node->findInputByAttribute(attributePlug.partialName(false, false, false, false, false, true));
  if (input == nullptr) return;
  transferInputValue(attributePlug, *input, false);
  node->requestRender();
}

void GraphNode::onTimeChanged(MTime& time, void* clientData) {
  auto* node = static_cast<GraphNode*>(clientData);
  if (node == nullptr || time == node->mTime) return;
  node->mTime = time;
  if (node->mBusy) return;
  // Animated attributes can have new values at the new time, so all inputs are read again before
  // the render.
  node->transferInputs(false);
  node->requestRender();
}

void GraphNode::onWorkspaceChanged(void* clientData) {
  auto* node = static_cast<GraphNode*>(clientData);
  if (node == nullptr) return;
  MObject self = node->thisMObject();
  // Only a folder that follows the project changes with the workspace; other cache types keep
  // theirs.
  if (MPlug(self, aCacheStatus).asInt() == 1) MPlug(self, aCacheFolder).setString(node->projectCacheFolder());
}

// Outputs.

const OutputInstance* GraphNode::outputAt(unsigned int index) const {
  const GraphInstance* instance = currentGraph();
  return instance != nullptr && index < instance->getOutputs().size() ? instance->getOutputs()[index].get() : nullptr;
}

bool GraphNode::isOutputConnected(const OutputInstance* output) const {
  // A disabled output counts as not connected, even if its plug still has a connection in the
  // scene.
  if (output == nullptr || !output->mEnabled) return false;
  MStatus status;
  const MPlug plug = MFnDependencyNode(thisMObject()).findPlug(outputAttributeName(output->mDesc), true, &status);
  return status && !plug.isNull() && plug.isConnected();
}

bool GraphNode::activateOutput(unsigned int index, MDGModifier& modifier, bool render) {
  GraphInstance* instance = currentGraph();
  if (instance == nullptr || index >= instance->getOutputs().size()) return false;
  const bool created = createOutputNode(thisMObject(), modifier, *instance->getOutputs()[index]);
  // A caller can pass false for render while it turns on several outputs and render once
  // afterwards.
  if (created && render) renderNow();
  return created;
}

bool GraphNode::deactivateOutput(unsigned int index, MDGModifier& modifier) {
  GraphInstance* instance = currentGraph();
  if (instance == nullptr || index >= instance->getOutputs().size()) return false;
  MObject self = thisMObject();
  MFnDependencyNode fn(self);
  const MString plugName = outputAttributeName(instance->getOutputs()[index]->mDesc);
  MStatus status;
  const MPlug plug = fn.findPlug(plugName, true, &status);
  // An output without an attribute is already inactive, so this is a success.
  if (!status || plug.isNull()) return true;
  // The network is found through the plug, so it has to be dealt with before the attribute is
  // removed.
  deleteOutputNetwork(plug, modifier);
  modifier.removeAttribute(self, plug.attribute());
  return true;
}

bool GraphNode::setOutputEnabled(unsigned int index, bool enabled) {
  GraphInstance* instance = currentGraph();
  if (instance == nullptr || index >= instance->getOutputs().size()) return false;
  OutputInstance& output = *instance->getOutputs()[index];
  if (enabled) {
    MStatus status;
    const MPlug plug = MFnDependencyNode(thisMObject()).findPlug(outputAttributeName(output.mDesc), true, &status);
    if (status && !plug.isNull()) attachOutputToNode(plug, output);
    renderNow();
  } else if (output.mHostData != nullptr) {
    // Disabling only unbinds the output node; unlike deactivateOutput, it leaves the attribute and
    // the connected nodes in the scene.
    static_cast<OutputNode*>(output.mHostData)->attachOutput(nullptr, false);
  }
  output.mEnabled = enabled;
  return true;
}

MString GraphNode::getOutputNodeName(unsigned int index) const {
  const OutputInstance* output = outputAt(index);
  if (output == nullptr) return MString();
  const MObject node = findDestinationByTypeId(thisMObject(), outputAttributeName(output->mDesc), OutputNode::id);
  return node.isNull() ? MString() : MFnDependencyNode(node).name();
}

// Returns true once at least one image output was enabled and connected, even if writing it
// failed; failures are reported one by one.
bool GraphNode::bakeToDisk(const MString& stem, const MString& extension, bool ignoreOverride) {
  GraphInstance* instance = currentGraph();
  if (instance == nullptr) {
    MGlobal::displayError("Morvane Bake to Disk - No graph currently loaded for " + name() + ".");
    return false;
  }
  bool qualified = false;
  for (const auto& output : instance->getOutputs()) {
    if (output->mDesc.mType != MorvaneIOType_Image || !isOutputConnected(output.get())) continue;
    qualified = true;
    // Stem "wall" and label "Base" give "wall_Base".
    const MString outputStem = stem + "_" + output->mDesc.mLabel.c_str();
    // Each output that cannot be written says so; the others are still baked.
    if (output->mHostData != nullptr &&
        !static_cast<OutputNode*>(output->mHostData)->bakeImage(outputStem, extension, ignoreOverride))
      MGlobal::displayError("Morvane Bake to Disk - Failed to write " + outputStem + ".");
  }
  if (!qualified) {
    MGlobal::displayError("Morvane Bake to Disk - No outputs are currently enabled for " + name() + ".");
    return false;
  }
  return true;
}

// File references.

MStatus GraphNode::getFilesToArchive(MStringArray& files, bool, bool unresolvedName, bool) const {
  const MString path = MPlug(thisMObject(), aMorvaneFile).asString();
  // The caller chooses between the path exactly as stored on the node and the one Maya resolves on
  // this machine.
  if (unresolvedName) {
    files.append(path);
  } else {
    MFileObject file;
    file.setRawFullName(path);
    file.setResolveMethod(static_cast<MFileObject::MFileResolveMethod>(54));
    files.append(file.resolvedFullName());
  }
  return MStatus::kSuccess;
}

void GraphNode::getExternalContent(MExternalContentInfoTable& table) const {
  addExternalContentForFileAttr(table, aMorvaneFile);
  MPxNode::getExternalContent(table);
}

void GraphNode::setExternalContent(const MExternalContentLocationTable& table) {
  // Has to cover the same file attribute as getExternalContent, or a relocated archive would not
  // reach the node.
  setExternalContentForFileAttr(aMorvaneFile, table);
  MPxNode::setExternalContent(table);
}

void GraphNode::copyInternalData(MPxNode* source) {
  // Only the graph index is copied on duplication. The instances stay with the source node, and
  // the copy needs its own.
  if (const auto* graphNode = dynamic_cast<const GraphNode*>(source)) mCurrentGraph = graphNode->mCurrentGraph;
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
