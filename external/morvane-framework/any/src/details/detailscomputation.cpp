/*
 * Feeds one computation to the engine through its handle. Input values and output requests are
 * pushed at once with the current user data, so setUserData must come before the pushes it should
 * mark. They are also recorded, and run() announces them again as hints, without duplicates,
 * before starting the engine. An engine call that returns non-zero aborts the process.
 */
#include "details/detailscomputation.h"

#include "details/detailsassert.h"
#include "details/detailsengine.h"
#include "details/detailsinputstate.h"
#include "details/detailsutils.h"

namespace MorvaneAir {
namespace Details {

Computation::Computation(Engine& engine, bool flush) : mEngine(engine) {
  MORVANE_ASSERT(mEngine.getHandle()!=nullptr);
  if (flush) mEngine.flush();
}

bool Computation::pushInput(UInt index, const InputState& state, const void* value) {
  const int res = mEngine.call<DynLoad::Func_morvaneHandlePushSetInput>(mEngine.getHandle(), 0u, index, state.getType(),
                                                                         value, static_cast<void*>(mUserData));
  if (res != 0) MORVANE_ASSERT(0);
  // Index and type share one number: index 3 with type 5 is stored as 773, and run() recovers 773
  // >> 8 = 3 and 773 & 0xFF = 5. The index must therefore fit in 24 bits.
  if (state.isHint()) mHintInputs.push_back(index << 8 | state.getType());
  return true;
}

void Computation::pushOutputs(const Indices& indices) {
  const int res = mEngine.call<DynLoad::Func_morvaneHandlePushOutputs>(
      mEngine.getHandle(), 0u, indices.data(), static_cast<UInt>(indices.size()), static_cast<void*>(mUserData));
  if (res != 0) MORVANE_ASSERT(0);
  mOutputIndices.insert(mOutputIndices.end(), indices.begin(), indices.end());
}

void Computation::run() {
  MorvaneHandle* handle = mEngine.getHandle();
  // An input pushed several times with the same type is announced once.
  Utils::sortUnique(mHintInputs);
  for (UInt entry : mHintInputs) {
    const int res = mEngine.call<DynLoad::Func_morvaneHandlePushSetInput>(handle, MORVANE_PUSH_HINT, entry >> 8,
                                                                           entry & 0xFFu, static_cast<const void*>(nullptr),
                                                                           static_cast<void*>(nullptr));
    if (res != 0) MORVANE_ASSERT(0);
  }
  // Requests collected over several pushOutputs calls are merged: 4, 2, 4 becomes 2, 4.
  Utils::sortUnique(mOutputIndices);
  if (!mOutputIndices.empty()) {
    const int res = mEngine.call<DynLoad::Func_morvaneHandlePushOutputs>(
        handle, MORVANE_PUSH_HINT, mOutputIndices.data(), static_cast<UInt>(mOutputIndices.size()),
        static_cast<void*>(nullptr));
    if (res != 0) MORVANE_ASSERT(0);
  }
  // Comes last, when the values, requests and hints are all queued.
  const int res = mEngine.call<DynLoad::Func_morvaneHandleStart>(handle, 0u);
  if (res != 0) MORVANE_ASSERT(0);
}

}  // namespace Details
}  // namespace MorvaneAir
