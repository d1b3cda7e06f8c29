#include "details/detailsrendertoken.h"

#include "details/detailsassert.h"
#include "details/detailsengine.h"
#include "morvane/framework/renderresult.h"

namespace MorvaneAir {
namespace Details {

RenderToken::~RenderToken() {
  if (RenderResultBase* result = mRenderResult.load()) clearRenderResult(result);
}

void RenderToken::setResult(RenderResultBase* result) {
  RenderResultBase* previous = mRenderResult.exchange(result);
  mComputed.store(true, std::memory_order_release);
  if (previous != nullptr) clearRenderResult(previous);
}

RenderResultBase* RenderToken::takeResult() {
  if (mRenderResult.load() == nullptr) return nullptr;
  if (mRenderCount == 0) return nullptr;
  return mRenderResult.exchange(nullptr);
}

void RenderToken::canceled() {
  MORVANE_ASSERT(mRenderCount>0);
  --mRenderCount;
}

void RenderToken::addRequest() {
  ++mPushCount;
  ++mRenderCount;
}

bool RenderToken::reviveStaleResult() {
  if (!isComputed() || mRenderCount != 0 || mRenderResult.load() == nullptr) return false;
  ++mRenderCount;
  return true;
}

bool RenderToken::canRemove() {
  if (isComputed() && mRenderResult.load() == nullptr) {
    MORVANE_ASSERT(mPushCount>0);
    --mPushCount;
    return true;
  }
  if (mPushCount > 1) {
    --mPushCount;
    return true;
  }
  if (mRenderCount != 0) return false;
  MORVANE_ASSERT(mPushCount>0);
  --mPushCount;
  return true;
}

bool RenderToken::releaseEngineImage(UInt engineUid) {
  // The result is taken out before it is looked at: the render thread may replace and destroy a result
  // it still finds in the token.
  RenderResultBase* result = mRenderResult.exchange(nullptr);
  if (result == nullptr) return false;
  if (result->mType == MorvaneIOType_Image &&
      static_cast<RenderResultImage*>(result)->getEngine()->getInstanceUid() == engineUid) {
    clearRenderResult(result);
    return true;
  }
  // Not this engine's image: back in place, unless a newer result arrived meanwhile, which supersedes it
  // as a delivery would have.
  RenderResultBase* empty = nullptr;
  if (!mRenderResult.compare_exchange_strong(empty, result)) clearRenderResult(result);
  return false;
}

void RenderToken::clearRenderResult(RenderResultBase* result) {
  if (result->mType == MorvaneIOType_Image) {
    auto* imgres = static_cast<RenderResultImage*>(result);
    MORVANE_ASSERT(imgres->haveOwnership());
    imgres->getEngine()->enqueueRelease(imgres->releaseTexture());
  }
  deleteObject(result);
}

}  // namespace Details
}  // namespace MorvaneAir
