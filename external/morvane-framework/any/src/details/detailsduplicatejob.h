// Context of one run that re-queues canceled work: accumulates the canceled pushes' deltas per instance
// and hands them to the duplicates that still have outputs to compute.
#pragma once

#include "details/detailsdeltastate.h"
#include "details/detailsgraphstate.h"
#include "details/detailsrenderpushio.h"

namespace MorvaneAir {
namespace Details {

class States;

class DuplicateJob {
public:
  // `filter` (may be null) lists what the new job computes; `newJobFirst` when it runs before the duplicates.
  DuplicateJob(const GraphStates& graphStates, const OutputsFilter* filter, States& states, bool newJobFirst)
      : mGraphStates(graphStates), mFilter(filter), mStates(states), mFirst(newJobFirst) {}
  DuplicateJob(const DuplicateJob&) = delete;
  DuplicateJob& operator=(const DuplicateJob&) = delete;

  // Accumulates a canceled push's delta.
  void registerPush(UInt instanceUid, const DeltaState& delta);
  // Moves the accumulated delta of an instance into `delta` (take mode).
  void takeDelta(UInt instanceUid, DeltaState& delta);
  // Gives a dropped push's delta back to the accumulator.
  void returnDelta(UInt instanceUid, const DeltaState& delta);
  bool hasDelta() const { return !mDeltas.empty(); }

  bool isInstanceAlive(UInt instanceUid) const;
  // The graph state of a live instance, or null.
  GraphStatePtr findGraphState(UInt instanceUid) const;
  // Output indices the new job computes for an instance, or null.
  const vector<UInt>* filteredOutputs(UInt instanceUid) const;
  bool isNewJobFirst() const { return mFirst; }
  const GraphStates& getGraphStates() const { return mGraphStates; }
  // The accumulated deltas nobody took, emptied.
  map<UInt, DeltaState> takeLeftovers() { return std::move(mDeltas); }

private:
  const GraphStates& mGraphStates;
  const OutputsFilter* mFilter;
  States& mStates;
  map<UInt, DeltaState> mDeltas;
  const bool mFirst;
};

}  // namespace Details
}  // namespace MorvaneAir
