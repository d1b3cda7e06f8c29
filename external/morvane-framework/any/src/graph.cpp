/*
 * Copies graph descriptions, looks up their inputs and outputs by uid, and builds and destroys the
 * instances made from them. The commit methods fill tables of (uid, index) pairs, and the find
 * methods search those tables by bisection. An instance creates its inputs and outputs in
 * description order, so an index found in the description also fits the instance's own vectors.
 * Instances are counted in the parent package and tell the plugged states when they die.
 */
#include "morvane/framework/graph.h"

#include "details/detailsassert.h"
#include "details/detailsstates.h"
#include "morvane/framework/package.h"

#include <algorithm>
#include <atomic>

namespace MorvaneAir {

namespace {

std::atomic<UInt> instanceCounter{0};

// Index of the first entry with this uid in a table sorted by (uid, index), or `size` when absent.
std::size_t findSorted(const vector<GraphDesc::UidIndex>& table, UInt uid, std::size_t size) {
  // With the table {(3,1), (7,0)} and size 2, uid 7 gives index 0; uid 5 also lands on (7,0), but
  // the uids differ, so the result is 2.
  auto ite = std::lower_bound(table.begin(), table.end(), uid,
                              [](const GraphDesc::UidIndex& entry, UInt key) { return entry.first < key; });
  return ite != table.end() && ite->first == uid ? ite->second : size;
}

template <typename Elements, typename UidOf>
void fillSorted(vector<GraphDesc::UidIndex>& table, const Elements& elements, UidOf uidOf) {
  table.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) table.emplace_back(uidOf(elements[i]), i);
  std::sort(table.begin(), table.end());
}

}  // namespace

// Inputs are held by unique pointers and have to be cloned one by one. The sorted tables can be
// copied as they are, because the clones keep their order and so their indices.
GraphDesc::GraphDesc(const GraphDesc& other)
    : mPackageUrl(other.mPackageUrl),
      mLabel(other.mLabel),
      mDescription(other.mDescription),
      mCategory(other.mCategory),
      mKeywords(other.mKeywords),
      mAuthor(other.mAuthor),
      mAuthorUrl(other.mAuthorUrl),
      mUserTag(other.mUserTag),
      mOutputs(other.mOutputs),
      mPresets(other.mPresets),
      mPhysicalSize(other.mPhysicalSize),
      mIcon(other.mIcon),
      mParent(other.mParent),
      mSortedOutputs(other.mSortedOutputs),
      mSortedInputs(other.mSortedInputs) {
  mInputs.reserve(other.mInputs.size());
  for (const auto& input : other.mInputs) mInputs.emplace_back(input->clone());
}

GraphDesc& GraphDesc::operator=(const GraphDesc& other) {
  // The temporary has to select a move assignment; with only this operator available the call
  // would recurse.
  if (this != &other) *this = GraphDesc(other);
  return *this;
}

GraphDesc::~GraphDesc() = default;

// Call once, when all inputs are in place: the table stores positions, so later insertions or
// reordering would make it stale.
void GraphDesc::commitInputs() {
  MORVANE_ASSERT(mSortedInputs.empty());
  fillSorted(mSortedInputs, mInputs, [](const UniquePtr<InputDescBase>& input) { return input->mUid; });
}

void GraphDesc::commitOutputs() {
  MORVANE_ASSERT(mSortedOutputs.empty());
  fillSorted(mSortedOutputs, mOutputs, [](const OutputDesc& output) { return output.mUid; });
}

std::size_t GraphDesc::findInput(UInt uid) const {
  MORVANE_ASSERT(mInputs.size()==mSortedInputs.size());
  return findSorted(mSortedInputs, uid, mInputs.size());
}

std::size_t GraphDesc::findOutput(UInt uid) const {
  MORVANE_ASSERT(mOutputs.size()==mSortedOutputs.size());
  return findSorted(mSortedOutputs, uid, mOutputs.size());
}

// The top bit is set in each instance id, so ids are never zero; the first instance gets
// 0x80000001.
GraphInstance::GraphInstance(const GraphDesc& desc)
    : mDesc(desc), mInstanceId((instanceCounter.fetch_add(1) + 1) | 0x80000000u) {
  MORVANE_ASSERT(mDesc.mParent!=nullptr);
  ++mDesc.mParent->mInstancesCount;

  mOutputs.reserve(desc.mOutputs.size());
  for (const OutputDesc& output : desc.mOutputs) mOutputs.emplace_back(newObject<OutputInstance>(output, *this));
  // These two lists hold plain pointers to objects that mOutputs owns.
  for (const auto& output : mOutputs)
    (output->mDesc.mType == MorvaneIOType_Image ? mImageOutputs : mNumericalOutputs).push_back(output.get());

  mInputs.reserve(desc.mInputs.size());
  for (const auto& input : desc.mInputs) mInputs.emplace_back(input->makeInstance(*this));
}

GraphInstance::~GraphInstance() {
  MORVANE_ASSERT(mDesc.mParent!=nullptr);
  MORVANE_ASSERT(mDesc.mParent->mInstancesCount>0);
  --mDesc.mParent->mInstancesCount;
  // Has to come before the members are destroyed, since the states hold a plain pointer to this
  // instance.
  for (Details::States* states : mStates) states->notifyDeleted(mInstanceId);
  mOutputs.clear();
  mInputs.clear();
}

InputInstanceBase* GraphInstance::findInput(UInt uid) const {
  MORVANE_ASSERT(getInputs().size()>=mDesc.mInputs.size());
  const std::size_t index = mDesc.findInput(uid);
  // The bound is the description's count, not the instance's: entries beyond the described ones
  // are not found here.
  return index < mDesc.mInputs.size() ? mInputs[index].get() : nullptr;
}

OutputInstance* GraphInstance::findOutput(UInt uid) const {
  MORVANE_ASSERT(getOutputs().size()>=mDesc.mOutputs.size());
  const std::size_t index = mDesc.findOutput(uid);
  return index < mDesc.mOutputs.size() ? mOutputs[index].get() : nullptr;
}

void GraphInstance::plugState(Details::States* states) {
  MORVANE_ASSERT(std::find(mStates.begin(),mStates.end(),states)==mStates.end());
  mStates.push_back(states);
}

void GraphInstance::unplugState(Details::States* states) {
  auto ite = std::find(mStates.begin(), mStates.end(), states);
  MORVANE_ASSERT(ite!=mStates.end());
  mStates.erase(ite);
}

}  // namespace MorvaneAir
