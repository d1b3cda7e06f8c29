/*
 * Wraps a std::vector of strings behind the API's unsigned indices and status results.
 */
#pragma once
// An array of MString.
#include <maya/MString.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MStringArray {
 public:
  MStringArray();
  MStringArray(const MStringArray& other);
  MStringArray(unsigned int count, const MString& initial);
  MStringArray(const MString* values, unsigned int count);
  MStringArray& operator=(const MStringArray& other);
  ~MStringArray();

  const MString& operator[](unsigned int index) const;
  // The reference points into the vector, so an append, insert or setLength that makes the vector
  // reallocate leaves it dangling. Fetch it again after changing the length.
  MString& operator[](unsigned int index);
  // The value comes first and the index second, as in insert.
  MStatus set(const MString& value, unsigned int index);
  MStatus setLength(unsigned int length);
  unsigned int length() const;
  MStatus remove(unsigned int index);
  MStatus insert(const MString& value, unsigned int index);
  MStatus append(const MString& value);
  MStatus clear();
  int indexOf(const MString& value) const;
  bool operator==(const MStringArray& other) const;

 private:
  std::vector<MString> mValues;
};

std::ostream& operator<<(std::ostream& out, const MStringArray& array);

OPENMAYA_NAMESPACE_CLOSE
