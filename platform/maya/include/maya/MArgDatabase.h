#pragma once
// MArgParser with typed retrieval of arguments and of selection objects.
#include <maya/MArgParser.h>
#include <maya/MSelectionList.h>

OPENMAYA_NAMESPACE_OPEN

class MArgDatabase : public MArgParser {
 public:
  MArgDatabase();
  MArgDatabase(const MSyntax& syntax, const MArgList& arguments, MStatus* status = nullptr);
  ~MArgDatabase() override;

  using MArgParser::getCommandArgument;
  using MArgParser::getFlagArgument;
  // The object that a kSelectionItem argument names.
  MStatus getFlagArgument(const char* flag, unsigned int index, MSelectionList& result) const;
  MStatus getCommandArgument(unsigned int index, MSelectionList& result) const;
  MStatus getObjects(MSelectionList& objects) const;
  MStatus getObjects(MStringArray& objects) const;
};

OPENMAYA_NAMESPACE_CLOSE
