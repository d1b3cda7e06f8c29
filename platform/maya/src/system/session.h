#pragma once
// The application state behind the API: one per process, created on first use.
#include "commands/registry.h"
#include "dg/nodetype.h"
#include "dg/scene.h"
#include "mel/value.h"
#include "messages/callbacks.h"
#include "system/idlequeue.h"
#include "system/messagelog.h"
#include "system/optionvars.h"
#include "system/plugins.h"
#include "system/translators.h"
#include "system/uimodel.h"
#include "system/undoqueue.h"

#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MTime.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mimpl {

namespace mel {
class Interpreter;
}

class Session {
 public:
  static Session& get();
  ~Session();

  // Declared first so that plug-in libraries stay loaded until every node they created is gone.
  PluginManager plugins;
  NodeTypeRegistry types;
  CallbackRegistry callbacks;
  CommandRegistry commands;
  TranslatorRegistry translators;
  UndoQueue undo;
  MessageLog log;
  IdleQueue idle;
  OptionVars optionVars;
  UiModel ui;
  Scene scene;
  MSelectionList activeSelection;
  MTime currentTime{1.0, MTime::kFilm};
  MTime minTime{1.0, MTime::kFilm};
  MTime maxTime{120.0, MTime::kFilm};
  MGlobal::MMayaState state = MGlobal::kBatch;
  std::string workspaceRoot;  // with a trailing "/"
  std::string sceneFile;      // the current scene's path, empty when untitled
  std::string readingFile;    // the scene being read by file -open/-import, empty otherwise
  // The scene's fileInfo entries (key, value) in the order they were given; saved with it.
  std::vector<std::pair<std::string, std::string>> fileInfo;
  mel::Value result;          // the current command result
  bool recordUndo = true;     // commands that run are kept on the undo queue
  bool undoEnabled = true;    // undoInfo -state: off keeps every command off the queue
  bool quitRequested = false;
  int exitCode = 0;
  std::unique_ptr<mel::Interpreter> interpreter;
  // The host's events (Qt, viewport), processed by commands that wait; empty without a host.
  std::function<void()> eventPump;

  // Runs MEL text; false (with the error shown) when it fails. With `keepGoing` (scene files) every
  // statement runs, whether those before it failed or not.
  bool execute(const std::string& text, mel::Value* result = nullptr, bool undoable = true,
               const std::string& sourceName = "", bool keepGoing = false);
  // Fires "quitApplication", unloads every plug-in, empties the scene and saves the option variables.
  // Called once by the host.
  void shutdown();

 private:
  Session();
  void initialize();
  bool mReady = false;
  bool mShutDown = false;
};

}  // namespace mimpl
