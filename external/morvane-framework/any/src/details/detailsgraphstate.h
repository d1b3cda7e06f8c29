// Per graph instance and renderer: the input values and output formats the engine will hold once every
// push made so far is processed, and the binary tables of the current link.
#pragma once

#include "details/detailsgraphbinary.h"
#include "details/detailsinputstate.h"
#include "details/detailsoutputstate.h"
#include "details/detailsutils.h"

#include <memory>

namespace MorvaneAir {

class GraphInstance;
class InputImage;

namespace Details {

class DeltaState;
class LinkData;

class GraphState {
public:
  explicit GraphState(const GraphInstance& instance);
  GraphState(const GraphState&) = delete;
  GraphState& operator=(const GraphState&) = delete;

  // Makes the state hold the delta's next values.
  void apply(const DeltaState& delta);

  GraphBinary& getBinary() const { return *mBinary; }

  const UInt mUid;
  const std::shared_ptr<LinkData> mLinkData;
  vector<InputState> mInputStates;
  Utils::SparseVectorPtr<InputImage> mInputImages;
  Utils::SparseVectorPtr<InputString> mInputStrings;
  vector<OutputState> mOutputStates;
  const UniquePtr<GraphBinary> mBinary;
};

using GraphStatePtr = std::shared_ptr<GraphState>;
using GraphStates = vector<GraphStatePtr>;

}  // namespace Details
}  // namespace MorvaneAir
