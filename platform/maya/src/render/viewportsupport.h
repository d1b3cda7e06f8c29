#pragma once
// What the host installs for drawing: the viewport commands and the clean-up of overrides that
// unloaded plug-ins leave behind, and, unless in batch mode, the viewport itself.
namespace mimpl {
namespace render {

void installViewportSupport(bool startRenderer);
// Work of the viewport between commands: overrides of nodes that left the scene are destroyed.
void processViewportEvents();

}  // namespace render
}  // namespace mimpl
