/*
 * Forwards the renderer's public calls to a RendererImpl that lives exactly as long as the
 * Renderer. Apart from pushing a list one instance at a time and cancelling all runs, the methods
 * add no behaviour of their own.
 */
#include "morvane/framework/renderer.h"

#include "details/detailsrendererimpl.h"
#include "morvane/framework/graph.h"

namespace MorvaneAir {

Renderer::Renderer(const RenderOptions& options, void* engineLibrary)
    : mImpl(newObject<Details::RendererImpl>(options, engineLibrary)) {}

// The object came from newObject(), so it has to go back through deleteObject() and not a plain
// delete.
Renderer::~Renderer() { deleteObject(mImpl); }

void Renderer::push(GraphInstance& instance) { mImpl->push(instance); }

// Pushes in list order and dereferences each pointer, so the list must hold no null.
void Renderer::push(const GraphInstances& instances) {
  for (const auto& instance : instances) mImpl->push(*instance);
}

UInt Renderer::run(UInt runFlags, std::size_t userData) { return mImpl->run(runFlags, userData); }

bool Renderer::cancel(UInt runUid) { return mImpl->cancel(runUid); }

// Run uid 0 stands for all runs, so cancel(0) does the same.
bool Renderer::cancelAll() { return mImpl->cancel(0); }

bool Renderer::isPending(UInt runUid) const { return mImpl->isPending(runUid); }

void Renderer::hold() { mImpl->hold(); }

void Renderer::resume() { mImpl->resume(); }

void Renderer::flush() { mImpl->flush(); }

void Renderer::restoreRenderStates() { mImpl->restoreRenderStates(); }

bool Renderer::setOptions(const RenderOptions& options) { return mImpl->setOptions(options); }

void Renderer::setRenderCallbacks(RenderCallbacks* callbacks) { mImpl->setRenderCallbacks(callbacks); }

bool Renderer::switchEngineLibrary(void* engineLibrary) { return mImpl->switchEngineLibrary(engineLibrary); }

EngineVersion Renderer::getCurrentVersion() const { return mImpl->getCurrentVersion(); }

}  // namespace MorvaneAir
