/*
 * Runs a command found by name in the session's registry and tells apart three endings: unknown
 * name, failure and success. Each call gets a fresh command object, which may pass to the undo
 * queue after a success.
 */
#include "commands/invoke.h"

#include "system/session.h"

#include <maya/MArgParser.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

#include <memory>

namespace mimpl {

InvokeOutcome invokeCommand(const std::string& name, const MArgList& arguments, mel::Value& result) {
  Session& session = Session::get();
  const CommandEntry* entry = session.commands.find(name);
  if (!entry) return InvokeOutcome::Unknown;
  std::unique_ptr<MPxCommand> command(static_cast<MPxCommand*>(entry->creator()));
  if (!command) return InvokeOutcome::Failed;
  // MPxCommand::syntax() gives the syntax the command was registered with.
  command->setSyntaxFunction(entry->syntax);
  if (entry->syntax && command->hasSyntax()) {
    // Arguments that do not fit the declared syntax never reach doIt.
    MSyntax syntax = entry->syntax();
    MStatus status;
    MArgParser check(syntax, arguments, &status);
    if (!status) return InvokeOutcome::Failed;
  }
  // A command can run inside another one's doIt, so the outer result is set aside here and put
  // back afterwards, even when doIt fails.
  mel::Value outer = session.result;
  session.result = mel::Value();
  MStatus status = command->doIt(arguments);
  result = session.result;
  session.result = outer;
  if (!status) return InvokeOutcome::Failed;
  // Ownership moves to the undo queue here; otherwise the command object is destroyed on return.
  if (command->isUndoable() && session.recordUndo && session.undoEnabled) session.undo.record(std::move(command));
  return InvokeOutcome::Done;
}

}  // namespace mimpl
