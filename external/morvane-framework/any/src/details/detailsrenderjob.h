// A render job: everything pushed between two runs, its state, its place in the chain of active jobs,
// cancellation, and the batching of consecutive jobs into one engine computation.
#pragma once

#include "details/detailsengine.h"
#include "details/detailsgraphstate.h"
#include "details/detailsrenderpushio.h"
#include "morvane/framework/callbacks.h"

#include <atomic>

namespace MorvaneAir {

class GraphInstance;
class RenderCallbacks;

namespace Details {

class Computation;
class DuplicateJob;
class Engine;

class RenderJob {
public:
  enum State : UInt { State_Setup = 0, State_Pending = 1, State_Computing = 2, State_Done = 3 };

  // The jobs of one engine computation, built on the render thread.
  class ProcessJobs {
  public:
    explicit ProcessJobs(RenderJob* first) : mFirst(first) {}
    // Builds the batch from mFirst; true when it must be pushed into the engine again, false when the
    // engine can resume what it holds.
    bool enqueue();
    // Pushes the batch's jobs into one engine computation.
    void pull(Computation& computation, Engine& engine);
    // The graph states of every batch job, sorted by uid, without duplicates.
    LinkGraphs linkGraphs() const;

    RenderJob* mFirst;
    RenderJob* mLast = nullptr;
    bool mLinkNeeded = false;
    bool mLinkBlocked = false;
  };

  RenderJob(UInt uid, RenderCallbacks* callbacks);
  // Duplicate of a canceled job, carrying the work it still has to deliver.
  RenderJob(const RenderJob& source, DuplicateJob& dup, RenderCallbacks* callbacks);
  ~RenderJob();
  RenderJob(const RenderJob&) = delete;
  RenderJob& operator=(const RenderJob&) = delete;

  // Client: records one push; false when nothing needs computing.
  bool push(const GraphStatePtr& state, const GraphInstance& instance);
  // Client: State_Setup to State_Pending, chained after `previous`.
  void activate(RenderJob* previous);
  // Client, under the renderer's mutex: marks the job (and optionally every later one) canceled; true
  // when at least one was not canceled before.
  bool cancel(bool withFollowers);
  void registerDuplicates(DuplicateJob& dup) const;
  void fill(OutputsFilter& filter) const;
  // Whether `filter` holds every output this job asks for.
  bool isCoveredBy(const OutputsFilter& filter) const;
  // Client: the changes of canceled work that no duplicate carries are sent with this job, before its own.
  void takeLeftoverDeltas(DuplicateJob& dup);
  void setGraphStates(const GraphStates& states) { mGraphStates = states; }
  void setUserData(std::size_t userData) { mUserData = userData; }

  // Render thread.
  bool enqueueProcess(ProcessJobs& jobs);
  bool needResume() const;
  bool isComplete() const;

  UInt getUid() const { return mUid; }
  std::size_t getUserData() const { return mUserData; }
  UInt getState() const { return mState.load(); }
  void setState(State state) { mState.store(state); }
  bool isCanceled() const { return mCanceled.load(); }
  RenderJob* getNextJob() const { return mNextJob.load(); }
  RenderCallbacks* getCallbacks() const { return mCallbacks; }
  Engine* getEngine() const { return mEngine.load(); }
  bool hasPushes() const { return !mRenderPushIOs.empty(); }
  const GraphStates& getGraphStates() const { return mGraphStates; }
  const vector<UniquePtr<RenderPushIO>>& getRenderPushIOs() const { return mRenderPushIOs; }

private:
  // The first push record that is not complete, or the end.
  vector<UniquePtr<RenderPushIO>>::const_iterator firstUnfinished() const;

  const UInt mUid;
  std::size_t mUserData = 0;
  std::atomic<UInt> mState{State_Setup};
  std::atomic<bool> mCanceled{false};
  std::atomic<RenderJob*> mNextJob{nullptr};
  vector<UniquePtr<RenderPushIO>> mRenderPushIOs;
  map<UInt, std::size_t> mPushCounts;
  GraphStates mGraphStates;
  RenderCallbacks* mCallbacks;
  std::atomic<Engine*> mEngine{nullptr};
};

}  // namespace Details
}  // namespace MorvaneAir
