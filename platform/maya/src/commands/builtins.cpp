#include "commands/builtins.h"

namespace mimpl {

void registerBuiltinCommands(CommandRegistry& registry) {
  registerNodeCommands(registry);
  registerAttributeCommands(registry);
  registerConnectionCommands(registry);
  registerSelectionCommands(registry);
  registerTimeCommands(registry);
  registerFileCommands(registry);
  registerPluginCommands(registry);
  registerApplicationCommands(registry);
}

}  // namespace mimpl
