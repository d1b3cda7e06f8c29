// undoInfo and flushUndo: the undo queue's state, chunks of commands that undo as one.
//   undoInfo -state BOOL (off also empties the queue) | -stateWithoutFlush BOOL | -openChunk | -closeChunk
//   undoInfo -q -state | -stateWithoutFlush | -undoQueueEmpty | -redoQueueEmpty | -length | -infinity
#include "commands/builtins.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

namespace mimpl {

namespace {

// Runs undoInfo against the one session: a query reads undoEnabled and the queue's counts, and any
// other call changes them and sets no result.
class UndoInfoCommand : public MPxCommand {
 public:
  static void* creator() { return new UndoInfoCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-st", "-state", MSyntax::kBoolean);
    s.addFlag("-swf", "-stateWithoutFlush", MSyntax::kBoolean);
    s.addFlag("-ock", "-openChunk");
    s.addFlag("-cck", "-closeChunk");
    s.addFlag("-cn", "-chunkName", MSyntax::kString);
    s.addFlag("-uqe", "-undoQueueEmpty");
    s.addFlag("-rqe", "-redoQueueEmpty");
    s.addFlag("-l", "-length", MSyntax::kLong);
    s.addFlag("-in", "-infinity", MSyntax::kBoolean);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    UndoQueue& queue = session.undo;
    if (db.isQuery()) {
      // The first flag that matches in this chain decides the result, so a query with several
      // flags answers just one of them, and a query with none succeeds without a result. Both
      // state flags read the same undoEnabled.
      if (db.isFlagSet("-st") || db.isFlagSet("-swf")) setResult(session.undoEnabled);
      else if (db.isFlagSet("-uqe")) setResult(queue.undoCount() == 0);
      else if (db.isFlagSet("-rqe")) setResult(queue.redoCount() == 0);
      else if (db.isFlagSet("-l")) setResult(0);
      else if (db.isFlagSet("-in")) setResult(true);
      return MStatus::kSuccess;
    }
    bool on = true;
    // Turning the state off clears undoEnabled and then empties the queue; turning it on leaves
    // the queue as it is.
    if (db.getFlagArgument("-st", 0, on)) {
      session.undoEnabled = on;
      if (!on) queue.flush();
    }
    // Runs after -state, so it has the last word when both are given: -state off with
    // -stateWithoutFlush on empties the queue but leaves undo enabled.
    if (db.getFlagArgument("-swf", 0, on)) session.undoEnabled = on;
    // Open is tested before close, so one call with both flags opens a chunk and then closes it.
    if (db.isFlagSet("-ock")) queue.openChunk();
    if (db.isFlagSet("-cck")) queue.closeChunk();
    return MStatus::kSuccess;
  }
};

class FlushUndoCommand : public MPxCommand {
 public:
  static void* creator() { return new FlushUndoCommand; }
  static MSyntax syntax() { return MSyntax(); }
  // Empties the queue without touching undoEnabled, unlike undoInfo -state off.
  MStatus doIt(const MArgList&) override {
    Session::get().undo.flush();
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerUndoInfoCommands(CommandRegistry& registry) {
  registry.add({"undoInfo", UndoInfoCommand::creator, UndoInfoCommand::syntax, ""});
  registry.add({"flushUndo", FlushUndoCommand::creator, FlushUndoCommand::syntax, ""});
}

}  // namespace mimpl
