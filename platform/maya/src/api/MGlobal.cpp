/*
 * Runs MEL commands for plug-in code and gives access to state held by the one mimpl::Session: its
 * log, idle queue, selection, undo state and option variables. Nothing is stored in MGlobal
 * itself, so what a call changes here is seen by other users of the session. The executeCommand
 * overloads share run() and differ in how they unpack the returned mel::Value. Selection changes
 * go through setActiveSelectionList(), which also tells listeners.
 */
#include "system/session.h"

#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <map>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Logs the command before executing it, so its text precedes whatever the command itself logs. The
// bool tells whether execution succeeded, and the value comes back through result.
bool run(const MString& command, bool displayEnabled, bool undoEnabled, mimpl::mel::Value& result) {
  mimpl::Session& session = mimpl::Session::get();
  if (displayEnabled) session.log.info(command.asChar());
  return session.execute(command.asChar(), &result, undoEnabled);
}
MStatus status(bool ok) { return ok ? MStatus::kSuccess : MStatus::kFailure; }
// The store the optionVar command uses too, saved with the user's preferences.
std::map<std::string, mimpl::mel::Value>& optionVars() { return mimpl::Session::get().optionVars.values(); }
}  // namespace

MGlobal::MMayaState MGlobal::mayaState(MStatus* s) {
  if (s) *s = MStatus::kSuccess;
  return mimpl::Session::get().state;
}
MString MGlobal::mayaVersion() { return "2018"; }
int MGlobal::apiVersion() { return MAYA_API_VERSION; }

MStatus MGlobal::executeCommand(const MString& command, bool displayEnabled, bool undoEnabled) {
  mimpl::mel::Value r;
  return status(run(command, displayEnabled, undoEnabled, r));
}
// An array result is reduced to its first element, so a command that returns {4, 7} gives 4.
// result is written whether or not the command succeeded, so callers must check the status before
// using it.
MStatus MGlobal::executeCommand(const MString& command, int& result, bool displayEnabled, bool undoEnabled) {
  mimpl::mel::Value r;
  bool ok = run(command, displayEnabled, undoEnabled, r);
  result = static_cast<int>(r.isArray() ? r.element(0).asInt() : r.asInt());
  return status(ok);
}
MStatus MGlobal::executeCommand(const MString& command, double& result, bool displayEnabled, bool undoEnabled) {
  mimpl::mel::Value r;
  bool ok = run(command, displayEnabled, undoEnabled, r);
  result = r.isArray() ? r.element(0).asFloat() : r.asFloat();
  return status(ok);
}
// Unlike the int and double overloads, this one doesn't pick out the first array element but asks
// the whole value for its string form.
MStatus MGlobal::executeCommand(const MString& command, MString& result, bool displayEnabled, bool undoEnabled) {
  mimpl::mel::Value r;
  bool ok = run(command, displayEnabled, undoEnabled, r);
  result = r.asString().c_str();
  return status(ok);
}
// Accepts scalar and array results alike. The caller's array is cleared even when the command
// fails, so old entries don't mix with new ones.
MStatus MGlobal::executeCommand(const MString& command, MIntArray& result, bool displayEnabled, bool undoEnabled) {
  mimpl::mel::Value r;
  bool ok = run(command, displayEnabled, undoEnabled, r);
  result.clear();
  // A scalar counts as one element and a result of type None as zero, so a command that returns 5
  // gives {5} and one that returns nothing gives an empty array.
  for (size_t i = 0; i < (r.isArray() ? r.size() : (r.type == mimpl::mel::Type::None ? 0 : 1)); ++i)
    result.append(static_cast<int>(r.element(i).asInt()));
  return status(ok);
}
MStatus MGlobal::executeCommand(const MString& command, MDoubleArray& result, bool displayEnabled, bool undoEnabled) {
  mimpl::mel::Value r;
  bool ok = run(command, displayEnabled, undoEnabled, r);
  result.clear();
  for (size_t i = 0; i < (r.isArray() ? r.size() : (r.type == mimpl::mel::Type::None ? 0 : 1)); ++i)
    result.append(r.element(i).asFloat());
  return status(ok);
}
MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool displayEnabled, bool undoEnabled) {
  mimpl::mel::Value r;
  bool ok = run(command, displayEnabled, undoEnabled, r);
  result.clear();
  for (size_t i = 0; i < (r.isArray() ? r.size() : (r.type == mimpl::mel::Type::None ? 0 : 1)); ++i)
    result.append(MString(r.element(i).asString().c_str()));
  return status(ok);
}
// The text is returned even if the command failed. Failure shows only in s, so a caller that
// passes null can't tell it from a command with that result.
MString MGlobal::executeCommandStringResult(const MString& command, bool displayEnabled, bool undoEnabled,
                                            MStatus* s) {
  MString result;
  MStatus st = executeCommand(command, result, displayEnabled, undoEnabled);
  if (s) *s = st;
  return result;
}
// The text is logged now but the command runs later from the idle queue. kSuccess therefore means
// that it was queued and says nothing about how it will run.
MStatus MGlobal::executeCommandOnIdle(const MString& command, bool displayEnabled) {
  if (displayEnabled) mimpl::Session::get().log.info(command.asChar());
  mimpl::Session::get().idle.push(command.asChar());
  return MStatus::kSuccess;
}

