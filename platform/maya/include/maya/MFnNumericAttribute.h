#pragma once
// Function set for numeric attributes: scalars, two to four components, colours and points.
#include <maya/MFnAttribute.h>
#include <maya/MFnNumericData.h>

OPENMAYA_NAMESPACE_OPEN

class MFnNumericAttribute : public MFnAttribute {
 public:
  MFnNumericAttribute();
  MFnNumericAttribute(const MObject& attribute, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  // Multi-component types get one child per component, named after the parent with "0", "1", ...
  MObject create(const MString& longName, const MString& shortName, MFnNumericData::Type type,
                 double defaultValue = 0.0, MStatus* status = nullptr);
  MObject create(const MString& longName, const MString& shortName, const MObject& child1,
                 const MObject& child2, const MObject& child3 = MObject::kNullObj,
                 MStatus* status = nullptr);
  // Three floats with children suffixed "R", "G", "B" ("r", "g", "b"), used as a colour.
  MObject createColor(const MString& longName, const MString& shortName, MStatus* status = nullptr);
  // Three floats with children suffixed "X", "Y", "Z" ("x", "y", "z").
  MObject createPoint(const MString& longName, const MString& shortName, MStatus* status = nullptr);

  MFnNumericData::Type unitType(MStatus* status = nullptr) const;

  MStatus getMin(double& value) const;
  MStatus getMax(double& value) const;
  MStatus getSoftMin(double& value) const;
  MStatus getSoftMax(double& value) const;
  bool hasMin(MStatus* status = nullptr) const;
  bool hasMax(MStatus* status = nullptr) const;
  bool hasSoftMin(MStatus* status = nullptr) const;
  bool hasSoftMax(MStatus* status = nullptr) const;
  MStatus setMin(double value);
  MStatus setMin(double a, double b);
  MStatus setMin(double a, double b, double c);
  MStatus setMax(double value);
  MStatus setMax(double a, double b);
  MStatus setMax(double a, double b, double c);
  MStatus setSoftMin(double value);
  MStatus setSoftMax(double value);

  MStatus getDefault(double& value) const;
  MStatus getDefault(float& value) const;
  MStatus getDefault(int& value) const;
  MStatus getDefault(bool& value) const;
  MStatus setDefault(bool value);
  MStatus setDefault(int value);
  MStatus setDefault(int a, int b);
  MStatus setDefault(int a, int b, int c);
  MStatus setDefault(float value);
  MStatus setDefault(float a, float b);
  MStatus setDefault(float a, float b, float c);
  MStatus setDefault(double value);
  MStatus setDefault(double a, double b);
  MStatus setDefault(double a, double b, double c);
  MStatus setDefault(double a, double b, double c, double d);

 private:
  MStatus setChildValues(int which, const double* values, unsigned int count);
};

OPENMAYA_NAMESPACE_CLOSE
