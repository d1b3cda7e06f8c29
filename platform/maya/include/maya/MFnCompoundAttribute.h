/*
 * Builds an attribute that groups others: create makes the parent, addChild and removeChild change
 * its members, and numChildren bounds the index passed to child. The inherited name, flag and
 * category calls act on the parent.
 */
#pragma once
// Function set for compound attributes: an attribute made of child attributes.
#include <maya/MFnAttribute.h>

OPENMAYA_NAMESPACE_OPEN

class MFnCompoundAttribute : public MFnAttribute {
 public:
  MFnCompoundAttribute();
  MFnCompoundAttribute(const MObject& attribute, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  MObject create(const MString& longName, const MString& shortName, MStatus* status = nullptr);
  MStatus addChild(const MObject& child);
  MStatus removeChild(const MObject& child);
  unsigned int numChildren(MStatus* status = nullptr) const;
  MObject child(unsigned int index, MStatus* status = nullptr) const;
};

OPENMAYA_NAMESPACE_CLOSE
