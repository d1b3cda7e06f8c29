#pragma once
// simulateDrop -control NAME -url URL... [-text TEXT] [-html HTML]: delivers a drop from outside
// to the drop callbacks as a drop on that control would; the result is "accepted", "refused" or
// "default".
#include "commands/registry.h"

namespace mimpl {
namespace ui {

void registerSimulateDropCommand(CommandRegistry& registry);

}  // namespace ui
}  // namespace mimpl
