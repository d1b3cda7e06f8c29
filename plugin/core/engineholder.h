// The engine library and the one renderer shared by every graph node, with the render requests.
#pragma once

#include "core/rendercallbacks.h"

#include "morvane/framework/callbacks.h"
#include "morvane/framework/renderer.h"
#include "morvane/framework/renderoptions.h"

#include <atomic>
#include <string>

namespace Qor {
namespace Maya {
namespace Core {

class EngineHolder {
public:
  EngineHolder();
  ~EngineHolder();
  EngineHolder(const EngineHolder&) = delete;
  EngineHolder& operator=(const EngineHolder&) = delete;

  enum class LoadResult { Loaded, LibraryMissing, NoContext };
  // Opens the engine library (when it cannot be opened, the dlerror text is in `error`), checks that it
  // can make an engine context on this machine, and creates the renderer; a previous renderer and
  // library are released first. Nothing stays open unless it loaded.
  LoadResult load(const std::string& libraryPath, const MorvaneAir::RenderOptions& options, std::string& error);
  // Destroys the renderer and closes the library.
  void release();
  void attachCallbacks();

  // Asynchronous render: the instance joins the pending queue, which is submitted unless the last run
  // is still pending.
  void queueRender(MorvaneAir::GraphInstance* instance);
  // Submits the pending queue when it is not empty and the last run is no longer pending; true when
  // the queue is empty afterwards.
  bool submitPending();
  // Synchronous render without the callbacks.
  void renderBlocking(MorvaneAir::GraphInstance* instance);
  // Before instances die: drops them from the pending queue and waits until the renderer is idle.
  void retire(const MorvaneAir::GraphInstances& instances);

  MorvaneAir::Renderer* renderer() const { return mRenderer.get(); }

private:
  void submit();

  MorvaneAir::UniquePtr<MorvaneAir::Renderer> mRenderer;
  MorvaneAir::vector<MorvaneAir::GraphInstance*> mPending;
  MorvaneAir::UInt mLastRunId = 0;
  void* mLibrary = nullptr;
  Details::RenderCallbacks mCallbacks;
  std::atomic<int> mBlockingGuard{0};
};

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
