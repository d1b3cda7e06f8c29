/*
 * Keeps callback identifiers together in a std::vector, so that code which registers several
 * callbacks can hold on to them until it removes them.
 */
#pragma once
// An array of callback identifiers.
#include <maya/MStatus.h>
#include <maya/MTypes.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MCallbackIdArray {
 public:
  MCallbackIdArray();
  MCallbackIdArray(const MCallbackIdArray& other);
  MCallbackIdArray& operator=(const MCallbackIdArray& other);
  ~MCallbackIdArray();

  MCallbackId operator[](unsigned int index) const;
  // Do not keep the reference across append, setLength or remove, which can move or destroy the
  // vector's elements.
  MCallbackId& operator[](unsigned int index);
  unsigned int length() const;
  MStatus setLength(unsigned int length);
  MStatus append(MCallbackId id);
  MStatus remove(unsigned int index);
  MStatus clear();

 private:
  std::vector<MCallbackId> mValues;
};

OPENMAYA_NAMESPACE_CLOSE
