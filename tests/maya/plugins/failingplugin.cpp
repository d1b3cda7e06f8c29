// A plug-in whose initialisation fails after registering a command and a node type: the load
// fails, and the library stays loaded with both registered. Its entry points carry no export
// attribute, as most plug-ins write them; the devkit header gives them C linkage and visibility.
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>

namespace {
class NoopCommand : public MPxCommand {
 public:
  static void* creator() { return new NoopCommand; }
  MStatus doIt(const MArgList&) override {
    setResult(7);
    return MStatus::kSuccess;
  }
};

class FailingNode : public MPxNode {
 public:
  static void* creator() { return new FailingNode; }
  static MStatus initialize() { return MStatus::kSuccess; }
};
}  // namespace

MStatus initializePlugin(MObject object) {
  MFnPlugin plugin(object, "Tests", "1.0", "Any");
  plugin.registerCommand("failingNoop", NoopCommand::creator);
  plugin.registerNode("failingNode", MTypeId(0x7f0101), FailingNode::creator, FailingNode::initialize);
  return MStatus::kFailure;
}

MStatus uninitializePlugin(MObject object) {
  MFnPlugin plugin(object);
  plugin.deregisterCommand("failingNoop");
  plugin.deregisterNode(MTypeId(0x7f0101));
  return MStatus::kSuccess;
}
