// currentTime, setKeyframe.
#include "anim/animcurve.h"
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "dg/connections.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MFnAnimCurve.h>
#include <maya/MSyntax.h>

namespace mimpl {

namespace {

// Reads or moves the session's current time, and keys numeric plugs at that time or at a given
// one. Both commands work in the UI time unit and fall back on the session's time when none is
// given. Keying records the full key list of a curve before and after each change, and new curves
// go through a DG modifier. Undo and redo replay those records, then set the current time again.
class CurrentTimeCommand : public MPxCommand {
 public:
  static void* creator() { return new CurrentTimeCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-u", "-update", MSyntax::kBoolean);
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MStringArray objects;
    db.getObjects(objects);
    // A call without a time behaves like a query, so it reports the time and changes nothing.
    if (db.isQuery() || objects.length() == 0) {
      setResult(session.currentTime.as(MTime::uiUnit()));
      return MStatus::kSuccess;
    }
    // The syntax delivers the time as a string object, so it has to be checked as a number before
    // asDouble can use it.
    if (!objects[0].isDouble()) {
      session.log.error(std::string("currentTime: invalid time '") + objects[0].asChar() + "'.");
      return MStatus::kFailure;
    }
    setCurrentTime(MTime(objects[0].asDouble(), MTime::uiUnit()));
    setResult(session.currentTime.as(MTime::uiUnit()));
    return MStatus::kSuccess;
  }
};

// Keys plugs at a time: creates a curve for a plug that has none, or adds a key to its curve.
class SetKeyframeCommand : public MPxCommand {
 public:
  static void* creator() { return new SetKeyframeCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-t", "-time", MSyntax::kDouble);
    s.addFlag("-v", "-value", MSyntax::kDouble);
    s.addFlag("-at", "-attribute", MSyntax::kString);
    s.addFlag("-itt", "-inTangentType", MSyntax::kString);
    s.addFlag("-ott", "-outTangentType", MSyntax::kString);
    s.setObjectType(MSyntax::kStringObjects, 1);
    return s;
  }
  bool isUndoable() const override { return true; }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MStringArray objects;
    db.getObjects(objects);
    // The current time is the preset that remains when -time is not given.
    double time = session.currentTime.as(MTime::uiUnit());
    db.getFlagArgument("-t", 0, time);
    MString attribute;
    db.getFlagArgument("-at", 0, attribute);
    int count = 0;
    for (unsigned int i = 0; i < objects.length(); ++i) {
      std::string name = objects[i].asChar();
      // -attribute completes only names without a dot: with -at tx, "ball" becomes "ball.tx" while
      // "ball.ty" stays as it is.
      if (attribute.length() && name.find('.') == std::string::npos) name += std::string(".") + attribute.asChar();
      PlugRef plug;
      if (!findPlug(name, plug)) return MStatus::kFailure;
      if (!plug.attribute()->isNumericLeaf()) {
        session.log.error("setKeyframe: '" + name + "' is not a numeric attribute that can be keyed.");
        return MStatus::kFailure;
      }
      // Without -value the plug is keyed at the value it has now.
      double value = readValue(plug.addr()).number;
      db.getFlagArgument("-v", 0, value);
      if (!key(plug, time, value, tangent(db, "-itt"), tangent(db, "-ott"))) return MStatus::kFailure;
      ++count;
    }
    setResult(count);
    return MStatus::kSuccess;
  }
  MStatus undoIt() override {
    // Changes are undone last to first because one plug can be keyed twice in a call. The second
    // record's before list then contains the first key, and only the first record leads back to
    // the original state.
    for (auto it = mChanges.rbegin(); it != mChanges.rend(); ++it) {
      if (it->created) {
        mModifier.undoIt();
      } else {
        writeKeys(it->curve.get(), it->before);
      }
    }
    setCurrentTime(Session::get().currentTime);
    return MStatus::kSuccess;
  }
  MStatus redoIt() override {
    // The modifier runs first so that created curves are back and connected before their keys are
    // written.
    mModifier.doIt();
    for (auto& c : mChanges) writeKeys(c.curve.get(), c.after);
    setCurrentTime(Session::get().currentTime);
    return MStatus::kSuccess;
  }

 private:
  // One record for each plug keyed. The created flag picks the way back: a new curve is undone
  // through the modifier, an existing one by writing its before list.
  struct Change {
    NodePtr curve;
    bool created;
    std::vector<Key> before, after;
  };
  // Returns the position of the name in the list, which follows the order of MFnAnimCurve's
  // tangent types, so "linear" gives 2. The order must stay aligned with that enum. A missing flag
  // or an unknown name gives auto.
  static int tangent(const MArgDatabase& db, const char* flag) {
    MString name;
    if (!db.getFlagArgument(flag, 0, name)) return MFnAnimCurve::kTangentAuto;
    const char* names[] = {"global", "fixed", "linear", "flat", "spline", "step", "slow", "fast", "clamped", "plateau", "stepnext", "auto"};
    for (int i = 0; i < 12; ++i)
      if (name == names[i]) return i;
    return MFnAnimCurve::kTangentAuto;
  }
  bool key(const PlugRef& plug, double time, double value, int inType, int outType) {
    Node* curve = drivingCurve(plug.addr());
    Change change{nullptr, false, {}, {}};
    if (!curve) {
      MObject created = mModifier.createNode(MString(curveTypeFor(plug.addr())));
      auto node = std::dynamic_pointer_cast<Node>(created.impl());
      mModifier.renameNode(created, MString((plug.node->name + "_" + plug.attribute()->longName).c_str()));
      mModifier.connect(toMPlug(PlugAddr{node.get(), pathOf(curveOutput(node.get()))}), toMPlug(plug));
      // The node, its name and its connection are only queued until this call, so it must succeed
      // before keys can go on the curve.
      if (!mModifier.doIt()) return false;
      curve = node.get();
      change.created = true;
    }
    change.curve = curve->self();
    change.before = readKeys(curve);
    std::vector<Key> keys = change.before;
    bool replaced = false;
    for (auto& k : keys) {
      // A key at exactly this time takes the new value and keeps its tangent types. Otherwise a
      // new key is added with the requested tangents.
      if (k.time == time) {
        k.value = value;
        replaced = true;
      }
    }
    if (!replaced) {
      Key k;
      k.time = time;
      k.value = value;
      k.inType = inType;
      k.outType = outType;
      keys.push_back(k);
    }
    writeKeys(curve, keys);
    // The keys are read back from the curve, so redo writes what the curve held after this edit.
    change.after = readKeys(curve);
    mChanges.push_back(change);
    readValue(plug.addr());
    return true;
  }
  MDGModifier mModifier;
  std::vector<Change> mChanges;
};

}  // namespace

void registerTimeCommands(CommandRegistry& registry) {
  registry.add({"currentTime", CurrentTimeCommand::creator, CurrentTimeCommand::syntax, ""});
  registry.add({"setKeyframe", SetKeyframeCommand::creator, SetKeyframeCommand::syntax, ""});
}

}  // namespace mimpl
