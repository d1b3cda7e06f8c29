// Commands in the devkit's usual style: flags read with MArgDatabase, an undoable command built on
// MDGModifier, array plugs walked by physical index.
#include <maya/MIOStream.h>

#include <maya/MAngle.h>
#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MDistance.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>
#include <maya/MTime.h>

// Defines four MEL commands. makePlacements queues its work in an MDGModifier in doIt and carries
// it out in redoIt, so the first run and a redo take the same path and undoIt reverses the same
// modifier. Its undo and redo steps also write to undoLog, which placementUndoLog hands out and
// empties. showArguments and sumElements share no state with them: one formats its parsed
// arguments as text, the other adds up an array plug. initializePlugin must pass each newSyntax
// with its creator, or syntax() has no flags to parse with.
#define kNameFlag "-n"
#define kNameFlagLong "-name"
#define kCountFlag "-c"
#define kCountFlagLong "-count"
#define kScaleFlag "-s"
#define kScaleFlagLong "-scale"
#define kMirrorFlag "-m"
#define kMirrorFlagLong "-mirror"

// Shared by all makePlacements instances. A run, an undo and a redo leave "undoing" and "redoing"
// here; the first run adds nothing, because isRedoing is false then.
static MStringArray undoLog;

// makePlacements [-name base] [-count n] [-scale s] [-mirror on|off]: creates n place2dTexture
// nodes with repeatU = s (negated when mirrored); undoable.
class makePlacements : public MPxCommand {
 public:
  makePlacements() {}
  ~makePlacements() override {}
  MStatus doIt(const MArgList& args) override;
  MStatus redoIt() override;
  MStatus undoIt() override;
  bool isUndoable() const override { return true; }
  static void* creator() { return new makePlacements; }
  static MSyntax newSyntax();

 private:
  // Maya keeps the instance of an undoable command in its undo queue, so undoIt and redoIt find
  // here what doIt queued.
  MDGModifier fModifier;
  MStringArray fNames;
};

MSyntax makePlacements::newSyntax() {
  MSyntax syntax;
  syntax.addFlag(kNameFlag, kNameFlagLong, MSyntax::kString);
  syntax.addFlag(kCountFlag, kCountFlagLong, MSyntax::kUnsigned);
  syntax.addFlag(kScaleFlag, kScaleFlagLong, MSyntax::kDouble);
  syntax.addFlag(kMirrorFlag, kMirrorFlagLong, MSyntax::kBoolean);
  return syntax;
}

MStatus makePlacements::doIt(const MArgList& args) {
  MStatus status;
  MArgDatabase argData(syntax(), args, &status);
  if (status != MS::kSuccess) return status;
  // These defaults stand when a flag is absent: a call without flags asks for one node named
  // placement1 with repeatU 1.
  MString base = "placement";
  unsigned int count = 1;
  double scale = 1.0;
  bool mirror = false;
  if (argData.isFlagSet(kNameFlag)) argData.getFlagArgument(kNameFlag, 0, base);
  if (argData.isFlagSet(kCountFlag)) argData.getFlagArgument(kCountFlag, 0, count);
  if (argData.isFlagSet(kScaleFlag)) argData.getFlagArgument(kScaleFlag, 0, scale);
  if (argData.isFlagSet(kMirrorFlag)) mirror = argData.flagArgumentBool(kMirrorFlag, 0);
  // Checked before anything is queued, so a refused call leaves the scene alone. A count of 0
  // passes and queues nothing.
  if (count > 16) {
    displayError("makePlacements: at most 16 nodes");
    return MS::kFailure;
  }
  for (unsigned int i = 0; i < count; ++i) {
    // The creation is only queued, yet the returned object can already be used to queue the rename
    // and the plug value. Nothing joins the scene until redoIt runs the modifier.
    MObject node = fModifier.createNode("place2dTexture", &status);
    CHECK_MSTATUS_AND_RETURN_IT(status);
    MString name = base;
    // Numbers start at 1: base "brick" with count 3 asks for brick1, brick2 and brick3.
    name += i + 1;
    fModifier.renameNode(node, name);
    fModifier.newPlugValueDouble(MFnDependencyNode(node).findPlug("repeatU", true), mirror ? -scale : scale);
  }
  return redoIt();
}

