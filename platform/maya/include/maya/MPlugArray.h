/*
 * Stores plugs by value in a std::vector; MPlug::destinations and MPlug::connectedTo hand their
 * results back in one.
 */
#pragma once
// An array of MPlug.
#include <maya/MPlug.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MPlugArray {
 public:
  MPlugArray();
  MPlugArray(const MPlugArray& other);
  MPlugArray& operator=(const MPlugArray& other);
  ~MPlugArray();

  const MPlug& operator[](unsigned int index) const;
  // Growing the array can invalidate this reference, so index again after an append.
  MPlug& operator[](unsigned int index);
  unsigned int length() const;
  MStatus setLength(unsigned int length);
  MStatus append(const MPlug& plug);
  MStatus insert(const MPlug& plug, unsigned int index);
  MStatus remove(unsigned int index);
  MStatus clear();

 private:
  std::vector<MPlug> mValues;
};

OPENMAYA_NAMESPACE_CLOSE
