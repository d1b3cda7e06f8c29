/*
 * Wraps a std::vector<double> behind indexed calls, so each array owns its storage and edits
 * report their outcome as an MStatus. The subscript operators return the element itself and so
 * have no way to hand back a status.
 */
#pragma once
// An array of doubles.
#include <maya/MStatus.h>

#include <iosfwd>
#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MDoubleArray {
 public:
  MDoubleArray();
  MDoubleArray(const MDoubleArray& other);
  MDoubleArray(unsigned int count, double initial = 0);
  MDoubleArray(const double* values, unsigned int count);
  MDoubleArray& operator=(const MDoubleArray& other);
  ~MDoubleArray();

  double operator[](unsigned int index) const;
  double& operator[](unsigned int index);
  MStatus set(double value, unsigned int index);
  MStatus setLength(unsigned int length);
  unsigned int length() const;
  MStatus remove(unsigned int index);
  // The value comes before the index, and since double and unsigned int convert to each other,
  // swapped arguments still compile.
  MStatus insert(double value, unsigned int index);
  MStatus append(double value);
  MStatus clear();
  bool operator==(const MDoubleArray& other) const;

 private:
  std::vector<double> mValues;
};

std::ostream& operator<<(std::ostream& out, const MDoubleArray& array);

OPENMAYA_NAMESPACE_CLOSE
