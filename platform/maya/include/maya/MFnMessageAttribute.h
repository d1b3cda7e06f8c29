#pragma once
// Function set for message attributes: connections that carry no data.
#include <maya/MFnAttribute.h>

OPENMAYA_NAMESPACE_OPEN

class MFnMessageAttribute : public MFnAttribute {
 public:
  MFnMessageAttribute();
  MFnMessageAttribute(const MObject& attribute, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  MObject create(const MString& longName, const MString& shortName, MStatus* status = nullptr);
};

OPENMAYA_NAMESPACE_CLOSE
