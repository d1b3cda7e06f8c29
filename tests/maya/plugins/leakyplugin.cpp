// A plug-in that forgets to remove its callback when it unloads: the host must report it and never
// call into the unloaded library.
#include <maya/MEventMessage.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>

namespace {
void onQuit(void*) { MGlobal::displayInfo("leaky plug-in saw quitApplication"); }
}  // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject object) {
  MFnPlugin plugin(object, "Tests", "1.0", "Any");
  MEventMessage::addEventCallback("quitApplication", onQuit);
  return MStatus::kSuccess;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject) { return MStatus::kSuccess; }
