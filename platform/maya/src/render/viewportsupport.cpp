/*
 * Connects the viewport to the session: commands and the plug-in release hook go in once, the
 * renderer starts on request, and removed nodes lose their draws between commands.
 */
#include "render/viewportsupport.h"

#include "render/overridecreators.h"
#include "render/viewport.h"
#include "render/viewportcommands.h"
#include "system/session.h"

namespace mimpl {
namespace render {

namespace {
void releasePluginCreators(const std::string& plugin) {
  std::vector<OverrideCreator> left = OverrideCreators::get().registeredBy(plugin);
  // A copy, because remove() below changes the registrations while the loop runs.
  for (auto& c : left) {
    Session::get().log.warning("Plug-in \"" + plugin + "\" left the shading node override \"" + c.classification +
                               "\" registered; it has been removed.");
    OverrideCreators::get().remove(c.classification, c.registrant);
    if (Viewport* v = viewport()) v->draws().dropCreatedBy(c.classification, c.registrant);
  }
}
}  // namespace

void installViewportSupport(bool startRenderer) {
  Session& session = Session::get();
  // The registered command marks the whole set as installed, so a repeated call does not add the
  // hook twice.
  if (!session.commands.find("viewportSnapshot")) {
    registerViewportCommands(session.commands);
    session.plugins.releaseHooks.push_back(releasePluginCreators);
  }
  if (startRenderer) startViewport();
}

void processViewportEvents() {
  if (Viewport* v = viewport()) v->draws().dropRemovedNodes();
}

}  // namespace render
}  // namespace mimpl
