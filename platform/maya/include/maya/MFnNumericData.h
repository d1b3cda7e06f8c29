/*
 * Holds one to four numeric components in a data object: create makes it for a chosen type, then
 * setData and getData write and read the components. The Type enum here hides the one inherited
 * from MFnData.
 */
#pragma once
// Numeric data of one to four components, as a value object.
#include <maya/MFnData.h>

OPENMAYA_NAMESPACE_OPEN

class MFnNumericData : public MFnData {
 public:
  enum Type {
    kInvalid = 0,
    kBoolean,
    kByte,
    kChar,
    kShort,
    k2Short,
    k3Short,
    kLong,
    // kInt and kLong are both 7, so a switch cannot have a case for each; k2Long continues at 8.
    kInt = kLong,
    k2Long,
    k2Int = k2Long,
    k3Long,
    k3Int = k3Long,
    kInt64,
    kFloat,
    k2Float,
    k3Float,
    kDouble,
    k2Double,
    k3Double,
    k4Double,
    kAddr,
    kLast
  };

  MFnNumericData();
  MFnNumericData(const MObject& object, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  MObject create(Type type, MStatus* status = nullptr);
  Type numericType(MStatus* status = nullptr) const;
  static unsigned int componentCount(Type type);

  MStatus getData(int& a, int& b) const;
  MStatus getData(int& a, int& b, int& c) const;
  MStatus getData(float& a, float& b) const;
  MStatus getData(float& a, float& b, float& c) const;
  MStatus getData(double& a, double& b) const;
  MStatus getData(double& a, double& b, double& c) const;
  MStatus getData(double& a, double& b, double& c, double& d) const;
  // Argument types pick the overload: setData(1, 2) takes ints and setData(1.0, 2.0) doubles,
  // while a mix such as setData(1, 2.0f) is ambiguous and does not compile.
  MStatus setData(int a, int b);
  MStatus setData(int a, int b, int c);
  MStatus setData(float a, float b);
  MStatus setData(float a, float b, float c);
  MStatus setData(double a, double b);
  MStatus setData(double a, double b, double c);
  MStatus setData(double a, double b, double c, double d);
};

OPENMAYA_NAMESPACE_CLOSE
