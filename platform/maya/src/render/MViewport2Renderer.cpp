/*
 * Keeps the one global renderer pointer that theRenderer returns: install sets it, and destroying
 * that renderer resets it to null.
 */
#include <maya/MViewport2Renderer.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

namespace {
MRenderer* gRenderer = nullptr;
}

MRenderer* MRenderer::theRenderer(bool) { return gRenderer; }
MRenderer::MRenderer() = default;
MRenderer::~MRenderer() {
  if (gRenderer == this) gRenderer = nullptr;
}
void MRenderer::install(MRenderer* renderer) { gRenderer = renderer; }

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
