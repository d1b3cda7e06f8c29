/*
 * Finds a graph's input or output by description uid and reads or replaces its current uid. The
 * search is binary and relies on the lists GraphBinary sorted at construction.
 */
#include "details/detailslinkcontext.h"

#include "details/detailsgraphbinary.h"

#include <algorithm>

namespace MorvaneAir {
namespace Details {

namespace {

template <typename Entry> UInt* findCurrentUid(const vector<Entry*>& sorted, UInt uid) {
  auto ite = std::lower_bound(sorted.begin(), sorted.end(), uid,
                              [](const Entry* entry, UInt key) { return entry->uidDesc < key; });
  // lower_bound gives the first entry not below the key, which may be a larger uid, hence the
  // equality test.
  return ite != sorted.end() && (*ite)->uidDesc == uid ? &(*ite)->uidCurrent : nullptr;
}

}  // namespace

UInt* LinkContext::lookup(bool isOutput, UInt uid) const {
  return isOutput ? findCurrentUid(mBinary->mOutputsByUid, uid) : findCurrentUid(mBinary->mInputsByUid, uid);
}

std::pair<UInt, bool> LinkContext::translate(bool isOutput, UInt uid) const {
  const UInt* current = lookup(isOutput, uid);
  return current != nullptr ? std::make_pair(*current, true) : std::make_pair(uid, false);
}

void LinkContext::applyCollision(MorvaneLinkerUIDCollisionType type, UInt previousUid, UInt newUid) {
  // The search goes by description uid, which renames leave unchanged, so a second report for the
  // same previousUid still finds the entry.
  if (UInt* current = lookup(type == MorvaneLinkerUIDCollision_Output, previousUid)) *current = newUid;
}

}  // namespace Details
}  // namespace MorvaneAir
