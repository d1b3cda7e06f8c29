// A plug-in that registers interface procedures and UI strings: the host runs the creation
// procedure after the load and the deletion procedure before the unload (the batch ones in batch
// mode); the strings are registered during the load.
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>

namespace {
MStatus registerStrings() { return MGlobal::executeCommand("global string $gUi; $gUi += \"strings \";"); }
}  // namespace

MStatus initializePlugin(MObject object) {
  MFnPlugin plugin(object, "Tests", "1.0", "Any");
  MStatus status = plugin.registerUIStrings(registerStrings, "uiPluginStrings");
  if (!status) return status;
  return plugin.registerUI("uiPluginCreate", "uiPluginDelete", "uiPluginCreateBatch", "uiPluginDeleteBatch");
}

MStatus uninitializePlugin(MObject) { return MStatus::kSuccess; }
