#include "hostapplication.h"

#include "mel/interpreter.h"
#include "mel/value.h"
#include "render/viewport.h"
#include "scene/mawriter.h"
#include "render/viewportsupport.h"
#include "system/eventloop.h"
#include "system/modules.h"
#include "system/session.h"
#include "system/textfile.h"
#include "ui/uisupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace mayahost {

namespace {
// Idle passes run after each command in interactive mode until the queue is empty; a command that
// queues itself again for ever stops being run after this many passes, until the next command.
constexpr int kMaxIdlePasses = 1000;

void makeFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at)
    if (at == path.size() || path[at] == '/') mkdir(path.substr(0, at).c_str(), 0777);
}
}  // namespace

HostApplication::HostApplication(const Options& options) : mOptions(options) {}

void HostApplication::addEventPump(std::function<void()> pump) { mPumps.push_back(std::move(pump)); }

void HostApplication::prepareEnvironment() {
  if (!std::getenv("MAYA_APP_DIR")) {
    const char* home = std::getenv("HOME");
    std::string appDir = std::string(home ? home : "/tmp") + "/maya";
    setenv("MAYA_APP_DIR", appDir.c_str(), 1);
  }
  std::string project = std::string(std::getenv("MAYA_APP_DIR")) + "/projects/default/";
  makeFolders(project);
  // Read when the Qt application starts.
  if (!mOptions.dialogTimeout.empty()) setenv("MAYAHOST_DIALOG_TIMEOUT", mOptions.dialogTimeout.c_str(), 1);
  if (!mOptions.screenshotDir.empty()) setenv("MAYAHOST_SCREENSHOT_DIR", mOptions.screenshotDir.c_str(), 1);
  mimpl::Session& session = mimpl::Session::get();
  // Modules extend the plug-in, script and icon paths before anything runs, as at Maya's start-up.
  std::vector<std::string> moduleWarnings;
  mimpl::loadModules(moduleWarnings);
  for (auto& warning : moduleWarnings) session.log.warning(warning);
  session.workspaceRoot = project;
  // The option variables saved by earlier sessions.
  std::string preferences = mimpl::OptionVars::preferencesFile();
  if (access(preferences.c_str(), R_OK) == 0) session.execute("source " + mimpl::melQuote(preferences) + ";", nullptr, false);
  session.state = mOptions.batch ? MGlobal::kBatch : MGlobal::kInteractive;
  // The main window's name scripts parent their menus to; empty in batch mode, as in Maya.
  session.execute(std::string("global string $gMainWindow = \"") + (mOptions.batch ? "" : "MayaWindow") + "\";", nullptr, false);
  // Batch mode has no viewport, as in Maya.
  mimpl::render::installViewportSupport(!mOptions.batch);
  mimpl::ui::installUiSupport();
  mUrls.install();
  addEventPump(mimpl::render::processViewportEvents);
  addEventPump(mimpl::ui::processUiEvents);
  // Commands that wait (pause, hostWait) keep the host's events flowing.
  session.eventPump = [this] {
    for (auto& pump : mPumps) pump();
  };
}

void HostApplication::processEvents() {
  mimpl::Session& session = mimpl::Session::get();
  // Batch mode leaves the idle queue to flushIdleQueue and hostWait, as Maya's batch mode does.
  if (mOptions.batch) {
    session.eventPump();
    return;
  }
  // Each pass runs after the events that came before it, and commands queued during a pass run in
  // the next one.
  for (int pass = 0; pass < kMaxIdlePasses && !session.quitRequested; ++pass) {
    session.eventPump();
    if (session.idle.empty()) break;
    session.idle.run();
  }
}

bool HostApplication::execute(const std::string& text, const std::string& sourceName) {
  mimpl::Session& session = mimpl::Session::get();
  mLastSucceeded = session.execute(text, nullptr, true, sourceName);
  processEvents();
  return mLastSucceeded;
}

void HostApplication::serve() {
  mimpl::Session& session = mimpl::Session::get();
  auto limit = mOptions.serveSeconds > 0
                   ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(mOptions.serveSeconds))
                   : std::chrono::steady_clock::duration::max() / 2;
  bool quit = mimpl::processEventsUntil([&] { return session.quitRequested; }, limit);
  if (!quit && !session.quitRequested) {
    session.log.error("mayahost: -serve ended after its time limit of " + mimpl::mel::formatFloat(mOptions.serveSeconds) +
                      " seconds without quit.");
    mLastSucceeded = false;
  }
}

int HostApplication::run() {
  prepareEnvironment();
  mimpl::Session& session = mimpl::Session::get();
  auto stopped = [&] { return session.quitRequested || !mLastSucceeded; };
  if (!mOptions.scene.empty()) {
    std::string quoted = mOptions.scene;
    std::string escaped;
    for (char c : quoted) escaped += (c == '\\' || c == '"') ? std::string("\\") + c : std::string(1, c);
    execute("file -f -o \"" + escaped + "\";", "");
  }
  for (auto& script : mOptions.scripts) {
    if (stopped()) break;
    std::string text, error;
    if (!mimpl::readTextFile(script, text, error)) {
      session.log.error(error);
      mLastSucceeded = false;
      break;
    }
    execute(text, script);
  }
  for (auto& command : mOptions.commands) {
    if (stopped()) break;
    execute(command, "");
  }
  if (mOptions.scripts.empty() && mOptions.commands.empty() && !stopped()) {
    std::string text, error;
    if (mimpl::readTextStream(stdin, "standard input", text, error)) {
      execute(text, "");
    } else {
      session.log.error(error);
      mLastSucceeded = false;
    }
  }
  if (mOptions.serve && !session.quitRequested) serve();
  int status = session.quitRequested && session.exitCode != 0 ? session.exitCode : (mLastSucceeded ? 0 : 1);
  session.shutdown();
  mimpl::render::stopViewport();
  mimpl::ui::shutdownUi();
  return status;
}

}  // namespace mayahost
