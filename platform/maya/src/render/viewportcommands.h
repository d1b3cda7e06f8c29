#pragma once
// The host's drawing commands: viewportSnapshot writes what a shading node shows, refresh updates
// every drawn shading node as a redraw of the viewport does.
#include "commands/registry.h"

namespace mimpl {
namespace render {

void registerViewportCommands(CommandRegistry& registry);

}  // namespace render
}  // namespace mimpl
