#pragma once
// An array of strings as a data object, the value of a typed string-array attribute.
#include <maya/MFnData.h>
#include <maya/MStringArray.h>

OPENMAYA_NAMESPACE_OPEN

class MFnStringArrayData : public MFnData {
 public:
  MFnStringArrayData();
  MFnStringArrayData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  MObject create(MStatus* status = nullptr);
  MObject create(const MStringArray& values, MStatus* status = nullptr);
  unsigned int length(MStatus* status = nullptr) const;
  MString operator[](unsigned int index) const;
  MStatus set(const MStringArray& values);
  MStatus copyTo(MStringArray& values) const;
  MStringArray array(MStatus* status = nullptr) const;
};

OPENMAYA_NAMESPACE_CLOSE
