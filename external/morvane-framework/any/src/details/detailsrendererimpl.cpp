/*
 * Runs graph changes as a chain of jobs: push() gathers them in a setup job, run() activates it
 * behind the jobs already queued, and the render loop takes the chain in batches, linking when
 * needed and then computing. mCurrentJob is the head of the chain and the meeting point of client
 * and loop; it is replaced under mMutex. hold() and cancel() ask a running computation to stop,
 * and jobs left incomplete stay at the head for a later pass. The loop also releases the engine,
 * so teardown and library changes go through exitRender().
 */
#include "details/detailsrendererimpl.h"

#include "details/detailsassert.h"
#include "details/detailscomputation.h"
#include "details/detailsduplicatejob.h"
#include "details/detailsgraphstate.h"
#include "details/detailsrenderjob.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/rendercallbacks.h"
#include "morvane/framework/runflags.h"

#include <algorithm>
#include <pthread.h>

namespace MorvaneAir {
namespace Details {

RendererImpl::RendererImpl(const RenderOptions& options, void* engineLibrary) : mEngine(options, engineLibrary) {}

RendererImpl::~RendererImpl() {
  // The watch goes first because its callback walks jobs that are deleted further down.
  mSupersedeWatch.stop();
  {
    Sync::unique_lock lock(mMutex);
    RenderJob* current = mCurrentJob.load();
    // Canceling before flush() means the wait below is for a stopped computation and not for the
    // queued work to be computed in full.
    if (current != nullptr && current->cancel(true)) {
      mCancelPending.store(true);
      stopComputation();
    }
  }
  flush();
  releaseEngineResults();
  exitRender();
  dropSetupJobs();
  for (RenderJob* job : mRenderJobs) deleteObject(job);
  mRenderJobs.clear();
  if (mThread.joinable()) mThread.join();
}

RenderJob* RendererImpl::appendNewJob() {
  // The high bit keeps a job uid from being 0, which run() returns for nothing to do and cancel()
  // takes as no particular run. The first job gets 0x80000001.
  RenderJob* job = newObject<RenderJob>(++mJobCounter | 0x80000000u, mCallbacks);
  mRenderJobs.push_back(job);
  return job;
}

void RendererImpl::push(GraphInstance& instance) {
  // Successive pushes share one setup job until run() activates it; after that the next push
  // starts a new one.
  if (mRenderJobs.empty() || mRenderJobs.back()->getState() != RenderJob::State_Setup) appendNewJob();
  const GraphStatePtr& state = mStates.getState(instance);
  mRenderJobs.back()->push(state, instance);
}

UInt RendererImpl::run(UInt runFlags, std::size_t userData) {
  purgeDoneJobs();
  const bool setupJobLast = !mRenderJobs.empty() && mRenderJobs.back()->getState() == RenderJob::State_Setup;
  if (mRerunRequired.exchange(false)) {
    // The last queued job runs even with nothing pushed; a new one is made when it is already active.
    if (!setupJobLast) appendNewJob();
  } else if (!setupJobLast || !mRenderJobs.back()->hasPushes()) {
    return 0;
  }
  RenderJob* newJob = mRenderJobs.back();
  const SupersedeWatch::Clock::time_point now = SupersedeWatch::Clock::now();
  mSupersedeWatch.noteRun(now);
  // This is asked before the new job is chained, while the chain holds just the earlier runs.
  RenderJob* const superseded = supersededComputation(*newJob, runFlags);

  RenderJob* firstCancelable = nullptr;
  RenderJob* tail = nullptr;
  // One walk finds both the first job that may be canceled and the last job of the chain. With
  // KeepComputing, jobs already computing are passed over, so cancellation starts at the first one
  // behind them.
  for (RenderJob* job = mCurrentJob.load(); job != nullptr; job = job->getNextJob()) {
    const UInt state = job->getState();
    if (firstCancelable == nullptr && !job->isCanceled() && state != RenderJob::State_Done &&
        !((runFlags & RunFlag_KeepComputing) != 0 && state == RenderJob::State_Computing))
      firstCancelable = job;
    tail = job;
  }

  newJob->setGraphStates(mStates.graphStates());
  newJob->setUserData(userData);

  RenderJob* toActivate = newJob;
  if (firstCancelable != nullptr && (runFlags & (RunFlag_Supersede | RunFlag_Prioritize)) != 0) {
    bool marked;
    {
      Sync::unique_lock lock(mMutex);
      marked = firstCancelable->cancel(true);
    }
    if (marked) toActivate = requeueCanceled(newJob, firstCancelable, runFlags);
  }
  // Activation comes last, once the job has its graph states and user data, because the loop can
  // follow the chain to it from here on. tail is null when nothing was queued.
  toActivate->activate(tail);

  Sync::unique_lock lock(mMutex);
  // An empty head means the loop has run off the chain. It may already have followed the link and
  // finished this job, so the job becomes the head only while it is still pending.
  if (mCurrentJob.load() == nullptr && toActivate->getState() == RenderJob::State_Pending) mCurrentJob.store(toActivate);
  // The watch is armed only if the computation to replace is still at the head; otherwise there is
  // nothing left to stop.
  if (superseded != nullptr && mCurrentJob.load() == superseded) {
    mSupersededJob = superseded;
    mSupersedingJob = newJob;
    mSupersedeWatch.arm(now + mSupersedeWatch.quietDelay());
  }
  // A hold outlasts this call only with NoWait; a waiting run lifts it, as waitIdle() would
  // otherwise return with the job still queued.
  mHold.store(mHold.load() && (runFlags & RunFlag_NoWait) != 0);
  if (mHold.load())
    lock.unlock();
  else
    wakeRenderLoop(lock);
  if ((runFlags & RunFlag_NoWait) == 0) {
    MORVANE_ASSERT(!mHold);
    waitIdle();
  }
  return newJob->getUid();
}

// Replaces the canceled jobs from firstCancelable on by duplicates, and returns the job that run()
// must activate behind the old tail. With A and B canceled and C new, the order becomes A', B', C,
// or C, A', B' with Prioritize. The other new jobs are linked to each other here, so that one
// activation makes the whole sequence reachable.
RenderJob* RendererImpl::requeueCanceled(RenderJob* newJob, RenderJob* firstCancelable, UInt runFlags) {
  mCancelPending.store(true);
  if ((runFlags & RunFlag_KeepComputing) == 0) {
    Sync::unique_lock lock(mMutex);
    stopComputation();
  }
  const bool prioritize = (runFlags & RunFlag_Prioritize) != 0;
  OutputsFilter filter;
  const bool supersede = (runFlags & RunFlag_Supersede) != 0;
  if (supersede) newJob->fill(filter);
  DuplicateJob dup(newJob->getGraphStates(), supersede ? &filter : nullptr, mStates, prioritize);
  // The new job is taken off the list and put back behind the duplicates, keeping the list in
  // chain order; purgeDoneJobs() deletes from the front and depends on that.
  if (!prioritize) mRenderJobs.pop_back();

  // The whole canceled stretch is registered before the first duplicate is built, in a separate
  // pass.
  for (RenderJob* job = firstCancelable; job != nullptr; job = job->getNextJob()) job->registerDuplicates(dup);
  RenderJob* firstDuplicate = nullptr;
  RenderJob* prevdupjob = nullptr;
  for (RenderJob* job = firstCancelable; job != nullptr; job = job->getNextJob()) {
    RenderJob* duplicate = newObject<RenderJob>(*job, dup, mCallbacks);
    // A duplicate without pushes is dropped and prevdupjob stays put, so the next one links to the
    // last duplicate kept.
    if (!duplicate->hasPushes()) {
      deleteObject(duplicate);
      continue;
    }
    mRenderJobs.push_back(duplicate);
    if (prevdupjob != nullptr)
      duplicate->activate(prevdupjob);
    else if (prioritize)
      duplicate->activate(newJob);
    else
      firstDuplicate = duplicate;
    prevdupjob = duplicate;
  }
  if (prioritize) return newJob;

  mRenderJobs.push_back(newJob);
  // Changes of dropped duplicates that no later duplicate carried reach the engine with the new job.
  newJob->takeLeftoverDeltas(dup);
  MORVANE_ASSERT(!dup.hasDelta());
  // With no duplicate left, the new job takes the place directly behind the old tail.
  if (firstDuplicate == nullptr) return newJob;
  MORVANE_ASSERT(prevdupjob!=nullptr);
  newJob->activate(prevdupjob);
  return firstDuplicate;
}

// Returns the head of the chain if the leading computing jobs are each canceled or covered by the
// new job's outputs, else null. One computing job that is neither is enough for null, since
// stopping the batch would lose results still wanted. Both Supersede and KeepComputing must be
// set.
RenderJob* RendererImpl::supersededComputation(const RenderJob& newJob, UInt runFlags) const {
  constexpr UInt LeftAloneAndSuperseded = RunFlag_Supersede | RunFlag_KeepComputing;
  RenderJob* const computing = mCurrentJob.load();
  if ((runFlags & LeftAloneAndSuperseded) != LeftAloneAndSuperseded || computing == nullptr) return nullptr;
  OutputsFilter filter;
  newJob.fill(filter);
  bool computed = false;
  for (RenderJob* job = computing; job != nullptr && job->getState() == RenderJob::State_Computing;
       job = job->getNextJob()) {
    if (!job->isCanceled() && !job->isCoveredBy(filter)) return nullptr;
    computed = true;
  }
  return computed ? computing : nullptr;
}

void RendererImpl::stopSupersededComputation(RendererImpl* renderer) { renderer->cancelSupersededComputation(); }

void RendererImpl::cancelSupersededComputation() {
  RenderJob* const stale = mSupersededJob;
  // By the time the watch fires, the computation may have ended, a hold may be set, or the
  // superseding run may itself be canceled; in these cases stopping would gain nothing.
  if (stale == nullptr || mCurrentJob.load() != stale || mHold.load() || mSupersedingJob->isCanceled()) return;
  // A computation about to end (by the length of the batch before it) costs less to finish than to
  // stop and start again.
  const SupersedeWatch::Clock::duration elapsed = SupersedeWatch::Clock::now() - mBatchStart;
  // With a last batch of 40 ms and 32 ms elapsed, 8 ms remain, less than the quarter of 10 ms, so
  // it runs on. At 20 ms elapsed it is stopped. A batch that outlasts the previous one gives a
  // negative rest and also runs on.
  if (mLastBatchDuration - elapsed < mLastBatchDuration / 4) return;
  bool marked = false;
  // The superseding job ends the walk, as it must survive. cancel() stands before the || so that
  // it is called for each job even after one was marked.
  for (RenderJob* job = stale; job != nullptr && job != mSupersedingJob && job->getState() == RenderJob::State_Computing;
       job = job->getNextJob())
    marked = job->cancel(false) || marked;
  if (!marked) return;
  mCancelPending.store(true);
  stopComputation();
}

bool RendererImpl::cancel(UInt runUid) {
  Sync::unique_lock lock(mMutex);
  RenderJob* current = mCurrentJob.load();
  if (current == nullptr) return false;
  bool marked = false;
  if (runUid == 0) {
    marked = current->cancel(true);
  } else {
    // A run re-queued by a later run lives on in its duplicates, which share its uid.
    for (RenderJob* job = current; job != nullptr; job = job->getNextJob())
      if (job->getUid() == runUid) marked = job->cancel(false) || marked;
  }
  if (marked) {
    mCancelPending.store(true);
    stopComputation();
  }
  return marked;
}

// The search runs from the newest job back, because duplicates share the uid of the job they
// replace and are appended later. A finished original with a queued duplicate thus counts as
// pending; an unknown uid does not.
bool RendererImpl::isPending(UInt runUid) const {
  for (auto ite = mRenderJobs.rbegin(); ite != mRenderJobs.rend(); ++ite)
    if ((*ite)->getUid() == runUid) return (*ite)->getState() != RenderJob::State_Done;
  return false;
}

// The stopped job stays at the head of the chain, so resume() has something to wake the loop for.
void RendererImpl::hold() {
  Sync::unique_lock lock(mMutex);
  mHold.store(true);
  stopComputation();
}

void RendererImpl::resume() {
  Sync::unique_lock lock(mMutex);
  const bool held = mHold.exchange(false);
  if (held && mCurrentJob.load() != nullptr) wakeRenderLoop(lock);
}

void RendererImpl::flush() {
  // A hold has to be lifted first, since waitIdle() treats a held renderer as idle even with jobs
  // queued.
  resume();
  MORVANE_ASSERT(!mHold);
  waitIdle();
  purgeDoneJobs();
}

void RendererImpl::restoreRenderStates() {
  MORVANE_ASSERT(mRenderState==RenderState_Idle);
  MORVANE_ASSERT(mEngineInitialized);
  mEngine.restoreRenderStates();
}

bool RendererImpl::setOptions(const RenderOptions& options) {
  // The engine answers false when it needs a new run, so the result is inverted: true here tells
  // the caller to run again.
  const bool rerun = !mEngine.setOptions(options);
  mRerunRequired.store(rerun);
  return rerun;
}

bool RendererImpl::switchEngineLibrary(void* engineLibrary) {
  // The order matters: the queue is emptied first, engine results are released while mStates still
  // lists the instances, and the loop then releases the engine before another library is bound.
  flush();
  dropSetupJobs();
  MORVANE_ASSERT(mCurrentJob.load()==nullptr);
  MORVANE_ASSERT(mRenderJobs.empty());
  releaseEngineResults();
  mStates.clear();
  exitRender();
  return mEngine.switchLibrary(engineLibrary);
}

void RendererImpl::purgeDoneJobs() {
  // The render loop still reads the jobs from its current one on; only those before it may go.
  Sync::unique_lock lock(mMutex);
  // Disarming precedes the deletions, as the watch's callback works with pointers to jobs.
  mSupersedeWatch.disarm();
  const RenderJob* current = mCurrentJob.load();
  while (!mRenderJobs.empty() && mRenderJobs.front() != current &&
         mRenderJobs.front()->getState() == RenderJob::State_Done) {
    deleteObject(mRenderJobs.front());
    mRenderJobs.pop_front();
  }
}

void RendererImpl::dropSetupJobs() {
  while (!mRenderJobs.empty() && mRenderJobs.back()->getState() == RenderJob::State_Setup) {
    RenderJob* job = mRenderJobs.back();
    // The push records are canceled while the job that lists them still exists.
    for (const auto& record : job->getRenderPushIOs()) record->cancel();
    deleteObject(job);
    mRenderJobs.pop_back();
  }
}

void RendererImpl::releaseEngineResults() {
  for (const auto& entry : mStates.mInstancesMap)
    for (const auto& output : entry.second.instance->getOutputs()) output->releaseEngineResults(mEngine.getInstanceUid());
}

void RendererImpl::waitIdle() {
  Sync::unique_lock lock(mMutex);
  mIdleWaiting.store(true);
  // Idle means that no batch is being processed and that the chain is either empty or held.
  mIdleCondition.wait(lock, "a render", [this] {
    return mRenderState.load() != RenderState_Processing && (mCurrentJob.load() == nullptr || mHold.load());
  });
  mIdleWaiting.store(false);
}

void RendererImpl::stopComputation() {
  if (mRenderState.load() == RenderState_Processing) mEngine.stop();
}

// Takes the lock held and returns with it released. A waiting loop is notified and a missing one
// launched; a processing loop needs neither, because it looks at the head again under mMutex
// before it sleeps or leaves.
void RendererImpl::wakeRenderLoop(Sync::unique_lock& lock) {
  const UInt renderState = mRenderState.load();
  if (renderState == RenderState_Waiting) mWakeCondition.notify_one();
  const bool launch = renderState == RenderState_Idle;
  if (launch) {
    // The state changes before the lock is released, so that a second caller does not launch
    // another loop.
    mRenderState.store(RenderState_Processing);
    mEngineInitialized.store(true);
  }
  lock.unlock();
  if (launch) launchRender();
}

void RendererImpl::launchRender() {
  // The client may supply the thread through its callback; with no callbacks or a false result, a
  // thread of our own is started.
  if (mCallbacks != nullptr && mCallbacks->runRenderProcess(&renderFunction, this)) return;
  // A loop of our own thread leaves only at an exit, which joined it; so the join here returns at once.
  mThread = Sync::thread(&threadFunction, this);
}

void RendererImpl::renderFunction(RendererImpl* renderer) { renderer->renderLoop(false); }

// The render thread carries a name so that debuggers, profilers and tests can tell it apart.
void RendererImpl::threadFunction(RendererImpl* renderer) {
  pthread_setname_np(pthread_self(), RenderThreadName);
  renderer->renderLoop(true);
}

// Holds mMutex except while a batch is processed or the loop sleeps. waitForWork is true on our
// own thread, which sleeps when out of work; on a client's thread the loop returns instead and the
// next wake launches it anew.
void RendererImpl::renderLoop(bool waitForWork) {
  mMutex.lock();
  for (;;) {
    if (!mExitRender.load() && !mHold.load() && mCurrentJob.load() != nullptr) {
      mRenderState.store(RenderState_Processing);
      mBatchStart = SupersedeWatch::Clock::now();
      mMutex.unlock();
      mEngine.releaseTextures();
      mRerunRequired.store(false);
      RenderJob* batchLast = nullptr;
      RenderJob* next = processJob(mCurrentJob.load(), batchLast);
      mMutex.lock();
      mLastBatchDuration = SupersedeWatch::Clock::now() - mBatchStart;
      // A job chained after the batch while it was processed must not be lost.
      if (next == nullptr && batchLast != nullptr) next = batchLast->getNextJob();
      MORVANE_ASSERT(mCurrentJob.load()!=nullptr);
      if (next != mCurrentJob.load()) {
        mCurrentJob.store(next);
        mSupersedeWatch.disarm();
      }
      continue;
    }
    // An exit takes precedence over queued jobs, since the test above skips them once the flag is
    // set. The engine is released before the flag is cleared, as exitRender() waits for the flag.
    if (mExitRender.load()) {
      mEngine.releaseEngine();
      mExitRender.store(false);
      if (mIdleWaiting.load()) mIdleCondition.notify_one();
      break;
    }
    if (mIdleWaiting.load()) mIdleCondition.notify_one();
    if (!waitForWork) break;
    // The state is set under the same lock the wait gives up, so wakeRenderLoop() sees a waiting
    // loop and its notification is not missed.
    mRenderState.store(RenderState_Waiting);
    mWakeCondition.wait(mMutex);
  }
  mRenderState.store(RenderState_Idle);
  mMutex.unlock();
}

// Processes the batch starting at job and returns the first job still to be done, or null at the
// end of the chain. It runs without mMutex, so holds and cancels can arrive at any point.
// batchLast lets the loop look again for a successor chained in the meantime.
RenderJob* RendererImpl::processJob(RenderJob* job, RenderJob*& batchLast) {
  const bool hadCancel = mCancelPending.exchange(false);
  RenderJob::ProcessJobs jobs(job);
  const bool restartNeeded = jobs.enqueue();
  // A strict resume takes up a batch to which nothing was added and from which nothing was
  // canceled; its jobs are then not pulled into the computation again.
  const bool strictresume = !restartNeeded && !hadCancel;
  LinkGraphs graphs;
  if (jobs.mLinkNeeded || jobs.mLinkBlocked) graphs = jobs.linkGraphs();

  if (jobs.mLinkNeeded) {
    MORVANE_ASSERT(!strictresume);
    mEngine.link(job->getCallbacks(), graphs);
    if (mEngine.getHandle() != nullptr) {
      Computation computation(mEngine, true);
      jobs.pull(computation, mEngine);
      // The flags are tested after linking and pulling, so that a hold or cancel arriving during
      // that work keeps the run from starting.
      if (mayStart()) computation.run();
    }
  } else if (mEngine.getHandle() != nullptr) {
    Computation computation(mEngine, !strictresume);
    if (!strictresume) jobs.pull(computation, mEngine);
    if (mayStart()) computation.run();
  }

  // The graphs are marked as unlinked only after the computation above has used the present link,
  // and not when a new cancel is pending.
  if (jobs.mLinkBlocked && !mCancelPending.load()) {
    MORVANE_ASSERT(!strictresume);
    for (GraphState* state : graphs) {
      GraphBinary& binary = state->getBinary();
      binary.linked = false;
      for (GraphBinary::Output& output : binary.outputs) output.enqueuedLink = false;
    }
  }

  batchLast = jobs.mLast;
  for (RenderJob* current = job;;) {
    // Jobs finish in chain order. In a batch A, B, C with B incomplete, A becomes Done and is
    // reported, and B is returned as the new head, with C not examined even if complete.
    if (!current->isComplete()) return current;
    RenderJob* next = current->getNextJob();
    current->setState(RenderJob::State_Done);
    if (RenderCallbacks* callbacks = current->getCallbacks())
      callbacks->runFinished(current->getUid(), current->getUserData());
    if (current == jobs.mLast) return next;
    current = next;
  }
}

bool RendererImpl::mayStart() const { return !mCancelPending.load() && !mHold.load(); }

void RendererImpl::exitRender() {
  Sync::unique_lock lock(mMutex);
  // With the engine holding resources but no loop running, a loop is launched to perform the exit.
  mExitRender.store(mRenderState.load() != RenderState_Idle || mEngineInitialized.load());
  if (mExitRender.load()) {
    wakeRenderLoop(lock);
    // wakeRenderLoop() has released the lock, and the wait below needs it again. If the loop has
    // exited by then, the condition already holds and the wait ends at once.
    lock.lock();
  }
  mIdleWaiting.store(true);
  mIdleCondition.wait(lock, "the render loop's exit", [this] { return !mExitRender.load(); });
  mIdleWaiting.store(false);
  MORVANE_ASSERT(!mExitRender);
  lock.unlock();
  mEngineInitialized.store(false);
  // Joining leaves mThread free for launchRender() to assign a new thread later, as after a
  // library switch.
  if (mThread.joinable()) mThread.join();
}

}  // namespace Details
}  // namespace MorvaneAir
