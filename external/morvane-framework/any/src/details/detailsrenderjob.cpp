/*
 * Groups the pushes made between two runs into ordered records and takes them through set-up,
 * pending and computing. A job is filled by push(), then activate() links it behind the previous
 * one, and the render thread follows the chain through mNextJob. ProcessJobs gathers consecutive
 * jobs into one computation: enqueue() chooses between resuming and restarting, and pull() sends
 * the records up to mLast.
 */
#include "details/detailsrenderjob.h"

#include "details/detailsassert.h"
#include "details/detailsduplicatejob.h"

#include <algorithm>

namespace MorvaneAir {
namespace Details {

RenderJob::RenderJob(UInt uid, RenderCallbacks* callbacks) : mUid(uid), mCallbacks(callbacks) {}

// Records left with no output to compute are dropped, so the duplicate may have no pushes at all.
// It starts in State_Setup, not canceled, under its source's uid.
RenderJob::RenderJob(const RenderJob& source, DuplicateJob& dup, RenderCallbacks* callbacks)
    : mUid(source.mUid), mUserData(source.mUserData), mGraphStates(dup.getGraphStates()), mCallbacks(callbacks) {
  for (const auto& record : source.mRenderPushIOs) {
    auto duplicate = makeUnique<RenderPushIO>(*this, *record, dup);
    if (duplicate->hasPendingOutputs()) mRenderPushIOs.push_back(std::move(duplicate));
  }
}

RenderJob::~RenderJob() = default;

bool RenderJob::push(const GraphStatePtr& state, const GraphInstance& instance) {
  MORVANE_ASSERT(State_Setup==mState);
  // The n-th push of one graph state goes to the n-th record: pushing states A, B, A gives record
  // 0 with A and B, and record 1 with the second A.
  std::size_t& count = mPushCounts[state->mUid];
  const std::size_t pushioindex = count++;
  MORVANE_ASSERT(pushioindex<=mRenderPushIOs.size());
  if (pushioindex == mRenderPushIOs.size()) mRenderPushIOs.push_back(makeUnique<RenderPushIO>(*this));
  if (mRenderPushIOs[pushioindex]->push(state, instance)) return true;
  // Nothing to compute: no trace of the push is left.
  --count;
  if (mRenderPushIOs[pushioindex]->getInstances().empty()) mRenderPushIOs.erase(mRenderPushIOs.begin() + pushioindex);
  return false;
}

void RenderJob::activate(RenderJob* previous) {
  MORVANE_ASSERT(State_Setup==mState);
  // The job leaves set-up before it is linked, so a thread reaching it through mNextJob does not
  // find it in State_Setup.
  mState.store(State_Pending);
  if (previous != nullptr) {
    MORVANE_ASSERT(previous->mNextJob.load()==nullptr);
    previous->mNextJob.store(this);
  }
}

bool RenderJob::cancel(bool withFollowers) {
  bool marked = false;
  for (RenderJob* job = this; job != nullptr; job = withFollowers ? job->mNextJob.load() : nullptr) {
    // A finished job has delivered everything; there is nothing left to cancel.
    if (job->mCanceled.load() || job->mState.load() == State_Done) continue;
    job->mCanceled.store(true);
    for (auto ite = job->mRenderPushIOs.rbegin(); ite != job->mRenderPushIOs.rend(); ++ite) (*ite)->cancel();
    marked = true;
  }
  return marked;
}

void RenderJob::registerDuplicates(DuplicateJob& dup) const {
  for (const auto& record : mRenderPushIOs) record->registerDuplicates(dup);
}

void RenderJob::fill(OutputsFilter& filter) const {
  for (const auto& record : mRenderPushIOs) record->fill(filter);
}

bool RenderJob::isCoveredBy(const OutputsFilter& filter) const {
  return std::all_of(mRenderPushIOs.begin(), mRenderPushIOs.end(),
                     [&filter](const UniquePtr<RenderPushIO>& record) { return record->isCoveredBy(filter); });
}

// An instance this job also pushes gets the changes merged into its earliest record. For other
// instances an inputs-only entry joins the first record, so the job must have one by then; changes
// whose graph state is not found are dropped.
void RenderJob::takeLeftoverDeltas(DuplicateJob& dup) {
  for (const auto& leftover : dup.takeLeftovers()) {
    PushedInstance* target = nullptr;
    for (const auto& record : mRenderPushIOs)
      if ((target = record->findInstance(leftover.first)) != nullptr) break;
    if (target != nullptr) {
      target->mDelta.merge(leftover.second, DeltaState::Merge_Take);
      continue;
    }
    if (GraphStatePtr state = dup.findGraphState(leftover.first))
      mRenderPushIOs.front()->pushInputsOnly(state, leftover.first, leftover.second);
  }
}

vector<UniquePtr<RenderPushIO>>::const_iterator RenderJob::firstUnfinished() const {
  return std::find_if(mRenderPushIOs.begin(), mRenderPushIOs.end(),
                      [](const UniquePtr<RenderPushIO>& record) { return record->isComplete(false) == 0; });
}

bool RenderJob::enqueueProcess(ProcessJobs& jobs) {
  MORVANE_ASSERT(mState==State_Pending || mState==State_Computing);
  auto ite = mRenderPushIOs.begin();
  while (ite != mRenderPushIOs.end() && (*ite)->isComplete(false) != 0) ++ite;
  for (; ite != mRenderPushIOs.end(); ++ite) {
    switch ((*ite)->enqueueProcess()) {
      case RenderPushIO::Process_None: jobs.mLast = this; break;
      case RenderPushIO::Process_Link: jobs.mLinkNeeded = true, jobs.mLast = this; break;
      // A blocked record ends the batch. mLast is this job if one of its earlier records went
      // through, and otherwise keeps its previous value.
      case RenderPushIO::Process_Blocked: jobs.mLinkBlocked = true; return false;
    }
  }
  return mNextJob.load() != nullptr;
}

bool RenderJob::needResume() const {
  MORVANE_ASSERT(mState==State_Pending || mState==State_Computing);
  if (mCanceled.load() || mRenderPushIOs.empty()) return false;
  auto ioite = firstUnfinished();
  MORVANE_ASSERT(ioite!=mRenderPushIOs.end() || mRenderPushIOs.empty());
  return (*ioite)->isProcessed();
}

// Walks back from the newest record, skipping those with nothing sent, and lets the first other
// one decide. A job without records counts as complete.
bool RenderJob::isComplete() const {
  for (auto ite = mRenderPushIOs.rbegin(); ite != mRenderPushIOs.rend(); ++ite) {
    const int complete = (*ite)->isComplete(mCanceled.load());
    if (complete != 2) return complete == 1;
  }
  return true;
}

bool RenderJob::ProcessJobs::enqueue() {
  RenderJob* first = mFirst;
  MORVANE_ASSERT(first!=nullptr);
  // Resume test: the engine can continue what it holds when, in every job from the first on, the first
  // unfinished push was already enqueued (a canceled or empty job always needs a restart).
  for (RenderJob* job = first;;) {
    mLast = job;
    if (job->isCanceled() || !job->hasPushes() || !job->needResume()) break;
    job = job->getNextJob();
    if (job == nullptr) return false;
  }
  mLast = first;
  for (RenderJob* curjob = first; curjob->enqueueProcess(*this);) {
    curjob = curjob->getNextJob();
    MORVANE_ASSERT(curjob!=nullptr);
  }
  return true;
}

void RenderJob::ProcessJobs::pull(Computation& computation, Engine& engine) {
  for (RenderJob* job = mFirst; job != nullptr; job = job->getNextJob()) {
    // mEngine is set before the state, so whoever sees State_Computing can already get the engine.
    job->mEngine.store(&engine);
    job->mState.store(State_Computing);
    const bool canceled = job->isCanceled();
    // A canceled job still sends the inputs of all its records; any other job stops at its first
    // record that was not enqueued.
    for (const auto& record : job->mRenderPushIOs)
      if (!record->pull(computation, canceled) && !canceled) break;
    if (job == mLast) break;
  }
}

LinkGraphs RenderJob::ProcessJobs::linkGraphs() const {
  LinkGraphs graphs;
  for (RenderJob* job = mFirst; job != nullptr; job = job->getNextJob()) {
    for (const GraphStatePtr& state : job->mGraphStates) graphs.push_back(state.get());
    if (job == mLast) break;
  }
  // Sorting by uid puts equal pointers side by side for unique(): jobs with states 1, 2 and 2, 3
  // give 1, 2, 3.
  std::sort(graphs.begin(), graphs.end(), [](const GraphState* a, const GraphState* b) { return a->mUid < b->mUid; });
  graphs.erase(std::unique(graphs.begin(), graphs.end()), graphs.end());
  return graphs;
}

}  // namespace Details
}  // namespace MorvaneAir
