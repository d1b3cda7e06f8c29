// Small containers and helpers of the render pipeline.
#pragma once

#include "details/detailsassert.h"
#include "morvane/framework/callbacks.h"

#include <algorithm>
#include <memory>

namespace MorvaneAir {
namespace Details {
namespace Utils {

// Vector of shared values whose slot indices stay stable while other values come and go; a freed slot
// is reused by the next push.
template <typename ValueType> class SparseVectorPtr {
public:
  using PtrType = std::shared_ptr<ValueType>;

  // Stores the value in the lowest free slot and returns that slot.
  std::size_t push(const PtrType& value) {
    const std::size_t slot = mFirstFreeIndex;
    if (mFirstFreeIndex == mContainer.size()) {
      MORVANE_ASSERT(mFirstFreeIndex==mContainer.size());
      mContainer.push_back(value);
    } else {
      MORVANE_ASSERT(mContainer[mFirstFreeIndex].get()==nullptr);
      mContainer[mFirstFreeIndex] = value;
    }
    ++mFirstFreeIndex;
    while (mFirstFreeIndex < mContainer.size() && mContainer[mFirstFreeIndex].get() != nullptr) ++mFirstFreeIndex;
    return slot;
  }

  void remove(std::size_t index) {
    MORVANE_ASSERT(index<mContainer.size());
    MORVANE_ASSERT(mContainer[index].get()!=nullptr);
    mContainer[index].reset();
    mFirstFreeIndex = std::min(mFirstFreeIndex, index);
  }

  const PtrType& operator[](std::size_t index) const {
    MORVANE_ASSERT(index<mContainer.size());
    return mContainer[index];
  }
  std::size_t size() const { return mContainer.size(); }

  vector<PtrType> mContainer;
  std::size_t mFirstFreeIndex = 0;
};

// Sorts a vector ascending and drops duplicates.
template <typename T> void sortUnique(vector<T>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace Utils
}  // namespace Details
}  // namespace MorvaneAir
