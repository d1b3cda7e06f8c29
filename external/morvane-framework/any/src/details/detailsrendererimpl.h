// The renderer: turns pushed graph instances into render jobs, runs them on one render thread in
// submission order, and hands every computed output back to the output instance that asked for it.
#pragma once

#include "details/detailsengine.h"
#include "details/detailsstates.h"
#include "details/detailssupersedewatch.h"
#include "details/detailssync.h"
#include "morvane/framework/callbacks.h"
#include "morvane/framework/engineversion.h"
#include "morvane/framework/renderoptions.h"

#include <atomic>

namespace MorvaneAir {

class GraphInstance;
class RenderCallbacks;

namespace Details {

class RenderJob;

class RendererImpl {
public:
  // The name of the render thread (at most 15 characters, the system's limit).
  static constexpr const char* RenderThreadName = "morvane-render";
  enum RenderState : UInt { RenderState_Idle = 0, RenderState_Waiting = 1, RenderState_Processing = 2 };

  RendererImpl(const RenderOptions& options, void* engineLibrary);
  ~RendererImpl();
  RendererImpl(const RendererImpl&) = delete;
  RendererImpl& operator=(const RendererImpl&) = delete;

  void push(GraphInstance& instance);
  UInt run(UInt runFlags, std::size_t userData);
  bool cancel(UInt runUid);
  bool isPending(UInt runUid) const;
  void hold();
  void resume();
  void flush();
  void restoreRenderStates();
  bool setOptions(const RenderOptions& options);
  void setRenderCallbacks(RenderCallbacks* callbacks) { mCallbacks = callbacks; }
  bool switchEngineLibrary(void* engineLibrary);
  EngineVersion getCurrentVersion() const { return mEngine.getVersion(); }

  // Processes until no work is left (the function handed to RenderCallbacks::runRenderProcess).
  static void renderFunction(RendererImpl* renderer);

  const Engine& getEngine() const { return mEngine; }
  const States& getStates() const { return mStates; }

private:
  RenderJob* appendNewJob();
  void purgeDoneJobs();
  void waitIdle();
  // With mMutex held: asks the engine to stop its computation, when one is under way.
  void stopComputation();
  // With mMutex held by `lock`, which it releases: has a render loop take up the work. A sleeping loop
  // is woken. When none runs, the state leaves Idle before the mutex is released, so that exactly one
  // caller launches exactly one loop, and the loop is launched after the release.
  void wakeRenderLoop(Sync::unique_lock& lock);
  void launchRender();
  // Render loop: whether a computation that was set up may start (no cancel or hold came meanwhile).
  bool mayStart() const;
  void renderLoop(bool waitForWork);
  // Processes `job` and as many following jobs as share its computation; returns the job to continue
  // with and the batch's last job.
  RenderJob* processJob(RenderJob* job, RenderJob*& batchLast);
  void exitRender();
  // Re-queues the work canceled from `firstCancelable` on; returns the job to activate after the tail.
  RenderJob* requeueCanceled(RenderJob* newJob, RenderJob* firstCancelable, UInt runFlags);
  // Client, before `newJob` is activated: the job computed now when the run leaves it alone although
  // `newJob` asks for every output of it (and of the jobs computed with it), or null.
  RenderJob* supersededComputation(const RenderJob& newJob, UInt runFlags) const;
  // The supersede watch's expiry, with mMutex held: cancels and stops the computation it was armed for
  // when that is still under way and the job that supersedes it still live.
  static void stopSupersededComputation(RendererImpl* renderer);
  void cancelSupersededComputation();
  // Hands every image result still queued on the known instances back to the engine.
  void releaseEngineResults();
  // Cancels and destroys the jobs still in set-up at the back of the queue (never run).
  void dropSetupJobs();
  static void threadFunction(RendererImpl* renderer);

  States mStates;
  Engine mEngine;
  deque<RenderJob*> mRenderJobs;
  std::atomic<RenderJob*> mCurrentJob{nullptr};
  std::atomic<UInt> mRenderState{RenderState_Idle};
  std::atomic<bool> mHold{false};
  std::atomic<bool> mCancelPending{false};
  std::atomic<bool> mRerunRequired{false};
  std::atomic<bool> mExitRender{false};
  std::atomic<bool> mIdleWaiting{false};
  std::atomic<bool> mEngineInitialized{false};
  Sync::condition_variable mWakeCondition;
  Sync::condition_variable mIdleCondition;
  Sync::mutex mMutex;
  Sync::thread mThread;
  RenderCallbacks* mCallbacks = nullptr;
  UInt mJobCounter = 0;
  // Armed by a run whose new job supersedes the computation it leaves alone; disarmed when the render
  // loop moves on and when finished jobs are deleted. The two jobs are guarded by mMutex.
  SupersedeWatch mSupersedeWatch{mMutex, &RendererImpl::stopSupersededComputation, this};
  RenderJob* mSupersededJob = nullptr;
  RenderJob* mSupersedingJob = nullptr;
  // When the batch being processed started, and how long the one before took (guarded by mMutex).
  SupersedeWatch::Clock::time_point mBatchStart;
  SupersedeWatch::Clock::duration mLastBatchDuration{};
};

}  // namespace Details
}  // namespace MorvaneAir
