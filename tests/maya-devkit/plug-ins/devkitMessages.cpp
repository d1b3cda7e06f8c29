// Node and scene messages in the devkit's usual style: callbacks registered on a node by a command,
// their ids kept in an MCallbackIdArray and removed at unload.
#include <maya/MCallbackIdArray.h>
#include <maya/MDGModifier.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>
#include <maya/MSceneMessage.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

// Collects node and scene events as text. watchNode attaches four callbacks to one node and
// initializePlugin attaches one to the scene; they append lines to messageLog, which watchLog
// returns and empties. The ids gathered in callbackIds are what uninitializePlugin needs to detach
// the callbacks, so a new registration must append its id there too.
static MCallbackIdArray callbackIds;
static MStringArray messageLog;

static void attributeChanged(MNodeMessage::AttributeMessage msg, MPlug& plug, MPlug& otherPlug, void*) {
  // msg is a set of bits, so each kind is tested with & and not with ==. The sixth partialName
  // argument asks for long names: translateX, not tx.
  if (msg & MNodeMessage::kAttributeSet) messageLog.append("set " + plug.partialName(false, false, false, false, false, true));
  if (msg & MNodeMessage::kConnectionMade) messageLog.append("connected " + plug.name() + " " + otherPlug.name());
}

static void nameChanged(MObject& node, const MString& previousName, void*) {
  messageLog.append("renamed " + previousName + " " + MFnDependencyNode(node).name());
}

// Deleting a watched node deletes its companion "<name>Companion" with it, in the same undoable step.
static void aboutToDelete(MObject& node, MDGModifier& modifier, void*) {
  MString name = MFnDependencyNode(node).name();
  messageLog.append("deleting " + name);
  MSelectionList list;
  MObject companion;
  // For a node named ball this looks up ballCompanion; when there is none, the add fails and
  // nothing more happens. The delete is only queued, since Maya runs the modifier it passed in.
  if (list.add(name + "Companion") == MS::kSuccess && list.getDependNode(0, companion) == MS::kSuccess)
    modifier.deleteNode(companion);
}

static void plugDirty(MObject&, MPlug& plug, void*) {
  messageLog.append("dirty " + plug.partialName(false, false, false, false, false, true));
}

static void sceneCleared(void* clientData) { messageLog.append(*static_cast<MString*>(clientData)); }
// Registered by address as client data, so it has to live as long as the callback does; a static
// object meets that.
static MString afterNewText("new scene");

// watchNode name: registers the node callbacks on one node.
class watchNode : public MPxCommand {
 public:
  MStatus doIt(const MArgList& args) override {
    MSelectionList list;
    MObject node;
    MStatus status = list.add(args.asString(0));
    if (MS::kSuccess == status) status = list.getDependNode(0, node);
    if (MS::kSuccess != status) {
      displayError("watchNode: no such node");
      return status;
    }
    // Watching one node twice adds a second set of callbacks, so its events are then logged twice.
    callbackIds.append(MNodeMessage::addAttributeChangedCallback(node, attributeChanged, nullptr, &status));
    CHECK_MSTATUS_AND_RETURN_IT(status);
    callbackIds.append(MNodeMessage::addNameChangedCallback(node, nameChanged));
    callbackIds.append(MNodeMessage::addNodeAboutToDeleteCallback(node, aboutToDelete));
    callbackIds.append(MNodeMessage::addNodeDirtyPlugCallback(node, plugDirty));
    return MS::kSuccess;
  }
  static void* creator() { return new watchNode; }
};

// watchLog: what the callbacks saw since the last call.
class watchLog : public MPxCommand {
 public:
  MStatus doIt(const MArgList&) override {
    setResult(messageLog);
    messageLog.clear();
    return MS::kSuccess;
  }
  static void* creator() { return new watchLog; }
};

MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Devkit Tests", "1.0", "Any");
  MStatus status;
  callbackIds.append(MSceneMessage::addCallback(MSceneMessage::kAfterNew, sceneCleared, &afterNewText, &status));
  if (!status) return status;
  plugin.registerCommand("watchNode", watchNode::creator);
  return plugin.registerCommand("watchLog", watchLog::creator);
}

MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  // The callbacks point at functions in this library, so they are removed before it is unloaded;
  // clear then drops the dead ids.
  MMessage::removeCallbacks(callbackIds);
  callbackIds.clear();
  plugin.deregisterCommand("watchNode");
  return plugin.deregisterCommand("watchLog");
}
