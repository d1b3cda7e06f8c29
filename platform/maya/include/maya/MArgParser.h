/*
 * Holds the result of matching one argument list against a syntax, so that a command can ask for
 * flags and arguments instead of walking the list. The constructor that takes both does the
 * parsing and reports through its status pointer, which should be checked before the const queries
 * are used. The parsed state is protected, so it is open to MArgDatabase, which derives from this
 * class and adds retrieval of selection lists.
 */
#pragma once
// Parses a command's argument list against its syntax.
#include <maya/MAngle.h>
#include <maya/MArgList.h>
#include <maya/MDistance.h>
#include <maya/MSyntax.h>
#include <maya/MTime.h>

OPENMAYA_NAMESPACE_OPEN

class MArgParser {
 public:
  MArgParser();
  // Fails, with a message naming the fault, when the arguments do not fit the syntax.
  MArgParser(const MSyntax& syntax, const MArgList& arguments, MStatus* status = nullptr);
  // Virtual because MArgDatabase derives from this class and may be deleted through a base
  // pointer.
  virtual ~MArgParser();

  bool isFlagSet(const char* flag, MStatus* status = nullptr) const;
  bool isEdit(MStatus* status = nullptr) const;
  bool isQuery(MStatus* status = nullptr) const;
  unsigned int numberOfFlagsUsed() const;
  // Takes a flag, unlike numberOfFlagsUsed, because one flag can occur several times in an
  // invocation.
  unsigned int numberOfFlagUses(const char* flag) const;

  // The type of `result` selects the overload, so int and unsigned int variables reach different
  // functions. MArgDatabase adds its own overload and needs a using-declaration to keep these
  // visible.
  MStatus getFlagArgument(const char* flag, unsigned int index, bool& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, int& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, double& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, MString& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, MDistance& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, MAngle& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, MTime& result) const;
  MStatus getFlagArgumentPosition(const char* flag, unsigned int index, unsigned int& position) const;
  // `useIndex` counts occurrences of the flag from 0: for "-n a -n b", use 1 holds b.
  MStatus getFlagArgumentList(const char* flag, unsigned int useIndex, MArgList& arguments) const;
  // The value-returning forms report failure only through `status`. Without it, a failure cannot
  // be told from a real false, 0 or empty string.
  bool flagArgumentBool(const char* flag, unsigned int index, MStatus* status = nullptr) const;
  int flagArgumentInt(const char* flag, unsigned int index, MStatus* status = nullptr) const;
  double flagArgumentDouble(const char* flag, unsigned int index, MStatus* status = nullptr) const;
  MString flagArgumentString(const char* flag, unsigned int index, MStatus* status = nullptr) const;
  MDistance flagArgumentMDistance(const char* flag, unsigned int index, MStatus* status = nullptr) const;
  MAngle flagArgumentMAngle(const char* flag, unsigned int index, MStatus* status = nullptr) const;
  MTime flagArgumentMTime(const char* flag, unsigned int index, MStatus* status = nullptr) const;

  // These take no flag name: they address the arguments that belong to the command itself, by
  // position.
  MStatus getCommandArgument(unsigned int index, bool& result) const;
  MStatus getCommandArgument(unsigned int index, int& result) const;
  MStatus getCommandArgument(unsigned int index, unsigned int& result) const;
  MStatus getCommandArgument(unsigned int index, double& result) const;
  MStatus getCommandArgument(unsigned int index, MString& result) const;
  MStatus getCommandArgument(unsigned int index, MDistance& result) const;
  MStatus getCommandArgument(unsigned int index, MAngle& result) const;
  MStatus getCommandArgument(unsigned int index, MTime& result) const;
  bool commandArgumentBool(unsigned int index, MStatus* status = nullptr) const;
  int commandArgumentInt(unsigned int index, MStatus* status = nullptr) const;
  double commandArgumentDouble(unsigned int index, MStatus* status = nullptr) const;
  MString commandArgumentString(unsigned int index, MStatus* status = nullptr) const;
  MDistance commandArgumentMDistance(unsigned int index, MStatus* status = nullptr) const;
  MAngle commandArgumentMAngle(unsigned int index, MStatus* status = nullptr) const;
  MTime commandArgumentMTime(unsigned int index, MStatus* status = nullptr) const;
  // Hidden in MArgDatabase, which declares its own getObjects overloads without a
  // using-declaration.
  MStatus getObjects(MStringArray& objects) const;

 protected:
  // The use `useIndex` of a flag, or null when absent.
  const MArgList* flagUse(const char* flag, unsigned int useIndex) const;
  // One occurrence of a flag with the arguments given to that occurrence, so repeated flags keep
  // their arguments apart.
  struct FlagUse {
    MString shortName;
    MArgList arguments;
  };
  std::vector<FlagUse> mFlagUses;
  MArgList mCommandArguments;
  MStringArray mObjects;
  // Initialised here so that a constructor which does not mention these two still leaves them
  // defined.
  bool mQuery = false;
  bool mEdit = false;
  MSyntax mSyntax;  // a copy: callers often pass a temporary
};

OPENMAYA_NAMESPACE_CLOSE