MStatus makePlacements::redoIt() {
  if (MGlobal::isRedoing()) undoLog.append("redoing");
  MStatus status = fModifier.doIt();
  if (MS::kSuccess != status) return status;
  // A redo reuses the instance that already returned a result, so the old one is dropped before
  // setResult.
  clearResult();
  MSelectionList list;
  MGlobal::getSelectionListByName("placement*", list);
  MStringArray names;
  list.getSelectionStrings(names);
  setResult(names);
  return MS::kSuccess;
}

MStatus makePlacements::undoIt() {
  if (MGlobal::isUndoing()) undoLog.append("undoing");
  return fModifier.undoIt();
}

// placementUndoLog: what undo and redo of makePlacements saw since the last call.
class placementUndoLog : public MPxCommand {
 public:
  MStatus doIt(const MArgList&) override {
    setResult(undoLog);
    undoLog.clear();
    return MS::kSuccess;
  }
  static void* creator() { return new placementUndoLog; }
};

// showArguments: every argument kind read back through the typed getters.
class showArguments : public MPxCommand {
 public:
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MString text;
    int offset = db.commandArgumentInt(0);
    text += offset;
    if (db.isFlagSet("-d")) {
      MDistance distance;
      db.getFlagArgument("-d", 0, distance);
      // Asking for a fixed unit keeps the text independent of the unit the value arrived in: 1
      // inch is reported as 2.54.
      text += MString(" distance_cm=") + distance.asCentimeters();
    }
    if (db.isFlagSet("-a")) {
      MAngle angle = db.flagArgumentMAngle("-a", 0);
      text += MString(" angle_deg=") + angle.asDegrees();
    }
    if (db.isFlagSet("-t")) {
      MTime time;
      db.getFlagArgument("-t", 0, time);
      text += MString(" time_s=") + time.as(MTime::kSeconds);
    }
    if (db.isFlagSet("-o")) {
      MSelectionList list;
      // A name that gives no node just leaves the object part out; the command still succeeds,
      // because this status is not returned.
      status = db.getFlagArgument("-o", 0, list);
      MObject node;
      if (MS::kSuccess == status && list.getDependNode(0, node) == MS::kSuccess)
        text += MString(" object=") + MFnDependencyNode(node).typeName();
    }
    setResult(text);
    return MS::kSuccess;
  }
  static void* creator() { return new showArguments; }
  static MSyntax newSyntax() {
    MSyntax syntax;
    syntax.addArg(MSyntax::kUnsigned);
    syntax.addFlag("-d", "-distance", MSyntax::kDistance);
    syntax.addFlag("-a", "-angle", MSyntax::kAngle);
    syntax.addFlag("-t", "-time", MSyntax::kTime);
    syntax.addFlag("-o", "-object", MSyntax::kSelectionItem);
    return syntax;
  }
};

// sumElements node.attr: the elements of an array plug added up, walked by physical index.
class sumElements : public MPxCommand {
 public:
  MStatus doIt(const MArgList& args) override {
    MSelectionList list;
    // Anything but exactly one argument skips the lookup, and a bad status then skips getPlug, so
    // all these failures end in the one error below.
    MStatus status = args.length() == 1 ? list.add(args.asString(0)) : MStatus(MS::kInvalidParameter);
    MPlug plug;
    if (status) status = list.getPlug(0, plug);
    if (MS::kSuccess != status || !plug.isArray()) {
      displayError("sumElements: give an array plug");
      return MS::kFailure;
    }
    double sum = 0;
    // Physical indices have no gaps even when logical ones do: elements at logical 0, 5 and 9 are
    // read as i = 0, 1 and 2. An empty array gives 0.
    for (unsigned int i = 0; i < plug.numElements(); ++i) sum += plug[i].asDouble();
    setResult(sum);
    return MS::kSuccess;
  }
  static void* creator() { return new sumElements; }
};

MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Devkit Tests", "1.0", "Any");
  MStatus status = plugin.registerCommand("makePlacements", makePlacements::creator, makePlacements::newSyntax);
  if (!status) {
    status.perror("registerCommand");
    return status;
  }
  plugin.registerCommand("showArguments", showArguments::creator, showArguments::newSyntax);
  plugin.registerCommand("sumElements", sumElements::creator);
  plugin.registerCommand("placementUndoLog", placementUndoLog::creator);
  return status;
}

MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  plugin.deregisterCommand("makePlacements");
  plugin.deregisterCommand("showArguments");
  plugin.deregisterCommand("placementUndoLog");
  return plugin.deregisterCommand("sumElements");
}
