/*
 * Supplies default callbacks that do nothing, so a subclass overrides just what it needs;
 * runRenderProcess() returns false without calling the function it receives.
 */
#include "morvane/framework/rendercallbacks.h"

namespace MorvaneAir {

RenderCallbacks::~RenderCallbacks() = default;

void RenderCallbacks::outputComputed(UInt, std::size_t, const GraphInstance*, OutputInstance*) {}

void RenderCallbacks::runFinished(UInt, std::size_t) {}

bool RenderCallbacks::runRenderProcess(void (*)(Details::RendererImpl*), Details::RendererImpl*) { return false; }

void RenderCallbacks::fillContextData(UInt, ContextData&) {}

}  // namespace MorvaneAir
