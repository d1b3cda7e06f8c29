/*
 * Declares the single entry point that registers the built-in commands, together with the
 * per-family functions it calls, each of which adds its own commands to the registry it is given.
 */
#pragma once
// Registration of the built-in MEL commands.
#include "commands/registry.h"

namespace mimpl {

// Calls the functions below one after another with the same registry, so callers need only this
// one.
void registerBuiltinCommands(CommandRegistry& registry);

// Each command family registers its commands.
void registerNodeCommands(CommandRegistry& registry);
void registerAttributeCommands(CommandRegistry& registry);
// Adds connectAttr, disconnectAttr and listConnections, which share one source file.
void registerConnectionCommands(CommandRegistry& registry);
void registerSelectionCommands(CommandRegistry& registry);
void registerTimeCommands(CommandRegistry& registry);
void registerFileCommands(CommandRegistry& registry);
void registerPluginCommands(CommandRegistry& registry);
void registerApplicationCommands(CommandRegistry& registry);
void registerWaitCommands(CommandRegistry& registry);
void registerFileSystemCommands(CommandRegistry& registry);
void registerDuplicateCommand(CommandRegistry& registry);
void registerFilePathEditorCommand(CommandRegistry& registry);
void registerOptionVarCommand(CommandRegistry& registry);
void registerAboutCommands(CommandRegistry& registry);
void registerUndoInfoCommands(CommandRegistry& registry);
// Adds a single command, attributeQuery, whose many flags come from a table beside its class.
void registerAttributeQueryCommand(CommandRegistry& registry);
void registerScriptJobCommand(CommandRegistry& registry);
void registerUiCommands(CommandRegistry& registry);
void registerControlChangeCommand(CommandRegistry& registry);
void registerDialogCommands(CommandRegistry& registry);
void registerEditorTemplateCommands(CommandRegistry& registry);
void registerTimerCommand(CommandRegistry& registry);

}  // namespace mimpl
