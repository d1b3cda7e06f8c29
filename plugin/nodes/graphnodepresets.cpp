// Input states and presets of the graph node; the presets of every graph are kept in "intern_presets".
#include "nodes/graphnode.h"

#include "core/fileio.h"

#include <maya/MFnStringArrayData.h>
#include <maya/MPlug.h>
#include <maya/MStringArray.h>

#include <sstream>
#include <string>

namespace Qor {
namespace Maya {
namespace Nodes {

using namespace MorvaneAir;

namespace {
// Preset files are a few kilobytes; their text also goes into the scene through intern_presets.
constexpr std::size_t MaxPresetFileSize = 16u << 20;
}  // namespace

void ensurePresetLabel(Preset& preset) {
  if (preset.mLabel.empty() && preset.mPackageUrl.size() > 6) preset.mLabel = preset.mPackageUrl.substr(6);
}

bool GraphNode::captureState(Preset& preset) const {
  const GraphInstance* instance = currentGraph();
  if (instance == nullptr) return false;
  captureFromGraph(preset, *instance);
  return true;
}

// Image inputs keep their picture because it comes from a connected texture, not from a stored
// value. The preset receives the state after the reset, and unlike applyState this requests no
// render.
bool GraphNode::resetInputs(Preset& preset) {
  GraphInstance* instance = currentGraph();
  if (instance == nullptr) return false;
  for (const auto& input : instance->getInputs())
    if (input->mDesc.mType != MorvaneIOType_Image) input->reset();
  captureFromGraph(preset, *instance);
  mBusy = true;
  transferInputs(true);
  mBusy = false;
  return true;
}

// The graph instance takes the values first, the attributes are then filled from it, and the
// render is requested last, once mBusy is down again.
bool GraphNode::applyState(const Preset& preset) {
  GraphInstance* instance = currentGraph();
  if (instance == nullptr) return false;
  preset.apply(*instance, Preset::Apply_Reset);
  mBusy = true;
  transferInputs(true);
  mBusy = false;
  requestRender();
  return true;
}

bool GraphNode::applyPreset(unsigned int index) {
  // The list is checked separately from the graph because restorePresets sizes mPresetLists by the
  // stored strings, not by the number of graphs.
  if (currentGraph() == nullptr || mCurrentGraph >= mPresetLists.size() || index >= mPresetLists[mCurrentGraph].size())
    return false;
  // A copy keeps the preset independent of the list while applyState writes attributes and
  // requests a render.
  const Preset preset = mPresetLists[mCurrentGraph][index];
  return applyState(preset);
}

// The values come from the graph instance, not from the attributes. An empty label is accepted, a
// null one is not, and labels need not be unique.
bool GraphNode::createPreset(const char* label) {
  const GraphInstance* instance = currentGraph();
  if (instance == nullptr || label == nullptr || mCurrentGraph >= mPresetLists.size()) return false;
  Preset preset;
  captureFromGraph(preset, *instance);
  preset.mLabel = label;
  mPresetLists[mCurrentGraph].push_back(preset);
  return storePresets();
}

bool GraphNode::removePreset(unsigned int index) {
  if (currentGraph() == nullptr || mCurrentGraph >= mPresetLists.size() || index >= mPresetLists[mCurrentGraph].size())
    return false;
  Presets& presets = mPresetLists[mCurrentGraph];
  // Later presets move down by one: after removing index 1 of three, the former index 2 is index
  // 1.
  presets.erase(presets.begin() + index);
  return storePresets();
}

bool GraphNode::insertPreset(const Preset& preset, unsigned int index) {
  // An index equal to the size is allowed and appends, so with three presets 0 to 3 are valid.
  if (currentGraph() == nullptr || mCurrentGraph >= mPresetLists.size() || index > mPresetLists[mCurrentGraph].size())
    return false;
  Presets& presets = mPresetLists[mCurrentGraph];
  presets.insert(presets.begin() + index, preset);
  return storePresets();
}

bool GraphNode::appendPreset(const Preset& preset) {
  if (currentGraph() == nullptr || mCurrentGraph >= mPresetLists.size()) return false;
  mPresetLists[mCurrentGraph].push_back(preset);
  return storePresets();
}

bool GraphNode::getPreset(unsigned int index, Preset& preset) const {
  if (currentGraph() == nullptr || mCurrentGraph >= mPresetLists.size() || index >= mPresetLists[mCurrentGraph].size())
    return false;
  preset = mPresetLists[mCurrentGraph][index];
  // The label is filled in on the caller's copy; the stored preset stays as it was.
  ensurePresetLabel(preset);
  return true;
}

bool GraphNode::setPreset(const Preset& preset, unsigned int index) {
  if (currentGraph() == nullptr || mCurrentGraph >= mPresetLists.size() || index >= mPresetLists[mCurrentGraph].size())
    return false;
  mPresetLists[mCurrentGraph][index] = preset;
  return storePresets();
}

bool GraphNode::writePresetFile(const MString& path, const std::set<unsigned int>& indices) const {
  if (path.length() == 0 || currentGraph() == nullptr || indices.empty() || mCurrentGraph >= mPresetLists.size())
    return false;
  const Presets& stored = mPresetLists[mCurrentGraph];
  Presets selected;
  // The set yields ascending indices without duplicates, and those past the end are skipped: {0,
  // 2, 7} with three presets selects 0 and 2.
  for (unsigned int index : indices)
    if (index < stored.size()) selected.push_back(stored[index]);
  std::ostringstream text;
  writePresets(text, selected);
  return Core::writeFileAtomically(path.asChar(), text.str());
}

// Appends to the current graph's presets, so loading the same file twice gives duplicates. Parsing
// fills a separate list first, and a file that fails to parse adds nothing.
bool GraphNode::loadPresetFile(const MString& path) {
  if (currentGraph() == nullptr || mCurrentGraph >= mPresetLists.size()) return false;
  std::string text;
  if (!Core::readRegularFile(path.asChar(), MaxPresetFileSize, text)) return false;
  Presets parsed;
  if (!parsePresets(parsed, string(text.c_str(), text.size()))) return false;
  for (Preset& preset : parsed) {
    ensurePresetLabel(preset);
    mPresetLists[mCurrentGraph].push_back(preset);
  }
  // Stored once after the loop, since each call rewrites the presets of all graphs.
  storePresets();
  return true;
}

// The position in the array is the graph index. Graphs without presets still write their text, so
// with presets in the third graph alone the array has three elements and the third stays third.
bool GraphNode::storePresets() {
  MPlug plug(thisMObject(), aInternPresets);
  if (plug.isNull()) return false;
  MStringArray texts;
  for (const Presets& presets : mPresetLists) {
    std::ostringstream text;
    writePresets(text, presets);
    texts.append(text.str().c_str());
  }
  MFnStringArrayData data;
  return plug.setValue(data.create(texts));
}

// Reverses storePresets. A missing, null or wrongly typed value returns before the clear and
// leaves the lists in memory untouched.
void GraphNode::restorePresets() {
  MObject value;
  if (!MPlug(thisMObject(), aInternPresets).getValue(value) || value.isNull()) return;
  MStatus status;
  MFnStringArrayData data(value, &status);
  if (!status) return;
  const MStringArray texts = data.array();
  mPresetLists.clear();
  // Sized before parsing so that text i lands in list i.
  mPresetLists.resize(texts.length());
  for (unsigned int i = 0; i < texts.length(); ++i) parsePresets(mPresetLists[i], string(texts[i].asChar()));
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
