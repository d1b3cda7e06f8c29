#include "morvane/framework/rendercallbacks.h"

namespace MorvaneAir {

RenderCallbacks::~RenderCallbacks() = default;

void RenderCallbacks::outputComputed(UInt, std::size_t, const GraphInstance*, OutputInstance*) {}

bool RenderCallbacks::runRenderProcess(void (*)(Details::RendererImpl*), Details::RendererImpl*) { return false; }

void RenderCallbacks::fillContextData(UInt, ContextData&) {}

}  // namespace MorvaneAir
