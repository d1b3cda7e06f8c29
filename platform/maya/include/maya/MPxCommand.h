/*
 * Sets the contract between the host and a plug-in command: a subclass must implement doIt, and
 * overrides undoIt, redoIt and isUndoable to take part in undo. Because doIt returns an MStatus,
 * the command's value goes out through the static result functions instead. The syntax comes from
 * a function pointer installed with setSyntaxFunction, so that call has to come before syntax()
 * can give the registered one.
 */
#pragma once
// Base class of MEL commands defined by plug-ins.
#include <maya/MArgList.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

OPENMAYA_NAMESPACE_OPEN

class MPxCommand {
 public:
  enum MResultType { kLong, kDouble, kString, kNoArg };

  MPxCommand();
  virtual ~MPxCommand();

  virtual MStatus doIt(const MArgList& arguments) = 0;
  virtual MStatus undoIt();
  // Receives no arguments, so doIt must save in members whatever redoIt and undoIt will need.
  virtual MStatus redoIt();
  virtual bool isUndoable() const;
  virtual bool hasSyntax() const;

  static void displayInfo(const MString& text);
  static void displayWarning(const MString& text, bool showLineNumber = false);
  static void displayError(const MString& text, bool showLineNumber = false);

  static void clearResult();
  static void setResult(unsigned int value);
  static void setResult(int value);
  static void setResult(double value);
  static void setResult(bool value);
  // Keeps a string literal from becoming a bool result, since that built-in conversion would win
  // over the one to MString.
  static void setResult(const char* value);
  static void setResult(const MString& value);
  static void setResult(const MIntArray& values);
  static void setResult(const MDoubleArray& values);
  static void setResult(const MStringArray& values);
  static void appendToResult(int value);
  static void appendToResult(double value);
  static void appendToResult(bool value);
  static void appendToResult(const char* value);
  static void appendToResult(const MString& value);
  static void appendToResult(const MStringArray& values);

  static MResultType currentResultType();
  static bool isCurrentResultArray();
  static int currentIntResult(MStatus* status = nullptr);
  static double currentDoubleResult(MStatus* status = nullptr);
  static MString currentStringResult(MStatus* status = nullptr);

  MString commandString() const;
  MStatus setCommandString(const MString& text);
  bool isHistoryOn() const;
  MStatus setHistoryOn(bool state);
  MStatus setUndoable(bool state);
  // The syntax the command was registered with; an empty syntax when it has none.
  MSyntax syntax() const;

  // Internal: the host hands each command it creates the syntax function it was registered with.
  void setSyntaxFunction(MSyntax (*createSyntax)());

 private:
  MString mCommandString;
  bool mHistoryOn;
  MSyntax (*mCreateSyntax)();
};

OPENMAYA_NAMESPACE_CLOSE
