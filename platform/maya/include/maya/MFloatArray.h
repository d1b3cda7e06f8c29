/*
 * Wraps a std::vector<float> behind indexed calls, with each array owning its own copy of the
 * elements and edits reporting an MStatus.
 */
#pragma once
// An array of floats.
#include <maya/MStatus.h>

#include <iosfwd>
#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MFloatArray {
 public:
  MFloatArray();
  MFloatArray(const MFloatArray& other);
  MFloatArray(unsigned int count, float initial = 0);
  MFloatArray(const float* values, unsigned int count);
  MFloatArray& operator=(const MFloatArray& other);
  ~MFloatArray();

  float operator[](unsigned int index) const;
  // A reference into mValues stops being valid once the vector reallocates, which append, insert
  // or setLength can cause.
  float& operator[](unsigned int index);
  MStatus set(float value, unsigned int index);
  MStatus setLength(unsigned int length);
  unsigned int length() const;
  MStatus remove(unsigned int index);
  MStatus insert(float value, unsigned int index);
  MStatus append(float value);
  MStatus clear();
  bool operator==(const MFloatArray& other) const;

 private:
  std::vector<float> mValues;
};

std::ostream& operator<<(std::ostream& out, const MFloatArray& array);

OPENMAYA_NAMESPACE_CLOSE
