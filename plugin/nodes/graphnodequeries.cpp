// What the graph node tells the MEL interface about its archive, graphs, inputs, outputs and presets.
#include "nodes/graphnode.h"

#include "nodes/attributemapping.h"

#include "morvane/framework/visibleif.h"

namespace Qor {
namespace Maya {
namespace Nodes {

using namespace MorvaneAir;

namespace {

// Answers index-based questions about the current graph, its inputs, outputs and presets without
// changing the node. Input and output queries first turn the index into an instance pointer, and a
// null pointer becomes an empty string, 0 or false. The answers come from the engine's
// descriptions, while preset queries read the node's own lists. Combobox queries also pass through
// a filter that accepts integer inputs alone. Indices refer to the current graph, so a caller has
// to ask for the counts again after the graph or archive changes.
const InputDescNumerical<int>* integerDesc(const InputInstanceBase* input) {
  if (input == nullptr || input->mDesc.mType != MorvaneIOType_Integer) return nullptr;
  return dynamic_cast<const InputDescNumerical<int>*>(&input->mDesc);
}

}  // namespace

// The pointer stays owned by the graph instance and must not be kept beyond a reload or a cleared
// graph list.
const InputInstanceBase* GraphNode::inputAt(unsigned int index) const {
  const GraphInstance* instance = currentGraph();
  return instance != nullptr && index < instance->getInputs().size() ? instance->getInputs()[index].get() : nullptr;
}

// Starts at 0 even when no graph is loaded, so check getGraphCount before trusting it.
unsigned int GraphNode::getGraphIndex() const { return mCurrentGraph; }

unsigned int GraphNode::getGraphCount() const { return static_cast<unsigned int>(mGraphs.size()); }

// Hidden and image inputs count too; filter them with getInputVisible and getInputType.
unsigned int GraphNode::getInputCount() const {
  const GraphInstance* instance = currentGraph();
  return instance == nullptr ? 0 : static_cast<unsigned int>(instance->getInputs().size());
}

// Derived from the identifier, not from the label shown to users.
MString GraphNode::getInputAttribute(unsigned int index) const {
  const InputInstanceBase* input = inputAt(index);
  return input == nullptr ? MString() : inputAttributeName(input->mDesc.mIdentifier);
}

MString GraphNode::getInputType(unsigned int index) const {
  const InputInstanceBase* input = inputAt(index);
  return input == nullptr ? MString() : inputTypeName(*input);
}

bool GraphNode::getInputVisible(unsigned int index) const {
  const InputInstanceBase* input = inputAt(index);
  return input != nullptr && isInputVisible(*input);
}

bool GraphNode::getInputIsPin(unsigned int index) const {
  const InputInstanceBase* input = inputAt(index);
  return input != nullptr && input->mDesc.mShownAsPin;
}

unsigned int GraphNode::getInputVectorSize(unsigned int index) const {
  const InputInstanceBase* input = inputAt(index);
  return input == nullptr ? 0 : componentCount(input->mDesc.mType);
}

MString GraphNode::getInputVectorLabel(unsigned int index, unsigned int component) const {
  const InputInstanceBase* input = inputAt(index);
  if (input == nullptr || !input->mDesc.isNumerical()) return MString();
  const auto* desc = dynamic_cast<const InputDescNumericalBase*>(&input->mDesc);
  // An input may have fewer labels than components: with two labels, component 2 gives an empty
  // string.
  if (desc == nullptr || component >= desc->mComponentLabels.size()) return MString();
  return desc->mComponentLabels[component].c_str();
}

// 0 stands both for an input that is no integer and for an integer without a list, so it can be
// read as "no combobox".
unsigned int GraphNode::getInputComboboxSize(unsigned int index) const {
  const InputDescNumerical<int>* desc = integerDesc(inputAt(index));
  return desc == nullptr ? 0 : static_cast<unsigned int>(desc->mComboItems.size());
}

// The entry is a position in the list, not the input's value: with items (10, "Low") and (20,
// "High"), entry 1 gives "High" here and 20 from getInputComboboxValue.
MString GraphNode::getInputComboboxLabel(unsigned int index, unsigned int entry) const {
  const InputDescNumerical<int>* desc = integerDesc(inputAt(index));
  if (desc == nullptr || entry >= desc->mComboItems.size()) return MString();
  return desc->mComboItems[entry].second.c_str();
}

// 0 can be a real value as well as the fallback, so bound the entry by getInputComboboxSize first.
unsigned int GraphNode::getInputComboboxValue(unsigned int index, unsigned int entry) const {
  const InputDescNumerical<int>* desc = integerDesc(inputAt(index));
  if (desc == nullptr || entry >= desc->mComboItems.size()) return 0;
  return static_cast<unsigned int>(desc->mComboItems[entry].first);
}

unsigned int GraphNode::getPresetCount() const {
  if (currentGraph() == nullptr || mCurrentGraph >= mPresetLists.size()) return 0;
  return static_cast<unsigned int>(mPresetLists[mCurrentGraph].size());
}

// Gives the label as stored; the fallback to the graph URL happens in getPreset.
MString GraphNode::getPresetLabel(unsigned int index) const {
  if (currentGraph() == nullptr || mCurrentGraph >= mPresetLists.size() || index >= mPresetLists[mCurrentGraph].size())
    return MString();
  return mPresetLists[mCurrentGraph][index].mLabel.c_str();
}

unsigned int GraphNode::getOutputCount() const {
  const GraphInstance* instance = currentGraph();
  return instance == nullptr ? 0 : static_cast<unsigned int>(instance->getOutputs().size());
}

MString GraphNode::getOutputIdentifier(unsigned int index) const {
  const OutputInstance* output = outputAt(index);
  return output == nullptr ? MString() : MString(output->mDesc.mIdentifier.c_str());
}

MString GraphNode::getOutputLabel(unsigned int index) const {
  const OutputInstance* output = outputAt(index);
  return output == nullptr ? MString() : MString(output->mDesc.mLabel.c_str());
}

MString GraphNode::getOutputUsage(unsigned int index) const {
  const OutputInstance* output = outputAt(index);
  return output == nullptr ? MString() : outputUsageText(output->mDesc);
}

// False covers both an image output and an index without output, so compare the index with
// getOutputCount to tell them apart.
bool GraphNode::getOutputIsValue(unsigned int index) const {
  const OutputInstance* output = outputAt(index);
  return output != nullptr && output->mDesc.mType != MorvaneIOType_Image;
}

}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
