/*
 * Passes one registry through the register function of each command family, so that a single call
 * adds the built-in commands.
 */
#include "commands/builtins.h"

namespace mimpl {

// A new family needs a declaration in commands/builtins.h and a call here; with the declaration
// alone it compiles, but this function leaves its commands out.
void registerBuiltinCommands(CommandRegistry& registry) {
  registerNodeCommands(registry);
  registerAttributeCommands(registry);
  registerConnectionCommands(registry);
  registerSelectionCommands(registry);
  registerTimeCommands(registry);
  registerFileCommands(registry);
  registerPluginCommands(registry);
  registerApplicationCommands(registry);
  registerWaitCommands(registry);
  registerFileSystemCommands(registry);
  registerDuplicateCommand(registry);
  registerFilePathEditorCommand(registry);
  registerOptionVarCommand(registry);
  registerAboutCommands(registry);
  registerUndoInfoCommands(registry);
  registerAttributeQueryCommand(registry);
  registerScriptJobCommand(registry);
  registerUiCommands(registry);
  registerControlChangeCommand(registry);
  registerDialogCommands(registry);
  registerEditorTemplateCommands(registry);
  registerTimerCommand(registry);
}

}  // namespace mimpl
