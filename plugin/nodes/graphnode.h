// The graph node "morvaneNode": one loaded archive in a scene, its graph instances, the current graph's
// inputs and outputs as dynamic attributes, the presets stored on the node and the render requests.
#pragma once

#include <maya/MDGModifier.h>
#include <maya/MMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTime.h>
#include <maya/MTypeId.h>

#include "morvane/framework/graph.h"
#include "morvane/framework/package.h"
#include "morvane/framework/preset.h"

#include <atomic>
#include <mutex>
#include <set>

namespace Qor {
namespace Maya {
namespace Nodes {

class GraphNode : public MPxNode {
public:
  static const MTypeId id;                 // 0x1305C0
  static const char* const typeName;       // "morvaneNode"
  static const char* const classification; // "texture/2d:rendernode/Morvane/texture"

  static void* creator();
  static MStatus initialize();

  // Static attributes.
  static MObject aOutputSize, aOutputSizeX, aOutputSizeY, aLockResolution;
  static MObject aUvCoord, aUCoord, aVCoord, aUvFilterSize, aUvFilterSizeX, aUvFilterSizeY;
  static MObject aCurrentGraph, aMorvaneFile, aRenderSwitch, aCacheToDisk, aCacheFolder, aCacheStatus;
  static MObject aCacheExtension, aHdrCacheExtension, aBakeExtension, aWorkflow, aInternPresets;
  static MObject aOutColor, aOutAlpha, aButtonGroup, aStoredHeight;
  static MObject aProceduralSampleRate, aProceduralSampleRateX, aProceduralSampleRateY;

  GraphNode();
  ~GraphNode() override;

  void postConstructor() override;
  MStatus compute(const MPlug& plug, MDataBlock& data) override;
  void copyInternalData(MPxNode* source) override;
  MStatus setDependentsDirty(const MPlug& plug, MPlugArray& plugArray) override;
  MStatus getFilesToArchive(MStringArray& files, bool shortName = false, bool unresolvedName = false,
                            bool markCouldBeImageSequence = false) const override;
  void getExternalContent(MExternalContentInfoTable& table) const override;
  void setExternalContent(const MExternalContentLocationTable& table) override;

  // Archive and graphs.
  bool loadArchive(const MString& path);
  bool reloadArchive();
  bool changeGraph(unsigned int index, MDGModifier& modifier);

  // Outputs.
  bool activateOutput(unsigned int index, MDGModifier& modifier, bool renderNow);
  bool deactivateOutput(unsigned int index, MDGModifier& modifier);
  bool setOutputEnabled(unsigned int index, bool enabled);
  MString getOutputNodeName(unsigned int index) const;
  bool bakeToDisk(const MString& stem, const MString& extension, bool ignoreOverride);
  // Moves finished results into the output nodes and value attributes (main thread, idle queue).
  void updateOutputs();

  // Rendering: asynchronous unless blocking renders were configured at load; renderNow is synchronous.
  void requestRender();
  void renderNow();

  // Input states and presets.
  bool captureState(MorvaneAir::Preset& preset) const;
  bool resetInputs(MorvaneAir::Preset& preset);
  bool applyState(const MorvaneAir::Preset& preset);
  bool applyPreset(unsigned int index);
  bool createPreset(const char* label);
  bool removePreset(unsigned int index);
  bool insertPreset(const MorvaneAir::Preset& preset, unsigned int index);
  bool appendPreset(const MorvaneAir::Preset& preset);
  bool getPreset(unsigned int index, MorvaneAir::Preset& preset) const;
  bool setPreset(const MorvaneAir::Preset& preset, unsigned int index);
  bool writePresetFile(const MString& path, const std::set<unsigned int>& indices) const;
  bool loadPresetFile(const MString& path);

  // Queries; out-of-range indices and a node without current graph give "", 0 or false.
  unsigned int getGraphIndex() const;
  unsigned int getGraphCount() const;
  template <MorvaneAir::string MorvaneAir::GraphDesc::*Member> MString getGraphString(unsigned int index) const {
    if (index >= mGraphs.size()) return MString();
    return MString((mGraphs[index]->mDesc.*Member).c_str());
  }
  unsigned int getInputCount() const;
  template <MorvaneAir::string MorvaneAir::InputDescBase::*Member>
  MString getInputString(unsigned int index) const {
    const MorvaneAir::InputInstanceBase* input = inputAt(index);
    return input == nullptr ? MString() : MString((input->mDesc.*Member).c_str());
  }
  MString getInputAttribute(unsigned int index) const;
  MString getInputType(unsigned int index) const;
  bool getInputVisible(unsigned int index) const;
  bool getInputIsPin(unsigned int index) const;
  unsigned int getInputVectorSize(unsigned int index) const;
  MString getInputVectorLabel(unsigned int index, unsigned int component) const;
  unsigned int getInputComboboxSize(unsigned int index) const;
  MString getInputComboboxLabel(unsigned int index, unsigned int entry) const;
  unsigned int getInputComboboxValue(unsigned int index, unsigned int entry) const;
  unsigned int getPresetCount() const;
  MString getPresetLabel(unsigned int index) const;
  unsigned int getOutputCount() const;
  MString getOutputIdentifier(unsigned int index) const;
  MString getOutputLabel(unsigned int index) const;
  MString getOutputUsage(unsigned int index) const;
  bool getOutputIsValue(unsigned int index) const;

  // The current graph instance, or null.
  MorvaneAir::GraphInstance* currentGraph() const;
  // The node name as of the last render request; safe to read from the render thread.
  MString renderName() const;

private:
  static void onAttributeChanged(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug& otherPlug,
                                 void* clientData);
  static void onTimeChanged(MTime& time, void* clientData);
  static void onWorkspaceChanged(void* clientData);

  bool instantiateGraphs(bool applyGlobalResolution);
  void clearGraphs();
  void releaseGraphs();
  void transferInputs(bool toAttributes);
  MorvaneAir::InputInstanceBase* findInputByAttribute(const MString& attributeName) const;
  const MorvaneAir::InputInstanceBase* inputAt(unsigned int index) const;
  const MorvaneAir::OutputInstance* outputAt(unsigned int index) const;
  bool isOutputConnected(const MorvaneAir::OutputInstance* output) const;
  void setOutputSizeInput(MorvaneAir::GraphInstance& instance);
  void incrementRenderSwitch();
  bool storePresets();
  void restorePresets();
  MString projectCacheFolder() const;
  void refreshRenderName();

  MTime mTime;
  MorvaneAir::vector<MorvaneAir::Presets> mPresetLists;
  MorvaneAir::UniquePtr<MorvaneAir::PackageDesc> mPackage;
  MorvaneAir::GraphInstances mGraphs;
  unsigned int mCurrentGraph = 0;
  bool mBusy = false;
  std::atomic<int> mReloading{0};
  std::atomic<int> mPendingRenders{0};
  MCallbackId mAttributeChangedCallback = 0;
  MCallbackId mTimeChangedCallback = 0;
  MCallbackId mWorkspaceChangedCallback = 0;
  mutable std::mutex mRenderNameMutex;
  MString mRenderName;
};

// Gives a preset without label the text of its graph URL after the first six characters.
void ensurePresetLabel(MorvaneAir::Preset& preset);

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
