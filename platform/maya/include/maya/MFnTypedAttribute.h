/*
 * Defines attributes whose value is a data object, with the default passed as an MObject such as
 * MFnStringData::create returns.
 */
#pragma once
// Function set for attributes holding a data object (strings, string arrays, ...).
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>

OPENMAYA_NAMESPACE_OPEN

class MFnTypedAttribute : public MFnAttribute {
 public:
  MFnTypedAttribute();
  MFnTypedAttribute(const MObject& attribute, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  // Since status comes last, a caller that wants it must also spell out defaultValue, with
  // kNullObj standing for no default object.
  MObject create(const MString& longName, const MString& shortName, MFnData::Type type,
                 const MObject& defaultValue = MObject::kNullObj, MStatus* status = nullptr);
  MFnData::Type attrType(MStatus* status = nullptr) const;
  MStatus getDefault(MObject& defaultValue);
  MStatus setDefault(const MObject& defaultValue);
};

OPENMAYA_NAMESPACE_CLOSE
