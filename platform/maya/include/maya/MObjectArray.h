/*
 * Holds MObject handles by value in a std::vector. Each handle carries a shared_ptr, so a stored
 * element shares ownership of its object, and that share ends when the element is removed or
 * overwritten.
 */
#pragma once
// An array of MObject.
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MObjectArray {
 public:
  MObjectArray();
  MObjectArray(const MObjectArray& other);
  MObjectArray& operator=(const MObjectArray& other);
  ~MObjectArray();

  const MObject& operator[](unsigned int index) const;
  MObject& operator[](unsigned int index);
  unsigned int length() const;
  MStatus setLength(unsigned int length);
  MStatus append(const MObject& object);
  MStatus insert(const MObject& object, unsigned int index);
  MStatus remove(unsigned int index);
  MStatus clear();

 private:
  std::vector<MObject> mValues;
};

OPENMAYA_NAMESPACE_CLOSE
