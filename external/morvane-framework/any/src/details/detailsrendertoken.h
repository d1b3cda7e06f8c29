// Render token: carries the result of one output request from the render thread to the output instance.
#pragma once

#include "morvane/framework/types.h"

#include <atomic>
#include <cstddef>

namespace MorvaneAir {

class RenderResultBase;

namespace Details {

class RenderToken {
public:
  RenderToken() = default;
  ~RenderToken();
  RenderToken(const RenderToken&) = delete;
  RenderToken& operator=(const RenderToken&) = delete;

  // Render thread: stores a new result, destroying one the client had not taken.
  void setResult(RenderResultBase* result);
  // Client: takes the stored result (the caller owns it); null when none or when it is stale.
  RenderResultBase* takeResult();
  // Under the renderer's mutex (client, or the supersede watch): one live request fewer.
  void canceled();
  // Client: one queue entry and one live request more.
  void addRequest();
  // Client: a result that every request's cancel made stale becomes deliverable again (one live request
  // more); true when there was one. Used when canceled work had already delivered it.
  bool reviveStaleResult();
  // Client: whether the output may drop its oldest queue entry for this token.
  bool canRemove();
  // Client: hands an image result of that engine back to it.
  bool releaseEngineImage(UInt engineUid);
  // Destroys a result, handing an image back to its engine first.
  static void clearRenderResult(RenderResultBase* result);

  bool isComputed() const { return mComputed.load(std::memory_order_acquire); }
  std::size_t getPushCount() const { return mPushCount; }
  std::size_t getRenderCount() const { return mRenderCount.load(); }

protected:
  std::atomic<RenderResultBase*> mRenderResult{nullptr};
  std::atomic<bool> mComputed{false};
  std::size_t mPushCount = 1;
  // Atomic: the renderer's supersede watch cancels stale computations from its own thread.
  std::atomic<std::size_t> mRenderCount{1};
};

}  // namespace Details
}  // namespace MorvaneAir
