/*
 * Wraps a std::vector<int> held by value, so each array owns its integers, and adds indexed
 * access, editing and stream output for plug-in code.
 */
#pragma once
// An array of integers.
#include <maya/MStatus.h>

#include <iosfwd>
#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MIntArray {
 public:
  MIntArray();
  MIntArray(const MIntArray& other);
  MIntArray(unsigned int count, int initial = 0);
  MIntArray(const int* values, unsigned int count);
  MIntArray& operator=(const MIntArray& other);
  ~MIntArray();

  int operator[](unsigned int index) const;
  // The reference points into mValues, so growing or shortening the array can leave it dangling;
  // index again afterwards.
  int& operator[](unsigned int index);
  MStatus set(int value, unsigned int index);
  MStatus setLength(unsigned int length);
  unsigned int length() const;
  MStatus remove(unsigned int index);
  MStatus insert(int value, unsigned int index);
  MStatus append(int value);
  MStatus clear();
  bool operator==(const MIntArray& other) const;

 private:
  std::vector<int> mValues;
};

std::ostream& operator<<(std::ostream& out, const MIntArray& array);

OPENMAYA_NAMESPACE_CLOSE
