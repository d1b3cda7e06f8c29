/*
 * Wraps a std::vector of floats in Maya's array interface, with status codes for bad indices in
 * set, insert and remove, and growth on writable indexing.
 */
#include <maya/MFloatArray.h>

#include <iostream>

OPENMAYA_NAMESPACE_OPEN

MFloatArray::MFloatArray() = default;
MFloatArray::MFloatArray(const MFloatArray& other) = default;
MFloatArray::MFloatArray(unsigned int count, float initial) : mValues(count, initial) {}
// Reads exactly `count` floats from the pointer and keeps its own copy.
MFloatArray::MFloatArray(const float* values, unsigned int count) : mValues(values, values + count) {}
MFloatArray& MFloatArray::operator=(const MFloatArray& other) = default;
MFloatArray::~MFloatArray() = default;

// Out-of-range reads give a default value instead of undefined behaviour.
float MFloatArray::operator[](unsigned int index) const {
  // Reading beyond the length yields 0 and does not lengthen the array.
  static const float empty{};
  return index < mValues.size() ? mValues[index] : empty;
}
float& MFloatArray::operator[](unsigned int index) {
  // Grows to just fit the index, filling the gap with zeros, so even reading through a non-const
  // array can change its length. A reference obtained before may dangle afterwards.
  if (index >= mValues.size()) mValues.resize(index + 1);
  return mValues[index];
}
// Overwrites existing elements only; use append, insert or setLength to make room first.
MStatus MFloatArray::set(float value, unsigned int index) {
  if (index >= mValues.size()) return MStatus::kFailure;
  mValues[index] = value;
  return MStatus::kSuccess;
}
MStatus MFloatArray::setLength(unsigned int length) {
  mValues.resize(length);
  return MStatus::kSuccess;
}
unsigned int MFloatArray::length() const { return static_cast<unsigned int>(mValues.size()); }
MStatus MFloatArray::remove(unsigned int index) {
  if (index >= mValues.size()) return MStatus::kFailure;
  // Later elements move down by one, so a loop that removes while counting up must not advance
  // after a removal.
  mValues.erase(mValues.begin() + index);
  return MStatus::kSuccess;
}
MStatus MFloatArray::insert(float value, unsigned int index) {
  // The length itself is a valid position, meaning the end.
  if (index > mValues.size()) return MStatus::kFailure;
  mValues.insert(mValues.begin() + index, value);
  return MStatus::kSuccess;
}
MStatus MFloatArray::append(float value) {
  mValues.push_back(value);
  return MStatus::kSuccess;
}
MStatus MFloatArray::clear() {
  mValues.clear();
  return MStatus::kSuccess;
}
// Exact comparison: values that differ only by rounding make the arrays unequal.
bool MFloatArray::operator==(const MFloatArray& other) const { return mValues == other.mValues; }

std::ostream& operator<<(std::ostream& out, const MFloatArray& array) {
  out << "[";
  for (unsigned int i = 0; i < array.length(); ++i) out << (i ? ", " : "") << array[i];
  return out << "]";
}

OPENMAYA_NAMESPACE_CLOSE
