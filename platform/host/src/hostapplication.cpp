#include "hostapplication.h"

#include "mel/interpreter.h"
#include "render/viewport.h"
#include "render/viewportsupport.h"
#include "system/session.h"
#include "ui/uisupport.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace mayahost {

namespace {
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
  session.workspaceRoot = project;
  session.state = mOptions.batch ? MGlobal::kBatch : MGlobal::kInteractive;
  // Batch mode has no viewport, as in Maya.
  mimpl::render::installViewportSupport(!mOptions.batch);
  mimpl::ui::installUiSupport();
  addEventPump(mimpl::render::processViewportEvents);
  addEventPump(mimpl::ui::processUiEvents);
}

void HostApplication::processEvents() {
  mimpl::Session& session = mimpl::Session::get();
  for (auto& pump : mPumps) pump();
  // Batch mode leaves the idle queue to flushIdleQueue, as Maya's batch mode does.
  if (!mOptions.batch) session.idle.run();
}

bool HostApplication::execute(const std::string& text, const std::string& sourceName) {
  mimpl::Session& session = mimpl::Session::get();
  mLastSucceeded = session.execute(text, nullptr, true, sourceName);
  processEvents();
  return mLastSucceeded;
}

void HostApplication::serve() {
  mimpl::Session& session = mimpl::Session::get();
  while (!session.quitRequested) {
    if (session.idle.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (auto& pump : mPumps) pump();
    session.idle.run();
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
    std::ifstream in(script, std::ios::binary);
    if (!in) {
      session.log.error("Cannot find file \"" + script + "\" for source statement.");
      mLastSucceeded = false;
      break;
    }
    std::stringstream text;
    text << in.rdbuf();
    execute(text.str(), script);
  }
  for (auto& command : mOptions.commands) {
    if (stopped()) break;
    execute(command, "");
  }
  if (mOptions.scripts.empty() && mOptions.commands.empty() && !stopped()) {
    std::stringstream text;
    text << std::cin.rdbuf();
    execute(text.str(), "");
  }
  if (mOptions.serve && !session.quitRequested) serve();
  int status = session.quitRequested && session.exitCode != 0 ? session.exitCode : (mLastSucceeded ? 0 : 1);
  session.shutdown();
  mimpl::render::stopViewport();
  mimpl::ui::shutdownUi();
  return status;
}

}  // namespace mayahost
