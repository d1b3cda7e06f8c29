#pragma once
// Parses a command's argument list against its syntax.
#include <maya/MArgList.h>
#include <maya/MSyntax.h>

OPENMAYA_NAMESPACE_OPEN

class MArgParser {
 public:
  MArgParser();
  // Fails, with a message naming the fault, when the arguments do not fit the syntax.
  MArgParser(const MSyntax& syntax, const MArgList& arguments, MStatus* status = nullptr);
  virtual ~MArgParser();

  bool isFlagSet(const char* flag, MStatus* status = nullptr) const;
  bool isEdit(MStatus* status = nullptr) const;
  bool isQuery(MStatus* status = nullptr) const;
  unsigned int numberOfFlagsUsed() const;
  unsigned int numberOfFlagUses(const char* flag) const;

  MStatus getFlagArgument(const char* flag, unsigned int index, bool& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, int& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, double& result) const;
  MStatus getFlagArgument(const char* flag, unsigned int index, MString& result) const;
  MStatus getFlagArgumentPosition(const char* flag, unsigned int index, unsigned int& position) const;
  MStatus getFlagArgumentList(const char* flag, unsigned int useIndex, MArgList& arguments) const;
  bool flagBool(const char* flag, unsigned int index, MStatus* status = nullptr) const;
  int flagArgumentInt(const char* flag, unsigned int index, MStatus* status = nullptr) const;
  double flagArgumentDouble(const char* flag, unsigned int index, MStatus* status = nullptr) const;
  MString flagArgumentString(const char* flag, unsigned int index, MStatus* status = nullptr) const;

  bool commandArgumentBool(unsigned int index, MStatus* status = nullptr) const;
  int commandArgumentInt(unsigned int index, MStatus* status = nullptr) const;
  double commandArgumentDouble(unsigned int index, MStatus* status = nullptr) const;
  MString commandArgumentString(unsigned int index, MStatus* status = nullptr) const;
  MStatus commandArgumentBool(unsigned int index, bool& result) const;
  MStatus commandArgumentInt(unsigned int index, int& result) const;
  MStatus commandArgumentDouble(unsigned int index, double& result) const;
  MStatus commandArgumentString(unsigned int index, MString& result) const;
  MStatus getObjects(MStringArray& objects) const;

 protected:
  // The use `useIndex` of a flag, or null when absent.
  const MArgList* flagUse(const char* flag, unsigned int useIndex) const;
  struct FlagUse {
    MString shortName;
    MArgList arguments;
  };
  std::vector<FlagUse> mFlagUses;
  MArgList mCommandArguments;
  MStringArray mObjects;
  bool mQuery = false;
  bool mEdit = false;
  MSyntax mSyntax;  // a copy: callers often pass a temporary
};

OPENMAYA_NAMESPACE_CLOSE
