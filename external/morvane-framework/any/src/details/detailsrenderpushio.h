// A push record of a render job: for one or more graph instances, the input and output-format changes to
// send to the engine and the outputs whose results are wanted, each with the token that receives it.
#pragma once

#include "details/detailsdeltastate.h"
#include "details/detailsgraphstate.h"
#include "morvane/framework/callbacks.h"

#include <atomic>
#include <memory>

namespace MorvaneAir {

class GraphInstance;
class OutputInstance;
class RenderResultBase;

namespace Details {

class Computation;
class DuplicateJob;
class Engine;
class RenderJob;
class RenderToken;

struct OutputRequest {
  UInt mIndex;  // index of the output within the graph instance
  MorvaneIOType mType;
  std::shared_ptr<RenderToken> mToken;
  const GraphInstance* mGraphInstance;
  OutputInstance* mOutputInstance;
};

struct PushedInstance {
  PushedInstance(const GraphStatePtr& graphState, UInt instanceUid) : mGraphState(graphState), mInstanceUid(instanceUid) {}

  GraphStatePtr mGraphState;
  UInt mInstanceUid;
  DeltaState mDelta;
  vector<OutputRequest> mOutputs;
};

// Output indices per graph-instance uid, sorted and without duplicates.
using OutputsFilter = map<UInt, vector<UInt>>;

class RenderPushIO {
public:
  enum State : UInt {
    State_InputsPending = 1,    // inputs were pushed to the engine
    State_InputsPushed = 2,     // the engine finished the input jobs
    State_OutputsPending = 4,   // outputs were requested from the engine
    State_OutputsComputed = 8,  // the engine finished the output job
    State_Process = 16          // the record was enqueued for processing
  };
  enum Process { Process_None = 0, Process_Link = 1, Process_Blocked = 2 };

  explicit RenderPushIO(RenderJob& job);
  // Duplicate of a canceled record: the requests still without result, with the deltas moved through `dup`.
  RenderPushIO(RenderJob& job, const RenderPushIO& source, DuplicateJob& dup);
  ~RenderPushIO();
  RenderPushIO(const RenderPushIO&) = delete;
  RenderPushIO& operator=(const RenderPushIO&) = delete;

  // Client: adds one instance's push; false when no output needs computing.
  bool push(const GraphStatePtr& state, const GraphInstance& instance);
  // Client: adds an instance's input changes with no output to compute.
  void pushInputsOnly(const GraphStatePtr& state, UInt instanceUid, const DeltaState& delta);
  void fill(OutputsFilter& filter) const;
  // Whether `filter` holds every output this record asks for.
  bool isCoveredBy(const OutputsFilter& filter) const;
  bool hasPendingOutputs() const;
  void cancel();
  // Client: hands every pushed instance's delta to `dup`.
  void registerDuplicates(DuplicateJob& dup) const;
  // The pushed instance of that uid, or null.
  PushedInstance* findInstance(UInt instanceUid);

  // Render thread: 0 not complete, 1 complete, 2 enqueued but nothing was sent to the engine.
  int isComplete(bool canceled) const;
  Process enqueueProcess();
  bool pull(Computation& computation, bool inputsOnly);
  bool isProcessed() const { return (mState.load() & State_Process) != 0; }

  // Engine callbacks (render thread).
  void callbackOutputComplete(UInt index, RenderResultBase* result);
  void callbackJobComplete();
  MorvaneIOType getOutputType(UInt index) const;
  Engine* getEngine() const;

  const vector<UniquePtr<PushedInstance>>& getInstances() const { return mInstances; }

private:
  // Whether every bit of the completion mask is set for the current bits.
  static bool isCompleteBits(UInt state, bool canceled);
  const OutputRequest& destination(UInt index) const;

  RenderJob* mRenderJob;
  std::atomic<UInt> mState{0};
  vector<UniquePtr<PushedInstance>> mInstances;
  vector<const OutputRequest*> mDestOutputs;
  std::int32_t mInputJobPendingCount = 0;
  // Engine jobs of the latest pull not completed yet: the engine still refers to this record until they
  // are, so the record is not complete before.
  std::int32_t mOutstandingJobs = 0;
};

}  // namespace Details
}  // namespace MorvaneAir
