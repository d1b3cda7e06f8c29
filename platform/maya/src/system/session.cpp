#include "system/session.h"

#include "anim/animcurve.h"
#include "commands/builtins.h"
#include "dg/builtintypes.h"
#include "mel/interpreter.h"

#include <unistd.h>

namespace mimpl {

Session& Session::get() {
  static Session* session = new Session();  // never destroyed: plug-in code may run at exit
  // Built-in registrations use the session themselves, so they run once it exists.
  if (!session->mReady) {
    session->mReady = true;
    session->initialize();
  }
  return *session;
}

Session::Session() = default;

void Session::initialize() {
  registerBuiltinNodeTypes(types);
  registerAnimCurveTypes(types);
  registerBuiltinCommands(commands);
  interpreter = std::make_unique<mel::Interpreter>();
  scene.ensureDefaultNodes();
}

Session::~Session() = default;

bool Session::execute(const std::string& text, mel::Value* resultOut, bool undoable, const std::string& sourceName,
                      bool keepGoing) {
  bool outer = recordUndo;
  recordUndo = outer && undoable;
  bool ok = interpreter->run(text, sourceName, resultOut, keepGoing);
  recordUndo = outer;
  return ok;
}

void Session::shutdown() {
  if (mShutDown) return;
  mShutDown = true;
  callbacks.fireEvent("quitApplication");
  undo.flush();
  plugins.unloadAll();
  scene.clear();
  std::string file = OptionVars::preferencesFile();
  std::string error;
  if (!file.empty() && (!optionVars.values().empty() || access(file.c_str(), F_OK) == 0) && !optionVars.save(error))
    log.warning("Could not save the preferences to " + file + ": " + error);
}

}  // namespace mimpl
