#include "core/rendercallbacks.h"

#include "core/melstring.h"
#include "core/settings.h"

#include "nodes/graphnode.h"

#include <maya/MGlobal.h>

#include "morvane/framework/graph.h"

namespace Qor {
namespace Maya {
namespace Core {
namespace Details {

namespace {

void submitPendingRenders(void*) {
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
  MGlobal::executeTaskOnIdle(&submitPendingRenders, nullptr);
}

}  // namespace Details
}  // namespace Core
}  // namespace Maya
}  // namespace Qor
