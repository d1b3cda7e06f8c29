// The plug-in's renderer callbacks: finished outputs and finished runs are announced to Maya's main
// thread through the idle queue.
#pragma once

#include "morvane/framework/rendercallbacks.h"

namespace Qor {
namespace Maya {
namespace Core {
namespace Details {

class RenderCallbacks : public MorvaneAir::RenderCallbacks {
public:
  ~RenderCallbacks() override;
  // Render thread: queues "morvaneNodeUpdateOutputs <node>" for the graph node of the instance.
  void outputComputed(MorvaneAir::UInt runUid, std::size_t userData, const MorvaneAir::GraphInstance* graphInstance,
                      MorvaneAir::OutputInstance* outputInstance) override;
  // Render thread: once a run is no longer pending, the requests that waited for it are submitted on the
  // main thread, so the last edit of a burst always renders.
  void runFinished(MorvaneAir::UInt runUid, std::size_t userData) override;
};

// Called at unload once the renderer is gone. Maya cannot take back a task from its idle queue, so when
// one is still queued the plug-in library stays loaded for the rest of the session: the task then runs
// safely, finds no renderer and does nothing.
void keepLoadedWhileTasksQueued();

}  // namespace Details
}  // namespace Core
}  // namespace Maya
}  // namespace Qor
