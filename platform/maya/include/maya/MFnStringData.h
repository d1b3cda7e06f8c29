#pragma once
// A string as a data object, the value of a typed string attribute.
#include <maya/MFnData.h>
#include <maya/MString.h>

OPENMAYA_NAMESPACE_OPEN

class MFnStringData : public MFnData {
 public:
  MFnStringData();
  MFnStringData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  MObject create(MStatus* status = nullptr);
  MObject create(const MString& value, MStatus* status = nullptr);
  MString string(MStatus* status = nullptr) const;
  MStatus set(const MString& value);
};

OPENMAYA_NAMESPACE_CLOSE
