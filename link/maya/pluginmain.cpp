// Entry points of the live-link plug-in: the component that runs the link, and the three commands.
#include "maya/commands.h"
#include "maya/component.h"

#include <maya/MFnPlugin.h>
#include <maya/MObject.h>

namespace {
// Owned by the two entry points below, and null while the plug-in is not initialised.
Qor::Maya::Link::Component* gComponent = nullptr;

// Shared by registration and deregistration, which must use the same name for a command.
const char* const kOpenLauncher = "morvaneLinkOpenLauncher";
const char* const kGetPortalCliVersion = "morvaneLinkGetPortalCliVersion";
const char* const kGetLinkVersion = "morvaneLinkGetLinkVersion";
}  // namespace

MStatus initializePlugin(MObject object) {
  using namespace Qor::Maya::Link::Details;
  MFnPlugin plugin(object, "Kalvo", "2.1.0", "Any");
  // A component left from an earlier load must go first: while its link is running, a new one
  // could neither register its applications nor initialise the link. On a first load the pointer
  // is null and the delete does nothing.
  delete gComponent;
  gComponent = new Qor::Maya::Link::Component;
  gComponent->start();
  plugin.registerCommand(kOpenLauncher, CmdOpenLauncher::creator, CmdOpenLauncher::newSyntax);
  plugin.registerCommand(kGetPortalCliVersion, CmdGetPortalCliVersion::creator, CmdGetPortalCliVersion::newSyntax);
  plugin.registerCommand(kGetLinkVersion, CmdGetMorvaneLinkVersion::creator, CmdGetMorvaneLinkVersion::newSyntax);
  return MStatus::kSuccess;
}

MStatus uninitializePlugin(MObject object) {
  MFnPlugin plugin(object);
  // Stops the link while the plug-in's code is still loaded, since the library's thread calls
  // handlers in it.
  delete gComponent;
  gComponent = nullptr;
  plugin.deregisterCommand(kOpenLauncher);
  plugin.deregisterCommand(kGetPortalCliVersion);
  plugin.deregisterCommand(kGetLinkVersion);
  return MStatus::kSuccess;
}
