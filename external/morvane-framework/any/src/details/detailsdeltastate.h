// Differences between a graph state and its instance (or between successive pushes): changed inputs with
// their previous and next values, the image and string values they refer to, changed output formats.
#pragma once

#include "details/detailsinputstate.h"
#include "details/detailsoutputstate.h"

#include <cstdint>

namespace MorvaneAir {

class GraphInstance;

namespace Details {

class GraphState;

class DeltaState {
public:
  struct InputEntry {
    std::uint64_t index;
    InputState previous;
    InputState next;
  };
  struct OutputEntry {
    std::uint64_t index;
    OutputState previous;
    OutputState next;
  };
  enum MergeMode {
    Merge_Take = 0,       // an index in both keeps this delta's entry
    Merge_GiveBack = 1,   // changes that return to where they started disappear
    Merge_Accumulate = 2  // the reverse of the combined change, latest values back to the earliest
  };

  // Fills an empty delta with the differences from the state to the instance.
  void fill(const GraphState& state, const GraphInstance& instance);
  // Value equality: `a` refers to this delta's values, `b` to `bOwner`'s. Images and strings by identity.
  bool isEqual(const InputState& a, const InputState& b, const DeltaState& bOwner) const;
  void merge(const DeltaState& other, int mode);
  bool empty() const { return mInputs.empty() && mOutputs.empty(); }

  // The engine value address of an input state of this delta: inline components, the image's texture
  // record or the string's code points (null when the state clears the value).
  const void* valueAddress(const InputState& state) const;

  vector<InputEntry> mInputs;    // sorted by index
  InputImagePtrs mImages;
  InputStringPtrs mStrings;
  vector<OutputEntry> mOutputs;  // sorted by index

private:
  // A copy of `state`, whose image or string refers to `owner`'s values, referring to this delta's.
  InputState rehome(const InputState& state, const InputImagePtrs& images, const InputStringPtrs& strings);
  InputState rehome(const InputState& state, const DeltaState& owner) {
    return rehome(state, owner.mImages, owner.mStrings);
  }
};

}  // namespace Details
}  // namespace MorvaneAir
