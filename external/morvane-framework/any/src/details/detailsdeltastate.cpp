/*
 * Records what differs between a stored graph state and a graph instance, and combines such
 * records. An entry holds an input or output index with its previous and next state. Image and
 * string states hold only an index into the shared pointers of the delta that owns them, so a
 * state moving between deltas must go through rehome. fill produces entries in ascending index
 * order, and merge depends on that order and preserves it.
 */
#include "details/detailsdeltastate.h"

#include "details/detailsassert.h"
#include "details/detailsgraphstate.h"
#include "morvane/framework/graph.h"
#include "morvane/framework/inputimage.h"

#include <cstring>
#include <utility>

namespace MorvaneAir {
namespace Details {

namespace {

// Finds the shared pointer an image or string state refers to, or null when the state has no
// value. The result points into the vector, so it is invalid once that vector grows.
template <typename Value>
const std::shared_ptr<Value>* valueOf(const InputState& state, const vector<std::shared_ptr<Value>>& values) {
  if (state.getIndex() == InputState::NoValue) return nullptr;
  const auto index = static_cast<std::size_t>(state.getIndex());
  MORVANE_ASSERT(index<values.size());
  return &values[index];
}

// Sorted merge of two entry vectors by index; `both` decides an index present in both (returns false to
// drop it), `onlyOther` converts an entry present only in `other`.
template <typename Entry, typename Both, typename OnlyOther>
vector<Entry> mergeEntries(const vector<Entry>& mine, const vector<Entry>& other, Both both, OnlyOther onlyOther) {
  vector<Entry> merged;
  merged.reserve(mine.size() + other.size());
  auto p = mine.begin();
  auto q = other.begin();
  while (p != mine.end() || q != other.end()) {
    // Both inputs must be ascending without repeated indices. With 1, 4 in `mine` and 2, 4 in
    // `other`, the result is 1, then 2 converted by `onlyOther`, then 4 if `both` keeps it.
    if (q == other.end() || (p != mine.end() && p->index < q->index)) {
      merged.push_back(*p++);
    } else if (p == mine.end() || q->index < p->index) {
      merged.push_back(onlyOther(*q++));
    } else {
      // `both` works on a copy, so the source vector stays unchanged while it is being read.
      Entry entry = *p;
      if (both(entry, *q)) merged.push_back(entry);
      ++p, ++q;
    }
  }
  return merged;
}

}  // namespace

// Copies a state into this delta by sharing its image or text and pointing the copy at the new
// slot. With two images already here, an image at index 0 elsewhere is appended and the copy gets
// index 2. Numerical states and states without a value are copied as they are.
InputState DeltaState::rehome(const InputState& state, const InputImagePtrs& images, const InputStringPtrs& strings) {
  InputState copy = state;
  if (state.isImage()) {
    if (const auto* image = valueOf(state, images)) {
      mImages.push_back(*image);
      copy.setIndex(static_cast<std::int64_t>(mImages.size() - 1));
    }
  } else if (state.isString()) {
    if (const auto* text = valueOf(state, strings)) {
      mStrings.push_back(*text);
      copy.setIndex(static_cast<std::int64_t>(mStrings.size() - 1));
    }
  }
  return copy;
}

// Appends an entry for each input or output of the instance that differs from the state. Both
// sides must list them in the same order, with equal counts and input types; a mismatch in these
// aborts.
void DeltaState::fill(const GraphState& state, const GraphInstance& instance) {
  const auto& inputs = instance.getInputs();
  MORVANE_ASSERT(inputs.size()==state.mInputStates.size());
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    InputInstanceBase* inpinst = inputs[n].get();
    const InputState& inpst = state.mInputStates[n];
    MORVANE_ASSERT(inpinst->mDesc.mType==inpst.getType());
    if (!inpinst->checkModified(inpst.rawValue())) continue;
    InputEntry entry{n, InputState(), InputState(inpst.getType())};
    // The delta shares the old image or text itself, so the entry does not depend on the state's
    // containers later on.
    entry.previous = rehome(inpst, state.mInputImages.mContainer, state.mInputStrings.mContainer);
    entry.next.fillValue(inpinst, mImages, mStrings);
    // The mark makes Computation::pushInput record the input for the hints sent by run(); system
    // inputs are not marked here.
    if (!inpinst->mIsSystemInput) entry.next.setHint();
    mInputs.push_back(entry);
  }
  const auto& outputs = instance.getOutputs();
  MORVANE_ASSERT(outputs.size()==state.mOutputStates.size());
  for (std::size_t n = 0; n < outputs.size(); ++n) {
    const OutputInstance& output = *outputs[n];
    const OutputState& outst = state.mOutputStates[n];
    if (!outst.differs(output.getFormatOverride(), output.isFormatOverridden())) continue;
    mOutputs.push_back(OutputEntry{n, outst, OutputState{output.getFormatOverride(), output.isFormatOverridden()}});
  }
}

// `a` is looked up in this delta and `b` in `bOwner`, since their indices belong to different
// vectors. Images and strings are equal when they share the same object or both have no value;
// equal contents in separate objects count as different.
bool DeltaState::isEqual(const InputState& a, const InputState& b, const DeltaState& bOwner) const {
  MORVANE_ASSERT(a.isImage()==b.isImage());
  MORVANE_ASSERT(a.isString()==b.isString());
  if (a.isImage()) {
    const auto* x = valueOf(a, mImages);
    const auto* y = valueOf(b, bOwner.mImages);
    return x == nullptr ? y == nullptr : y != nullptr && x->get() == y->get();
  }
  if (a.isString()) {
    const auto* x = valueOf(a, mStrings);
    const auto* y = valueOf(b, bOwner.mStrings);
    return x == nullptr ? y == nullptr : y != nullptr && x->get() == y->get();
  }
  // Components take 4 bytes each, so a Float3 compares 12 bytes. The comparison is bitwise: 0.0
  // and -0.0 differ.
  return std::memcmp(a.mValue, b.mValue, componentCount(b.getType()) * 4) == 0;
}

// Combines `other` into this delta. For an index in both, Merge_Take keeps this entry,
// Merge_GiveBack takes the other's next as its next, and any other mode takes the other's next as
// its previous. Entries found only in `other` are added, with previous and next swapped for
// Merge_Accumulate.
void DeltaState::merge(const DeltaState& other, int mode) {
  auto onlyOtherInput = [this, &other, mode](const InputEntry& q) {
    InputEntry entry{q.index, rehome(q.previous, other), rehome(q.next, other)};
    // Reverses the change: an entry going from 1 to 2 in `other` is added here as going from 2 to
    // 1.
    if (mode == Merge_Accumulate) std::swap(entry.previous, entry.next);
    return entry;
  };
  auto bothInputs = [this, &other, mode](InputEntry& p, const InputEntry& q) {
    if (mode == Merge_Take) return true;
    if (mode == Merge_GiveBack) {
      // A change that ends where it began is dropped. With 1 to 2 here and a next of 5 in `other`,
      // the entry becomes 1 to 5; with a next of 1 it disappears.
      if (isEqual(p.previous, q.next, other)) return false;
      p.next = rehome(q.next, other);
      return true;
    }
    p.previous = rehome(q.next, other);
    return true;
  };
  // The callbacks append to mImages and mStrings during the merge. Existing slots keep their
  // positions, so indices in entries already merged stay valid.
  mInputs = mergeEntries(mInputs, other.mInputs, bothInputs, onlyOtherInput);

  auto onlyOtherOutput = [mode](const OutputEntry& q) {
    OutputEntry entry = q;
    if (mode == Merge_Accumulate) std::swap(entry.previous, entry.next);
    return entry;
  };
  // Follows the same rules as the inputs, but output states hold their values directly and need no
  // rehoming.
  auto bothOutputs = [mode](OutputEntry& p, const OutputEntry& q) {
    if (mode == Merge_Take) return true;
    if (mode == Merge_GiveBack) {
      if (!p.previous.differs(q.next)) return false;
      p.next = q.next;
      return true;
    }
    p.previous = q.next;
    return true;
  };
  mOutputs = mergeEntries(mOutputs, other.mOutputs, bothOutputs, onlyOtherOutput);
}

// Gives the address of a state's value: the texture record of an image, the characters of a
// string, or the numbers inside the state itself. The state must belong to this delta, and for
// numbers it must outlive the use of the pointer. An image or string without a value gives null.
const void* DeltaState::valueAddress(const InputState& state) const {
  if (state.isImage()) {
    const auto* image = valueOf(state, mImages);
    if (image == nullptr) return nullptr;
    const std::shared_ptr<InputImage>& imgptr = *image;
    // The absence of an image is expressed by NoValue, so a slot that is referred to must hold
    // one.
    MORVANE_ASSERT(imgptr);
    return &imgptr->getToken().texture();
  }
  if (state.isString()) {
    const auto* text = valueOf(state, mStrings);
    return text == nullptr ? nullptr : (*text)->data();
  }
  return state.rawValue();
}

}  // namespace Details
}  // namespace MorvaneAir
