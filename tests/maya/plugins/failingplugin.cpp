// A plug-in whose initialisation fails after registering a command: the load must fail and leave
// nothing registered.
#include <maya/MFnPlugin.h>
#include <maya/MPxCommand.h>

namespace {
class NoopCommand : public MPxCommand {
 public:
  static void* creator() { return new NoopCommand; }
  MStatus doIt(const MArgList&) override { return MStatus::kSuccess; }
};
}  // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject object) {
  MFnPlugin plugin(object, "Tests", "1.0", "Any");
  plugin.registerCommand("failingNoop", NoopCommand::creator);
  return MStatus::kFailure;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject) { return MStatus::kSuccess; }
