// Entry points of the main plug-in: registration of the node types, command groups, settings and engine,
// log, event and scene callbacks and menu procedures, and their removal in the same order.
#include "core/folders.h"
#include "core/rendercallbacks.h"
#include "core/scenereload.h"
#include "core/settings.h"
#include "core/startuplog.h"
#include "nodes/graphnode.h"
#include "nodes/outputnode.h"
#include "shading/outputshading.h"
#include "ui/externaldropcallback.h"
#include "ui/filetranslator.h"

#include "commands/commandgroups.h"

#include <maya/MCallbackIdArray.h>
#include <maya/MEventMessage.h>
#include <maya/MExternalDropCallback.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MMessage.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

#include <string>

namespace {

using namespace Qor::Maya;

const char* const Vendor = "Kalvo";
const char* const RequiredApiVersion = "Any";

// Registration and removal of the translator must use the same name.
const char* const TranslatorName = "Morvane";

// Lives as long as the library; registered while the plug-in is loaded with a working engine.
UI::ExternalDropCallback gDropCallback;

// Kept from load to unload, because Maya removes a callback by its id.
MCallbackId gQuitCallback = 0;
MCallbackId gWorkspaceCallback = 0;

// Quitting saves and releases the settings just as unloading does.
void onQuitApplication(void*) { Core::Settings::instance().saveAndRelease(); }

void onWorkspaceChanged(void*) {
  const MString root = Core::getWorkspaceRoot();
  // An empty root means the query failed, and without the test the folder would be made at the
  // file system's root. The root already ends in a slash, so "/proj/" gives "/proj//morvane",
  // which POSIX reads as "/proj/morvane".
  if (root.length() > 0) Core::createFolder(std::string(root.asChar()) + "/morvane");
}

// Each group is registered only when the one before it succeeded.
void registerCommandGroups(MFnPlugin& plugin) {
  (void)(Commands::registerUtilityCommands(plugin) && Commands::registerSettingsCommands(plugin) &&
         Commands::registerGraphNodeCommands(plugin) && Commands::registerPresetCommands(plugin) &&
         Commands::registerQueryCommands(plugin) && Commands::registerOutputCommands(plugin) &&
         Commands::registerUiCommands(plugin));
}

// Runs in the order of registration and stops at the first group that returns false. If
// registration ended early, the groups that did register are therefore reached first.
void deregisterCommandGroups(MFnPlugin& plugin) {
  (void)(Commands::deregisterUtilityCommands(plugin) && Commands::deregisterSettingsCommands(plugin) &&
         Commands::deregisterGraphNodeCommands(plugin) && Commands::deregisterPresetCommands(plugin) &&
         Commands::deregisterQueryCommands(plugin) && Commands::deregisterOutputCommands(plugin) &&
         Commands::deregisterUiCommands(plugin));
}

}  // namespace

// The returned status depends on Settings::initialize alone; the nodes, commands and translator
// are registered before it is known.
PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
  MStatus status = MStatus::kFailure;
  MFnPlugin plugin(obj, Vendor, Core::Settings::pluginVersion, RequiredApiVersion);

  // Named variables, because registerNode takes the address of the classification string.
  const MString graphClassification = Nodes::GraphNode::classification;
  const MString outputClassification = Nodes::OutputNode::classification;
  plugin.registerNode(Nodes::GraphNode::typeName, Nodes::GraphNode::id, &Nodes::GraphNode::creator,
                      &Nodes::GraphNode::initialize, MPxNode::kDependNode, &graphClassification);
  plugin.registerNode(Nodes::OutputNode::typeName, Nodes::OutputNode::id, &Nodes::OutputNode::creator,
                      &Nodes::OutputNode::initialize, MPxNode::kDependNode, &outputClassification);

  registerCommandGroups(plugin);

  // The null arguments mean no icon, options script or default options; true tells Maya that the
  // translator needs full MEL.
  plugin.registerFileTranslator(TranslatorName, nullptr, &UI::FileTranslator::creator, nullptr, nullptr, true,
                                MFnPlugin::kDefaultDataLocation);

  const std::string pluginFolder = plugin.loadPath().asChar();
  const std::string applicationFolder = Core::getApplicationFolder();
  // Output shading and the drop callback are installed only once the settings have initialized.
  if (Core::Settings::instance().initialize(pluginFolder, applicationFolder)) {
    Shading::registerOutputShading();
    MExternalDropCallback::addCallback(&gDropCallback);
    status = MStatus::kSuccess;
  }

  // Written on failure too, with the outcome as its second argument.
  Core::writeStartupLog(applicationFolder.c_str(), status == MStatus::kSuccess);

  gQuitCallback = MEventMessage::addEventCallback("quitApplication", &onQuitApplication);
  gWorkspaceCallback = MEventMessage::addEventCallback("workspaceChanged", &onWorkspaceChanged);
  // The event reports only later changes, so the workspace already open is handled by a direct
  // call.
  onWorkspaceChanged(nullptr);

  Core::installSceneReload();

  // Names of the MEL procedures that Maya runs to build the menu at load and to remove it at
  // unload.
  plugin.registerUI("MorvanePluginCreateMenuGui", "MorvanePluginDestroyMenuGui", "", "");
  return status;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj, Vendor, Core::Settings::pluginVersion, RequiredApiVersion);
  plugin.deregisterNode(Nodes::GraphNode::id);
  plugin.deregisterNode(Nodes::OutputNode::id);

  deregisterCommandGroups(plugin);

  Shading::deregisterOutputShading();
  // Takes the same address that was added at load, as Maya identifies the drop callback by its
  // object.
  MExternalDropCallback::removeCallback(&gDropCallback);
  plugin.deregisterFileTranslator(TranslatorName);

  const std::string applicationFolder = Core::getApplicationFolder();

  MCallbackIdArray eventCallbacks;
  eventCallbacks.append(gQuitCallback);
  eventCallbacks.append(gWorkspaceCallback);
  // Removed before the library can be unmapped, since Maya would otherwise call function addresses
  // that no longer exist.
  MMessage::removeCallbacks(eventCallbacks);
  gQuitCallback = gWorkspaceCallback = 0;
  Core::Settings::instance().saveAndRelease();
  // Must follow saveAndRelease: a run that finishes before the renderer is gone could still queue
  // a task after this check.
  Core::Details::keepLoadedWhileTasksQueued();

  Core::removeSceneReload();

  Core::writeShutdownLog(applicationFolder.c_str());
  return MStatus::kSuccess;
}
