#pragma once
// A handle on one plug's data inside MPxNode::compute.
#include <maya/MObject.h>
#include <maya/MString.h>

#include <memory>
#include <vector>

namespace mimpl {
struct PlugRef;
}

OPENMAYA_NAMESPACE_OPEN

class MTime;

class MDataHandle {
 public:
  MDataHandle();
  MDataHandle(const MDataHandle& other);
  MDataHandle& operator=(const MDataHandle& other);
  ~MDataHandle();

  bool isNull() const;
  MObject attribute();

  bool& asBool();
  int& asInt();
  short& asShort();
  float& asFloat();
  double& asDouble();
  float2& asFloat2();
  float3& asFloat3();
  double3& asDouble3();
  int2& asInt2();
  int3& asInt3();
  MString asString() const;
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
  void set(const MString& value);
  void set(const MTime& value);
  MStatus setMObject(const MObject& data);
  void set2Float(float a, float b);
  void set3Float(float a, float b, float c);
  void set2Int(int a, int b);
  void set3Int(int a, int b, int c);
  void set3Double(double a, double b, double c);
  void setString(const MString& value);

  MDataHandle child(const MObject& attribute);
  MDataHandle child(const class MPlug& plug);
  void setClean();

  // Internal: a handle on a plug; `forOutput` handles write into the plug.
  MDataHandle(std::shared_ptr<const mimpl::PlugRef> ref, bool forOutput);

 private:
  void load();
  void storeComponents(const double* values, unsigned int count);
  friend class MDataBlock;
  // The values the as...() references point into. Its data block keeps it alive, so references
  // stay valid for the whole compute, as they do into a real data block.
  struct Cache {
    bool b;
    int i;
    short s;
    float f;
    double d;
    float f3[3];
    double d3[3];
    int i3[3];
    // The caches of child handles made from this one, which live as long as it does.
    std::vector<std::shared_ptr<Cache>> children;
  };
  std::shared_ptr<const mimpl::PlugRef> mRef;
  bool mOutput;
  std::shared_ptr<Cache> mCache;
};

OPENMAYA_NAMESPACE_CLOSE
