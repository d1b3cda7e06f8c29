/*
 * Keeps one accumulated delta per instance uid while canceled pushes are re-queued. Registering
 * merges a push into the sum, taking moves the sum out and forgets the uid, and returning puts
 * back what a dropped push carried.
 */
#include "details/detailsduplicatejob.h"

#include "details/detailsstates.h"

namespace MorvaneAir {
namespace Details {

void DuplicateJob::registerPush(UInt instanceUid, const DeltaState& delta) {
  // The first push of an uid starts from an empty delta that operator[] creates here.
  mDeltas[instanceUid].merge(delta, DeltaState::Merge_Accumulate);
}

void DuplicateJob::takeDelta(UInt instanceUid, DeltaState& delta) {
  auto ite = mDeltas.find(instanceUid);
  if (ite == mDeltas.end()) return;
  delta.merge(ite->second, DeltaState::Merge_Take);
  mDeltas.erase(ite);
}

void DuplicateJob::returnDelta(UInt instanceUid, const DeltaState& delta) {
  auto ite = mDeltas.find(instanceUid);
  if (ite == mDeltas.end()) {
    mDeltas.emplace(instanceUid, delta);
    return;
  }
  ite->second.merge(delta, DeltaState::Merge_GiveBack);
  // Give-back merging can cancel entries out; an empty delta left here would keep hasDelta() true.
  if (ite->second.empty()) mDeltas.erase(ite);
}

bool DuplicateJob::isInstanceAlive(UInt instanceUid) const { return mStates.find(instanceUid) != nullptr; }

GraphStatePtr DuplicateJob::findGraphState(UInt instanceUid) const {
  const States::Entry* entry = mStates.find(instanceUid);
  return entry != nullptr ? entry->state : nullptr;
}

const vector<UInt>* DuplicateJob::filteredOutputs(UInt instanceUid) const {
  if (mFilter == nullptr) return nullptr;
  auto ite = mFilter->find(instanceUid);
  return ite != mFilter->end() ? &ite->second : nullptr;
}

}  // namespace Details
}  // namespace MorvaneAir
