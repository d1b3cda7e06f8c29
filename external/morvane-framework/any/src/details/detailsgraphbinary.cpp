/*
 * Builds one table entry for each input and output of a graph instance, and two pointer lists over
 * them in order of description uid, ready for binary search. The lists point into the entry
 * vectors, so those vectors must not grow, shrink or be reordered once the constructor has run.
 * Each entry starts with its current uid equal to its description uid and no engine index.
 */
#include "details/detailsgraphbinary.h"

#include "morvane/framework/graph.h"

#include <algorithm>

namespace MorvaneAir {
namespace Details {

namespace {

template <typename Entry> void sortByUid(vector<Entry>& entries, vector<Entry*>& sorted) {
  sorted.reserve(entries.size());
  for (Entry& entry : entries) sorted.push_back(&entry);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->uidDesc < b->uidDesc; });
}

}  // namespace

GraphBinary::GraphBinary(const GraphInstance& instance) {
  inputs.reserve(instance.getInputs().size());
  for (const auto& input : instance.getInputs())
    inputs.push_back(Input{input->mDesc.mUid, input->mDesc.mUid, invalidIndex});
  outputs.reserve(instance.getOutputs().size());
  for (const auto& output : instance.getOutputs()) {
    const OutputDesc& desc = output->mDesc;
    outputs.push_back(Output{desc.mUid, desc.mUid, invalidIndex, OutputFormat(), false, false,
                             static_cast<UInt>(desc.mFormat), desc.mMipmapCount, desc.mOptionsChanged});
  }
  sortByUid(inputs, mInputsByUid);
  sortByUid(outputs, mOutputsByUid);
}

// Leaves formats, the two output flags and linked as they are; just the uid renames and indices of
// the previous link are undone.
void GraphBinary::reset() {
  for (Input& input : inputs) input.uidCurrent = input.uidDesc, input.index = invalidIndex;
  for (Output& output : outputs) output.uidCurrent = output.uidDesc, output.index = invalidIndex;
}

}  // namespace Details
}  // namespace MorvaneAir
