/*
 * Holds what one push record asks of the engine and follows it until the engine has finished with
 * it. push() stores the changes and a token per wanted output; enqueueProcess() checks format
 * changes against the rest of the batch, pull() sends the work, and the engine callbacks store
 * results and count finished jobs. The bits of mState, together with mOutstandingJobs, tell
 * isComplete() how far the record is. Each token is also handed to its output instance, which
 * links a result stored here to the client's side.
 */
#include "details/detailsrenderpushio.h"

#include "details/detailsassert.h"
#include "details/detailscomputation.h"
#include "details/detailsduplicatejob.h"
#include "details/detailsrenderjob.h"
#include "details/detailsrendertoken.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/rendercallbacks.h"

#include <algorithm>

namespace MorvaneAir {
namespace Details {

RenderPushIO::RenderPushIO(RenderJob& job) : mRenderJob(&job) {}

// Only requests that have no result and are not superseded are carried over. An instance that is
// no longer alive is left out altogether, delta included.
RenderPushIO::RenderPushIO(RenderJob& job, const RenderPushIO& source, DuplicateJob& dup) : mRenderJob(&job) {
  for (const auto& pushed : source.mInstances) {
    if (!dup.isInstanceAlive(pushed->mInstanceUid)) continue;
    auto copy = makeUnique<PushedInstance>(pushed->mGraphState, pushed->mInstanceUid);
    copy->mDelta = pushed->mDelta;
    const vector<UInt>* filtered = dup.filteredOutputs(pushed->mInstanceUid);
    for (const OutputRequest& request : pushed->mOutputs) {
      const bool superseded =
          filtered != nullptr && std::binary_search(filtered->begin(), filtered->end(), request.mIndex);
      if (request.mToken->isComputed()) {
        // Delivered just before the cancel: the result is what the duplicate would compute again.
        if (!superseded) request.mToken->reviveStaleResult();
        continue;
      }
      if (superseded) continue;
      copy->mOutputs.push_back(request);
      // The copy shares the canceled request's token instead of making a new one, so the token is
      // told of one more request and pushed to the output instance again.
      request.mToken->addRequest();
      request.mOutputInstance->pushToken(request.mToken);
    }
    if (copy->mOutputs.empty()) {
      // With no output left the copy is discarded, and its changes go back to dup rather than
      // being lost with it.
      dup.returnDelta(copy->mInstanceUid, copy->mDelta);
      continue;
    }
    dup.takeDelta(copy->mInstanceUid, copy->mDelta);
    if (dup.isNewJobFirst()) copy->mGraphState->apply(copy->mDelta);
    mInstances.push_back(std::move(copy));
  }
}

RenderPushIO::~RenderPushIO() = default;

bool RenderPushIO::push(const GraphStatePtr& state, const GraphInstance& instance) {
  auto pushed = makeUnique<PushedInstance>(state, instance.mInstanceId);
  const auto& outputs = instance.getOutputs();
  for (UInt i = 0; i < outputs.size(); ++i) {
    OutputInstance* output = outputs[i].get();
    if (!output->mEnabled || !output->takeDirty()) continue;
    pushed->mOutputs.push_back(OutputRequest{i, output->mDesc.mType, makeShared<RenderToken>(), &instance, output});
    output->pushToken(pushed->mOutputs.back().mToken);
  }
  // Returning here leaves the graph state as it was: the delta is neither filled nor applied.
  if (pushed->mOutputs.empty()) return false;
  // fill() needs the state as it was before this push, so apply() has to come after it.
  pushed->mDelta.fill(*state, instance);
  state->apply(pushed->mDelta);
  mInstances.push_back(std::move(pushed));
  return true;
}

void RenderPushIO::pushInputsOnly(const GraphStatePtr& state, UInt instanceUid, const DeltaState& delta) {
  auto pushed = makeUnique<PushedInstance>(state, instanceUid);
  pushed->mDelta = delta;
  mInstances.push_back(std::move(pushed));
}

void RenderPushIO::fill(OutputsFilter& filter) const {
  for (const auto& pushed : mInstances) {
    vector<UInt>& indices = filter[pushed->mInstanceUid];
    for (const OutputRequest& request : pushed->mOutputs) indices.push_back(request.mIndex);
    // The binary search in isCoveredBy() needs sorted indices, and one instance may come from
    // several records: 2, 0 and then 2 end up as 0, 2.
    Utils::sortUnique(indices);
  }
}

bool RenderPushIO::isCoveredBy(const OutputsFilter& filter) const {
  for (const auto& pushed : mInstances) {
    const auto entry = filter.find(pushed->mInstanceUid);
    for (const OutputRequest& request : pushed->mOutputs)
      if (entry == filter.end() || !std::binary_search(entry->second.begin(), entry->second.end(), request.mIndex))
        return false;
  }
  return true;
}

bool RenderPushIO::hasPendingOutputs() const {
  for (const auto& pushed : mInstances)
    for (const OutputRequest& request : pushed->mOutputs)
      if (!request.mToken->isComputed()) return true;
  return false;
}

void RenderPushIO::cancel() {
  for (const auto& pushed : mInstances)
    for (const OutputRequest& request : pushed->mOutputs) request.mToken->canceled();
}

void RenderPushIO::registerDuplicates(DuplicateJob& dup) const {
  for (const auto& pushed : mInstances) dup.registerPush(pushed->mInstanceUid, pushed->mDelta);
}

PushedInstance* RenderPushIO::findInstance(UInt instanceUid) {
  for (const auto& pushed : mInstances)
    if (pushed->mInstanceUid == instanceUid) return pushed.get();
  return nullptr;
}

bool RenderPushIO::isCompleteBits(UInt state, bool canceled) {
  // Outputs decide unless the job is canceled or none were requested; then the inputs do. State 23
  // (16+4+2+1) has only 4 of mask 12, so it is not complete; once canceled, the mask is 3 and it
  // is.
  const UInt mask = !canceled && (state & State_OutputsPending) != 0 ? State_OutputsPending | State_OutputsComputed
                                                                     : State_InputsPending | State_InputsPushed;
  return (state & mask) == mask;
}

int RenderPushIO::isComplete(bool canceled) const {
  const UInt state = mState.load();
  // The outstanding count is tested first because a repeated pull keeps the bits of the earlier
  // one, which may already look complete.
  if (state == 0 || mOutstandingJobs > 0) return 0;
  if (state == State_Process) return 2;
  return isCompleteBits(state, canceled) ? 1 : 0;
}

RenderPushIO::Process RenderPushIO::enqueueProcess() {
  const bool alreadyprocess = isProcessed();
  if (!alreadyprocess) {
    // Every instance is checked before anything is written, so a blocked record leaves the
    // binaries as they were. It is blocked when it would change the format of an output already
    // marked as enqueued.
    for (const auto& pushed : mInstances) {
      const GraphBinary& binary = pushed->mGraphState->getBinary();
      for (const DeltaState::OutputEntry& entry : pushed->mDelta.mOutputs)
        if (binary.outputs[entry.index].enqueuedLink) return Process_Blocked;
    }
  }
  bool linkneeded = false;
  for (const auto& pushed : mInstances) {
    GraphBinary& binary = pushed->mGraphState->getBinary();
    if (!alreadyprocess) {
      if (!linkneeded && !binary.linked) linkneeded = true;
      for (const DeltaState::OutputEntry& entry : pushed->mDelta.mOutputs) {
        GraphBinary::Output& outbin = binary.outputs[entry.index];
        MORVANE_ASSERT(!outbin.enqueuedLink);
        outbin.format = entry.next.mFormat;
        outbin.overridden = entry.next.mOverridden;
        linkneeded = true;
      }
    }
    // Also done for a record enqueued before, so that a later record changing the format of these
    // outputs is blocked.
    for (const OutputRequest& request : pushed->mOutputs) binary.outputs[request.mIndex].enqueuedLink = true;
  }
  mState.fetch_or(State_Process);
  MORVANE_ASSERT(!alreadyprocess || !linkneeded);
  return linkneeded ? Process_Link : Process_None;
}

bool RenderPushIO::pull(Computation& computation, bool inputsOnly) {
  const bool result = inputsOnly || isProcessed();
  if (!result) return false;
  const UInt state = mState.load();
  // A record that already finished is not sent again when the batch restarts.
  if (state != 0 && state != State_Process && isCompleteBits(state, false)) return true;

  computation.setUserData(this);
  // A repeated pull counts afresh, and clearing the slots keeps destination() from returning a
  // request of the earlier pull.
  std::fill(mDestOutputs.begin(), mDestOutputs.end(), nullptr);
  mInputJobPendingCount = 0;
  mOutstandingJobs = 0;
  Indices engineOutputs;
  for (const auto& pushed : mInstances) {
    const GraphBinary& binary = pushed->mGraphState->getBinary();
    for (const DeltaState::InputEntry& input : pushed->mDelta.mInputs) {
      MORVANE_ASSERT(binary.inputs.size()>input.index);
      const UInt binindex = binary.inputs[input.index].index;
      MORVANE_ASSERT(binindex!=GraphBinary::invalidIndex);
      if (computation.pushInput(binindex, input.next, pushed->mDelta.valueAddress(input.next))) {
        ++mInputJobPendingCount;
        ++mOutstandingJobs;
        mState.fetch_or(State_InputsPending);
      }
    }
    if (inputsOnly) continue;
    for (const OutputRequest& output : pushed->mOutputs) {
      if (output.mToken->isComputed()) continue;
      MORVANE_ASSERT(binary.outputs.size()>output.mIndex);
      const UInt binindex = binary.outputs[output.mIndex].index;
      MORVANE_ASSERT(binindex!=GraphBinary::invalidIndex);
      engineOutputs.push_back(binindex);
      mState.fetch_or(State_OutputsPending);
      if (mDestOutputs.size() <= binindex) mDestOutputs.resize(binindex + 1, nullptr);
      // The slot points into pushed->mOutputs, which must not be resized while the engine works.
      // Index 5 with an empty table makes six slots, the first five null.
      mDestOutputs[binindex] = &output;
    }
  }
  // All outputs go out as one engine job: two inputs to wait for and three outputs make
  // mInputJobPendingCount 2 and mOutstandingJobs 3.
  if (!engineOutputs.empty()) {
    computation.pushOutputs(engineOutputs);
    ++mOutstandingJobs;
  }
  // Nothing left to wait for: no input to push, or outputs that were all delivered before a restart
  // (whose interrupted output job the flush dropped).
  if (mInputJobPendingCount == 0) mState.fetch_or(State_InputsPending | State_InputsPushed);
  if (!inputsOnly && engineOutputs.empty() && (mState.load() & State_OutputsPending) != 0)
    mState.fetch_or(State_OutputsComputed);
  return result;
}

// One counter tells inputs from outputs, which relies on the input jobs completing before the
// output job: from 2 it goes to 1, 0 (inputs pushed), then -1 (outputs computed).
void RenderPushIO::callbackJobComplete() {
  MORVANE_ASSERT(mInputJobPendingCount>=0);
  --mInputJobPendingCount;
  --mOutstandingJobs;
  if (mInputJobPendingCount == 0) {
    // A restarted pull pushes the inputs again, so they may complete a second time.
    MORVANE_ASSERT((mState&State_InputsPending)!=0);
    mState.fetch_or(State_InputsPushed);
  } else if (mInputJobPendingCount == -1) {
    MORVANE_ASSERT((mState&State_OutputsPending)!=0);
    MORVANE_ASSERT((mState&State_OutputsComputed)==0);
    mState.fetch_or(State_OutputsComputed);
  }
}

// The index is the binary's, not the request's mIndex, and must belong to an output sent by the
// latest pull.
const OutputRequest& RenderPushIO::destination(UInt index) const {
  MORVANE_ASSERT(index<mDestOutputs.size());
  MORVANE_ASSERT(mDestOutputs[index]!=nullptr);
  return *mDestOutputs[index];
}

void RenderPushIO::callbackOutputComplete(UInt index, RenderResultBase* result) {
  const OutputRequest& request = destination(index);
  // The token gets the result before outputComputed() runs, so it is already in place when the
  // client is told.
  request.mToken->setResult(result);
  if (RenderCallbacks* callbacks = mRenderJob->getCallbacks())
    callbacks->outputComputed(mRenderJob->getUid(), mRenderJob->getUserData(), request.mGraphInstance,
                              request.mOutputInstance);
}

MorvaneIOType RenderPushIO::getOutputType(UInt index) const { return destination(index).mType; }

// Null until the job is first pulled into a computation.
Engine* RenderPushIO::getEngine() const { return mRenderJob->getEngine(); }

}  // namespace Details
}  // namespace MorvaneAir
