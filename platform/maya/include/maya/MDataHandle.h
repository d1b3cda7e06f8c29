#pragma once
// A handle on one plug's data inside MPxNode::compute. The as...() accessors return references into
// the handle's data: a value written through them is stored in the plug, as set() stores it.
#include <maya/MObject.h>
#include <maya/MString.h>

#include <memory>

namespace mimpl {
struct PlugRef;
struct HandleData;
}  // namespace mimpl

OPENMAYA_NAMESPACE_OPEN

class MTime;
class MPlug;
class MFloatVector;
class MVector;

class MDataHandle {
 public:
  MDataHandle();
  MDataHandle(const MDataHandle& other);
  MDataHandle& operator=(const MDataHandle& other);
  ~MDataHandle();

  bool isNull() const;

  bool& asBool() const;
  int& asInt() const;
  short& asShort() const;
  float& asFloat() const;
  double& asDouble() const;
  float2& asFloat2() const;
  float3& asFloat3() const;
  double2& asDouble2() const;
  double3& asDouble3() const;
  int2& asInt2() const;
  int3& asInt3() const;
  MFloatVector& asFloatVector() const;
  MVector& asVector() const;
  MString& asString() const;
  MObject data();
  MTime asTime() const;

  void set(bool value);
  void set(int value);
  void set(short value);
  void set(float value);
  void set(double value);
  void set(float a, float b);
  void set(float a, float b, float c);
  void set(double a, double b);
  void set(double a, double b, double c);
  void set(int a, int b);
  void set(int a, int b, int c);
  void set(const MFloatVector& value);
  void set(const MVector& value);
  void set(const MString& value);
  void set(const MTime& value);
  MStatus setMObject(const MObject& data);
  void setBool(bool value);
  void setShort(short value);
  void setInt(int value);
  void setFloat(float value);
  void setDouble(double value);
  void setMFloatVector(const MFloatVector& value);
  void setMVector(const MVector& value);
  void setMTime(const MTime& value);
  void set2Float(float a, float b);
  void set3Float(float a, float b, float c);
  void set2Double(double a, double b);
  void set3Double(double a, double b, double c);
  void set2Int(int a, int b);
  void set3Int(int a, int b, int c);
  void setString(const MString& value);

  MDataHandle child(const MObject& attribute);
  MDataHandle child(const MPlug& plug);
  // Stores what was written through the references and marks the plug clean.
  void setClean();

  // Internal: a handle on a plug; `forOutput` handles write into the plug.
  MDataHandle(std::shared_ptr<const mimpl::PlugRef> ref, bool forOutput);
  // Internal: stores what was written through the references (the data block does it at the end of
  // compute).
  void commit() const;

 private:
  void store(const double* values, unsigned int count);
  std::shared_ptr<mimpl::HandleData> mData;
};

OPENMAYA_NAMESPACE_CLOSE
