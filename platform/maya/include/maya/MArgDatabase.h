#pragma once
// MArgParser with typed retrieval of arguments and of selection objects.
#include <maya/MArgParser.h>

OPENMAYA_NAMESPACE_OPEN

class MSelectionList;

class MArgDatabase : public MArgParser {
 public:
  MArgDatabase();
  MArgDatabase(const MSyntax& syntax, const MArgList& arguments, MStatus* status = nullptr);
  ~MArgDatabase() override;

  MStatus getCommandArgument(unsigned int index, bool& result) const;
  MStatus getCommandArgument(unsigned int index, int& result) const;
  MStatus getCommandArgument(unsigned int index, unsigned int& result) const;
  MStatus getCommandArgument(unsigned int index, double& result) const;
  MStatus getCommandArgument(unsigned int index, MString& result) const;
  MStatus getCommandArgument(unsigned int index, MSelectionList& result) const;
  MStatus getObjects(MSelectionList& objects) const;
  MStatus getObjects(MStringArray& objects) const;
};

OPENMAYA_NAMESPACE_CLOSE
