// undo, redo, workspace, callbacks, evalDeferred, flushIdleQueue, quit, scriptEditorInfo.
#include "commands/builtins.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "image/filetexturenode.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <sys/stat.h>

namespace mimpl {

namespace {

// Passes the request to the session's undo object and turns its answer into a command status.
class UndoCommand : public MPxCommand {
 public:
  static void* creator() { return new UndoCommand; }
  static MSyntax syntax() { return MSyntax(); }
  MStatus doIt(const MArgList&) override {
    std::string error;
    // undo() reports through its return value and puts the reason in error. The reason is logged
    // as a warning, yet the command itself still fails.
    if (!Session::get().undo.undo(error)) {
      Session::get().log.warning(error);
      return MStatus::kFailure;
    }
    return MStatus::kSuccess;
  }
};

// The counterpart of UndoCommand, with the same handling of a refused step: a warning in the log
// and a failed status.
class RedoCommand : public MPxCommand {
 public:
  static void* creator() { return new RedoCommand; }
  static MSyntax syntax() { return MSyntax(); }
  MStatus doIt(const MArgList&) override {
    std::string error;
    if (!Session::get().undo.redo(error)) {
      Session::get().log.warning(error);
      return MStatus::kFailure;
    }
    return MStatus::kSuccess;
  }
};

// Reads or changes the session's project folder. -create makes a folder, -openWorkspace makes an
// existing one current, and both can be given in one call.
class WorkspaceCommand : public MPxCommand {
 public:
  static void* creator() { return new WorkspaceCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-rd", "-rootDirectory");
    s.addFlag("-o", "-openWorkspace");
    s.addFlag("-cr", "-create");
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MStringArray objects;
    db.getObjects(objects);
    // A query is answered before the other flags are looked at, so -q with -o changes nothing. A
    // query without -rd succeeds and leaves no result.
    if (db.isQuery()) {
      if (db.isFlagSet("-rd")) setResult(MString(session.workspaceRoot.c_str()));
      return MStatus::kSuccess;
    }
    if ((db.isFlagSet("-o") || db.isFlagSet("-cr")) && objects.length() == 1) {
      std::string root = objects[0].asChar();
      // The slash test further down calls back(), which needs at least one character.
      if (root.empty()) {
        session.log.error("workspace: empty project folder.");
        return MStatus::kFailure;
      }
      // The return value is ignored on purpose of the flow: an existing folder makes mkdir fail,
      // which is fine, and the stat() below decides. One level is made per call, so a missing
      // parent ends in the error below. The umask reduces the 0777.
      if (db.isFlagSet("-cr")) mkdir(root.c_str(), 0777);
      struct stat st {};
      // A plain file of that name is refused too, not just a missing path.
      if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        session.log.error("workspace: the folder \"" + root + "\" does not exist.");
        return MStatus::kFailure;
      }
      // With -cr alone the folder is made but the current project stays as it was.
      if (db.isFlagSet("-o")) {
        // The stored root ends in a slash, so "/proj" becomes "/proj/". It is stored before the
        // event fires, so a listener that reads workspaceRoot finds the new folder.
        if (root.back() != '/') root += '/';
        session.workspaceRoot = root;
        session.callbacks.fireEvent("workspaceChanged");
      }
      return MStatus::kSuccess;
    }
    session.log.error("workspace: use -q -rd, -o FOLDER or -cr FOLDER.");
    return MStatus::kFailure;
  }
};

// callbacks -executeCallbacks -hook textureReload PATH: file nodes reading PATH read it again.
class CallbacksCommand : public MPxCommand {
 public:
  static void* creator() { return new CallbacksCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-ec", "-executeCallbacks");
    s.addFlag("-h", "-hook", MSyntax::kString);
    s.setObjectType(MSyntax::kStringObjects, 0);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MString hook;
    // Without -hook the string stays empty, which the next test turns into the usage error.
    db.getFlagArgument("-h", 0, hook);
    if (!db.isFlagSet("-ec") || hook.length() == 0) {
      session.log.error("callbacks: use -executeCallbacks -hook NAME ARGUMENTS.");
      return MStatus::kFailure;
    }
    MStringArray objects;
    db.getObjects(objects);
    // Other hook names succeed quietly and set no result, so a script may announce hooks this
    // command has no work for.
    if (hook != "textureReload") return MStatus::kSuccess;
    if (objects.length() != 1) {
      session.log.error("callbacks: the textureReload hook takes one file path.");
      return MStatus::kFailure;
    }
    MStringArray reloaded;
    // Visits the scene's nodes and passes over those whose type is not "file". Their names are
    // gathered as they reload, so the result tells the caller which nodes were affected; with no
    // match it is an empty array.
    for (auto& node : session.scene.nodes()) {
      if (node->type->name != "file") continue;
      Attribute* ftn = node->findAttribute("fileTextureName");
      PlugAddr plug{node.get(), pathOf(ftn)};
      // The path is compared as plain text, character by character: "a.png" and "./a.png" do not
      // match even when they lead to the same file.
      if (readValue(plug).text != objects[0].asChar()) continue;
      reloadFileTexture(*node);
      reloaded.append(MString(node->name.c_str()));
    }
    setResult(reloaded);
    return MStatus::kSuccess;
  }
};

// Runs the idle queue now and returns whatever run() reports.
class FlushIdleQueueCommand : public MPxCommand {
 public:
  static void* creator() { return new FlushIdleQueueCommand; }
  static MSyntax syntax() { return MSyntax(); }
  MStatus doIt(const MArgList&) override {
    setResult(Session::get().idle.run());
    return MStatus::kSuccess;
  }
};

// evalDeferred [-lowestPriority | -evaluateNext] "MEL": runs the text when the application is idle
// (-evaluateNext before everything already waiting); evalDeferred -list gives what waits.
class EvalDeferredCommand : public MPxCommand {
 public:
  static void* creator() { return new EvalDeferredCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-low", "-lowestPriority");
    s.addFlag("-en", "-evaluateNext");
    s.addFlag("-ls", "-list");
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    IdleQueue& idle = Session::get().idle;
    // Listing comes first and returns, so a command text given along with -list is not queued.
    if (db.isFlagSet("-ls")) {
      MStringArray out;
      for (auto& command : idle.pending()) out.append(MString(command.c_str()));
      setResult(out);
      return MStatus::kSuccess;
    }
    MStringArray commands;
    db.getObjects(commands);
    // The syntax allows at most one text, so this catches a call without any.
    if (commands.length() != 1) {
      Session::get().log.error("evalDeferred: give the MEL to run.");
      return MStatus::kFailure;
    }
    // The text is just stored here; it does not run within this call, and success says nothing
    // about whether the MEL is valid.
    if (db.isFlagSet("-en")) idle.pushFront(commands[0].asChar());
    else idle.push(commands[0].asChar());
    return MStatus::kSuccess;
  }
};

// scriptEditorInfo -e -suppressInfo BOOL / -suppressWarnings BOOL; -q gives the setting.
class ScriptEditorInfoCommand : public MPxCommand {
 public:
  static void* creator() { return new ScriptEditorInfoCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.enableEdit();
    s.addFlag("-si", "-suppressInfo", MSyntax::kBoolean);
    s.addFlag("-sw", "-suppressWarnings", MSyntax::kBoolean);
    s.addFlag("-sr", "-suppressResults", MSyntax::kBoolean);
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MessageLog& log = Session::get().log;
    // Ties each flag to the kind of message it mutes, so the loop below serves both.
    const std::pair<const char*, MessageLog::Kind> flags[] = {{"-si", MessageLog::Info}, {"-sw", MessageLog::Warning}};
    // An edit goes through both entries, so -si and -sw can be set in one call. A query returns at
    // the first flag found, -si before -sw, as a command gives one result.
    for (auto& [flag, kind] : flags) {
      if (!db.isFlagSet(flag)) continue;
      if (db.isQuery()) {
        setResult(log.suppressed(kind));
        return MStatus::kSuccess;
      }
      bool on = false;
      db.getFlagArgument(flag, 0, on);
      log.setSuppressed(kind, on);
    }
    // Results are never echoed by this host, so -suppressResults has nothing to change.
    if (db.isQuery() && db.isFlagSet("-sr")) setResult(true);
    return MStatus::kSuccess;
  }
};

// Ends nothing by itself: it records the wish and the exit code in the session and returns
// normally, so the current command still completes.
class QuitCommand : public MPxCommand {
 public:
  static void* creator() { return new QuitCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-f", "-force");
    s.addFlag("-a", "-abort");
    s.addFlag("-ec", "-exitCode", MSyntax::kLong);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    int code = 0;
    // code keeps its 0 when -exitCode is missing. It is stored before quitRequested is raised, so
    // the code is in place once the request can be seen.
    db.getFlagArgument("-ec", 0, code);
    session.exitCode = code;
    session.quitRequested = true;
    return MStatus::kSuccess;
  }
};

}  // namespace

// Adds each command of this group under its script name. A new command class does nothing for
// scripts until it has a line here.
void registerApplicationCommands(CommandRegistry& registry) {
  registry.add({"undo", UndoCommand::creator, UndoCommand::syntax, ""});
  registry.add({"redo", RedoCommand::creator, RedoCommand::syntax, ""});
  registry.add({"workspace", WorkspaceCommand::creator, WorkspaceCommand::syntax, ""});
  registry.add({"callbacks", CallbacksCommand::creator, CallbacksCommand::syntax, ""});
  registry.add({"flushIdleQueue", FlushIdleQueueCommand::creator, FlushIdleQueueCommand::syntax, ""});
  registry.add({"evalDeferred", EvalDeferredCommand::creator, EvalDeferredCommand::syntax, ""});
  registry.add({"quit", QuitCommand::creator, QuitCommand::syntax, ""});
  registry.add({"scriptEditorInfo", ScriptEditorInfoCommand::creator, ScriptEditorInfoCommand::syntax, ""});
}

}  // namespace mimpl
