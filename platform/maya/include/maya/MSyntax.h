/*
 * Describes a command's flags, arguments and objects so that its command line can be checked
 * against them. A command fills the description with the add, make, set and enable calls, and the
 * parsing side reads it back through the const accessors and findFlag. A flag has to be added
 * before makeFlagMultiUse or makeFlagQueryWithFullArgs can refer to it.
 */
#pragma once
// The flags and arguments a command accepts.
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MSyntax {
 public:
  enum MArgType {
    kInvalidArgType = 0,
    kNoArg,
    kBoolean,
    kLong,
    kDouble,
    kString,
    kUnsigned,
    kDistance,
    kAngle,
    kTime,
    kSelectionItem,
    kLastArgType
  };
  enum MObjectFormat { kInvalidObjectFormat = 0, kNone, kStringObjects, kSelectionList, kLastObjectFormat };

  MSyntax();
  MSyntax(const MSyntax& other);
  MSyntax& operator=(const MSyntax& other);
  ~MSyntax();

  // A flag takes up to six arguments, given from arg1 onwards; the kNoArg defaults stand for the
  // positions not used. A flag given only its two names is therefore a plain switch.
  MStatus addFlag(const char* shortName, const char* longName, MArgType arg1 = kNoArg, MArgType arg2 = kNoArg,
                  MArgType arg3 = kNoArg, MArgType arg4 = kNoArg, MArgType arg5 = kNoArg, MArgType arg6 = kNoArg);
  MStatus makeFlagMultiUse(const char* flag);
  MStatus makeFlagQueryWithFullArgs(const char* flag, bool argsOptional);
  MStatus addArg(MArgType type);
  // This overload names no upper limit on the objects; use the next one or setMaxObjects to set
  // it.
  MStatus setObjectType(MObjectFormat format, unsigned int minimumObjects = 0);
  MStatus setObjectType(MObjectFormat format, unsigned int minimumObjects, unsigned int maximumObjects);
  MStatus setMinObjects(unsigned int count);
  MStatus setMaxObjects(unsigned int count);
  void useSelectionAsDefault(bool useSelection);
  void enableQuery(bool supportsQuery = true);
  void enableEdit(bool supportsEdit = true);
  void clear();

  // Internal description of what was declared.
  struct Flag {
    MString shortName, longName;
    std::vector<MArgType> arguments;
    bool multiUse = false;
    // Takes its arguments in query mode too (makeFlagQueryWithFullArgs); others take none there.
    bool queryWithArguments = false;
  };
  // The lists are returned by reference, so they must not be used after the MSyntax is gone, and a
  // later addFlag may invalidate pointers to single flags.
  const std::vector<Flag>& flags() const;
  const std::vector<MArgType>& arguments() const;
  MObjectFormat objectFormat() const;
  unsigned int minObjects() const;
  unsigned int maxObjects() const;
  bool queryEnabled() const;
  bool editEnabled() const;
  bool selectionAsDefault() const;
  // The flag named `name` (short or long, without "-"), or null.
  const Flag* findFlag(const MString& name) const;
  static const char* typeName(MArgType type);

 private:
  std::vector<Flag> mFlags;
  std::vector<MArgType> mArguments;
  MObjectFormat mObjectFormat;
  unsigned int mMinObjects;
  unsigned int mMaxObjects;
  bool mQuery;
  bool mEdit;
  bool mSelectionDefault;
};

OPENMAYA_NAMESPACE_CLOSE
