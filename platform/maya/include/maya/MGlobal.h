#pragma once
// Application-wide services: running MEL, messages to the user, the active selection, state.
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

OPENMAYA_NAMESPACE_OPEN

class MSelectionList;
class MObject;

typedef void (*MTaskFunc)(void* data);

class MGlobal {
 public:
  enum MMayaState { kInteractive, kBatch, kLibraryApp, kBaseUIMode };
  enum ListAdjustment { kReplaceList, kXORWithList, kAddToList, kRemoveFromList, kAddToHeadOfList };
  enum MIdleTaskPriority { kVeryLowIdlePriority, kLowIdlePriority, kNormalIdlePriority, kHighIdlePriority };

  static MMayaState mayaState(MStatus* status = nullptr);
  static MString mayaVersion();
  static int apiVersion();

  // Runs MEL text. `displayEnabled` echoes the command; `undoEnabled` records it on the undo queue.
  static MStatus executeCommand(const MString& command, bool displayEnabled = false, bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, int& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, double& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MString& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MIntArray& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MDoubleArray& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MStatus executeCommand(const MString& command, MStringArray& result, bool displayEnabled = false,
                                bool undoEnabled = false);
  static MString executeCommandStringResult(const MString& command, bool displayEnabled = false,
                                            bool undoEnabled = false, MStatus* status = nullptr);
  // Queues MEL text to run on the main thread when the application is idle. Safe from any thread.
  static MStatus executeCommandOnIdle(const MString& command, bool displayEnabled = false);
  // Queues func(data) to run on the main thread when the application is idle, in the same queue as
  // executeCommandOnIdle. Safe from any thread. Queued work runs in the order it was queued, whatever
  // its priority.
  static MStatus executeTaskOnIdle(MTaskFunc func, void* data, MIdleTaskPriority priority = kNormalIdlePriority);

  static void displayInfo(const MString& text);
  static void displayWarning(const MString& text);
  static void displayError(const MString& text);

  static MStatus getActiveSelectionList(MSelectionList& list, bool orderedSelectionIfAvailable = false);
  static MStatus setActiveSelectionList(const MSelectionList& list, ListAdjustment adjustment = kReplaceList);
  static MStatus getSelectionListByName(const MString& name, MSelectionList& list);
  static MStatus selectByName(const MString& name, ListAdjustment adjustment = kAddToList);
  static MStatus clearSelectionList();

  // True while the undo queue undoes (redoes) a command.
  static bool isUndoing();
  static bool isRedoing();

  static bool optionVarExists(const MString& name);
  static void removeOptionVar(const MString& name);
  static MString optionVarStringValue(const MString& name, bool* exists = nullptr);
  static int optionVarIntValue(const MString& name, bool* exists = nullptr);
  static bool setOptionVarValue(const MString& name, const MString& value);
  static bool setOptionVarValue(const MString& name, int value);
};

OPENMAYA_NAMESPACE_CLOSE
