#pragma once
// The arguments of one command invocation: flags and values in the order given.
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MTime;
class MDistance;
class MAngle;

class MArgList {
 public:
  static const unsigned int kInvalidArgIndex;

  MArgList();
  MArgList(const MArgList& other);
  MArgList& operator=(const MArgList& other);
  ~MArgList();

  unsigned int length(MStatus* status = nullptr) const;
  bool asBool(unsigned int index, MStatus* status = nullptr) const;
  int asInt(unsigned int index, MStatus* status = nullptr) const;
  double asDouble(unsigned int index, MStatus* status = nullptr) const;
  MString asString(unsigned int index, MStatus* status = nullptr) const;
  MTime asTime(unsigned int index, MStatus* status = nullptr) const;
  // Numbers in the UI units of distance and angle.
  MDistance asDistance(unsigned int index, MStatus* status = nullptr) const;
  MAngle asAngle(unsigned int index, MStatus* status = nullptr) const;
  MStringArray asStringArray(unsigned int& index, MStatus* status = nullptr) const;
  MIntArray asIntArray(unsigned int& index, MStatus* status = nullptr) const;
  MDoubleArray asDoubleArray(unsigned int& index, MStatus* status = nullptr) const;
  // Index of the flag given by either name (without "-"), or kInvalidArgIndex.
  unsigned int flagIndex(const char* shortName, const char* longName = nullptr) const;
  bool isFlag(unsigned int index) const;

  MArgList& addArg(bool value);
  MArgList& addArg(int value);
  MArgList& addArg(double value);
  MArgList& addArg(const MString& value);
  MArgList& addArg(const MIntArray& values);
  MArgList& addArg(const MDoubleArray& values);
  MArgList& addArg(const MStringArray& values);
  // A flag given by name without "-".
  MArgList& addFlag(const MString& name);

  // Internal: the kind and text of one item.
  enum ItemKind { kFlagItem, kBoolItem, kIntItem, kDoubleItem, kStringItem, kIntArrayItem, kDoubleArrayItem, kStringArrayItem };
  ItemKind itemKind(unsigned int index) const;
  unsigned int arrayLength(unsigned int index) const;
  MString itemText(unsigned int index, unsigned int element = 0) const;

 private:
  struct Item {
    ItemKind kind;
    double number;
    MString text;
    std::vector<MString> texts;
    std::vector<double> numbers;
  };
  std::vector<Item> mItems;
};

OPENMAYA_NAMESPACE_CLOSE
