/*
 * Keeps the input values and output formats of one graph instance, starting from the descriptions
 * and moved forward by deltas. Numerical values live inside their InputState, while image and
 * string states hold an index into this object's own containers. apply() therefore copies
 * numerical states whole but moves image and string values into those containers.
 */
#include "details/detailsgraphstate.h"

#include "details/detailsdeltastate.h"
#include "details/detailslinkdata.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/package.h"

#include <atomic>

namespace MorvaneAir {
namespace Details {

namespace {

std::atomic<UInt> graphStateCounter{0};

// Replaces the value a container slot holds for an image or string state with the delta's next value.
template <typename Value>
void rehome(InputState& state, const InputState& next, Utils::SparseVectorPtr<Value>& container,
            const vector<std::shared_ptr<Value>>& deltaValues) {
  // The old slot is given up before its index is overwritten, or the container would keep a value
  // that no state refers to.
  if (state.getIndex() != InputState::NoValue) container.remove(static_cast<std::size_t>(state.getIndex()));
  state.mFlags = next.mFlags;
  if (next.getIndex() == InputState::NoValue) {
    state.setIndex(InputState::NoValue);
    return;
  }
  // The delta's index counts in the delta's own vector and means nothing here. The value is pushed
  // into this container and the state takes the slot that push() returns.
  const auto index = static_cast<std::size_t>(next.getIndex());
  MORVANE_ASSERT(index<deltaValues.size());
  state.setIndex(static_cast<std::int64_t>(container.push(deltaValues[index])));
}

}  // namespace

// fetch_add returns the old count, so the first state gets 0x80000001; the high bit keeps the uid
// from being 0.
GraphState::GraphState(const GraphInstance& instance)
    : mUid((graphStateCounter.fetch_add(1) + 1) | 0x80000000u),
      mLinkData(instance.mDesc.mParent->getLinkData()),
      mOutputStates(instance.getOutputs().size()),
      mBinary(makeUnique<GraphBinary>(instance)) {
  mInputStates.reserve(instance.getInputs().size());
  for (const auto& input : instance.getInputs()) {
    mInputStates.emplace_back(input->mDesc.mType);
    mInputStates.back().initValue(input->mDesc);
  }
}

void GraphState::apply(const DeltaState& delta) {
  for (const DeltaState::InputEntry& inpsrc : delta.mInputs) {
    MORVANE_ASSERT(inpsrc.index<mInputStates.size());
    InputState& state = mInputStates[inpsrc.index];
    if (inpsrc.next.isImage())
      rehome(state, inpsrc.next, mInputImages, delta.mImages);
    else if (inpsrc.next.isString())
      rehome(state, inpsrc.next, mInputStrings, delta.mStrings);
    else
      state = inpsrc.next;
  }
  for (const DeltaState::OutputEntry& outsrc : delta.mOutputs) {
    MORVANE_ASSERT(outsrc.index<mOutputStates.size());
    mOutputStates[outsrc.index] = outsrc.next;
  }
}

}  // namespace Details
}  // namespace MorvaneAir
