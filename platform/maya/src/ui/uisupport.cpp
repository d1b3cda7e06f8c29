/*
 * Connects the interface features to the session: it registers the drop command and adds hooks
 * that tidy up after plug-ins and start Qt for those that need it.
 */
#include "ui/uisupport.h"

#include "qt/qtapplication.h"
#include "qt/qtdependency.h"
#include "system/session.h"
#include "ui/simulatedropcommand.h"

#include <maya/MExternalDropCallback.h>

namespace mimpl {
namespace ui {

namespace {
void releasePluginDropCallbacks(const std::string& plugin) {
  // Such an entry is a plain pointer to an object the plug-in registered, so it must not stay
  // listed once the plug-in is gone.
  unsigned int left = MExternalDropCallback::removeCallbacksOf(plugin.c_str());
  if (left > 0)
    Session::get().log.warning("Plug-in \"" + plugin + "\" left " + std::to_string(left) +
                               " drop callback(s) registered; they have been removed.");
}
}  // namespace

void installUiSupport() {
  Session& session = Session::get();
  // The command doubles as the mark of an earlier install; without this test a second call would
  // add both hooks again.
  if (session.commands.find("simulateDrop")) return;
  registerSimulateDropCommand(session.commands);
  session.plugins.releaseHooks.push_back(releasePluginDropCallbacks);
  session.plugins.loadHooks.push_back([](void* handle) {
    if (qt::libraryNeedsQt(handle)) qt::ensureApplication();
  });
}

void processUiEvents() { qt::processEvents(); }
void shutdownUi() { qt::shutdownApplication(); }

}  // namespace ui
}  // namespace mimpl
