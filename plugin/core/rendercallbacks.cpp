#include "core/rendercallbacks.h"

#include "core/melstring.h"
#include "core/settings.h"

#include "nodes/graphnode.h"

#include <maya/MGlobal.h>

#include "morvane/framework/graph.h"

#include <dlfcn.h>

#include <atomic>

namespace Qor {
namespace Maya {
namespace Core {
namespace Details {

namespace {

// One queued submission serves every run that finished before it runs.
std::atomic<bool> gSubmissionQueued{false};

void submitPendingRenders(void*) {
  gSubmissionQueued.store(false);
  if (Settings* settings = Settings::existing()) settings->mEngine.submitPending();
}

}  // namespace

RenderCallbacks::~RenderCallbacks() = default;

void RenderCallbacks::outputComputed(MorvaneAir::UInt, std::size_t, const MorvaneAir::GraphInstance* graphInstance,
                                     MorvaneAir::OutputInstance* outputInstance) {
  if (graphInstance == nullptr || outputInstance == nullptr) return;
  // The graph node set itself as the instance's host data before pushing it. Whether an image output
  // has an output node is decided on the main thread, which owns that binding.
  const auto* node = static_cast<const Nodes::GraphNode*>(graphInstance->mHostData);
  if (node == nullptr) return;
  MGlobal::executeCommandOnIdle("morvaneNodeUpdateOutputs " + melStringLiteral(node->renderName()), false);
}

void RenderCallbacks::runFinished(MorvaneAir::UInt, std::size_t) {
  if (!gSubmissionQueued.exchange(true)) MGlobal::executeTaskOnIdle(&submitPendingRenders, nullptr);
}

void keepLoadedWhileTasksQueued() {
  if (!gSubmissionQueued.load()) return;
  Dl_info library;
  if (dladdr(reinterpret_cast<void*>(&submitPendingRenders), &library) == 0 || library.dli_fname == nullptr) return;
  // Takes one more reference to the already loaded library and marks it never to be unmapped.
  dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace Details
}  // namespace Core
}  // namespace Maya
}  // namespace Qor