// The priority argument is ignored. data is kept as a bare pointer until the task runs, so the
// caller must keep what it points to alive until then.
MStatus MGlobal::executeTaskOnIdle(MTaskFunc func, void* data, MIdleTaskPriority) {
  if (!func) return MStatus::kInvalidParameter;
  mimpl::Session::get().idle.push([func, data] { func(data); });
  return MStatus::kSuccess;
}

void MGlobal::displayInfo(const MString& text) { mimpl::Session::get().log.info(text.asChar()); }
void MGlobal::displayWarning(const MString& text) { mimpl::Session::get().log.warning(text.asChar()); }
void MGlobal::displayError(const MString& text) { mimpl::Session::get().log.error(text.asChar()); }

// Fills list with the selected items whose nodes are still in the scene. The session's own
// selection is not pruned, so dead entries stay there and are filtered again on the next call.
MStatus MGlobal::getActiveSelectionList(MSelectionList& list, bool) {
  // Deleted nodes drop out of the selection.
  MSelectionList live;
  const MSelectionList& active = mimpl::Session::get().activeSelection;
  for (unsigned int i = 0; i < active.length(); ++i) {
    MObject node;
    active.getDependNode(i, node);
    auto n = std::dynamic_pointer_cast<mimpl::Node>(node.impl());
    // The cast also gives null for an empty MObject, so entries that yield no node are skipped by
    // the same test.
    if (!n || !n->inScene) continue;
    MPlug plug;
    // An entry that names a plug is copied as a plug, because adding its node instead would lose
    // which attribute was selected.
    if (active.getPlug(i, plug))
      live.add(plug);
    else
      live.add(node);
  }
  list = live;
  return MStatus::kSuccess;
}
// Central path for selection changes: selectByName() and clearSelectionList() end here.
// SelectionChanged fires after the update, so listeners see the new selection, and it fires even
// if the contents turn out the same.
MStatus MGlobal::setActiveSelectionList(const MSelectionList& list, ListAdjustment adjustment) {
  MSelectionList& active = mimpl::Session::get().activeSelection;
  switch (adjustment) {
    case kReplaceList: active = list; break;
    case kAddToList: active.merge(list); break;
    case kXORWithList: active.merge(list, MSelectionList::kXORWithList); break;
    case kRemoveFromList: active.merge(list, MSelectionList::kRemoveFromList); break;
    case kAddToHeadOfList: {
      // Starting from a copy of the new items puts them ahead of the old ones: adding {c} to {a,
      // b} gives c, a, b.
      MSelectionList merged = list;
      merged.merge(active);
      active = merged;
      break;
    }
  }
  mimpl::Session::get().callbacks.fireEvent("SelectionChanged");
  return MStatus::kSuccess;
}
// list is emptied before the lookup, so a name that can't be added leaves it without its former
// entries.
MStatus MGlobal::getSelectionListByName(const MString& name, MSelectionList& list) {
  list.clear();
  return list.add(name);
}
MStatus MGlobal::selectByName(const MString& name, ListAdjustment adjustment) {
  MSelectionList list;
  MStatus s = list.add(name);
  // Returning here leaves the selection untouched and fires no event when the name can't be
  // resolved.
  if (!s) return s;
  return setActiveSelectionList(list, adjustment);
}
MStatus MGlobal::clearSelectionList() { return setActiveSelectionList(MSelectionList()); }

bool MGlobal::isUndoing() { return mimpl::Session::get().undo.undoing(); }
bool MGlobal::isRedoing() { return mimpl::Session::get().undo.redoing(); }

bool MGlobal::optionVarExists(const MString& name) { return optionVars().count(name.asChar()) != 0; }
void MGlobal::removeOptionVar(const MString& name) { optionVars().erase(name.asChar()); }
// Uses find() rather than operator[], which would create an entry for a missing name and make
// optionVarExists() true afterwards. A missing name gives an empty string, and exists tells that
// apart from a stored empty one.
MString MGlobal::optionVarStringValue(const MString& name, bool* exists) {
  auto it = optionVars().find(name.asChar());
  if (exists) *exists = it != optionVars().end();
  return it != optionVars().end() ? MString(it->second.asString().c_str()) : MString();
}
int MGlobal::optionVarIntValue(const MString& name, bool* exists) {
  auto it = optionVars().find(name.asChar());
  if (exists) *exists = it != optionVars().end();
  return it != optionVars().end() ? static_cast<int>(it->second.asInt()) : 0;
}
// Creates the entry or replaces it along with its type, so storing a string over an int leaves a
// string value.
bool MGlobal::setOptionVarValue(const MString& name, const MString& value) {
  optionVars()[name.asChar()] = mimpl::mel::Value::ofString(value.asChar());
  return true;
}
bool MGlobal::setOptionVarValue(const MString& name, int value) {
  optionVars()[name.asChar()] = mimpl::mel::Value::ofInt(value);
  return true;
}

OPENMAYA_NAMESPACE_CLOSE
