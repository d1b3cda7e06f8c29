/*
 * Wraps a std::vector of ints in Maya's array interface, mixing strict methods that report a bad
 * index with a writable operator[] that grows to reach it.
 */
#include <maya/MIntArray.h>

#include <iostream>

OPENMAYA_NAMESPACE_OPEN

MIntArray::MIntArray() = default;
MIntArray::MIntArray(const MIntArray& other) = default;
MIntArray::MIntArray(unsigned int count, int initial) : mValues(count, initial) {}
// Copies from the pointer, so the array does not depend on the caller's memory later.
MIntArray::MIntArray(const int* values, unsigned int count) : mValues(values, values + count) {}
MIntArray& MIntArray::operator=(const MIntArray& other) = default;
MIntArray::~MIntArray() = default;

// Out-of-range reads give a default value instead of undefined behaviour.
int MIntArray::operator[](unsigned int index) const {
  // An element that is really 0 looks the same as a read past the end; compare with length() to
  // tell them apart.
  static const int empty{};
  return index < mValues.size() ? mValues[index] : empty;
}
int& MIntArray::operator[](unsigned int index) {
  // Index 3 on an empty array gives length 4, all zeros, before the caller assigns. Growing may
  // move the storage and invalidate earlier references.
  if (index >= mValues.size()) mValues.resize(index + 1);
  return mValues[index];
}
// Fails and changes nothing when the element does not exist yet.
MStatus MIntArray::set(int value, unsigned int index) {
  if (index >= mValues.size()) return MStatus::kFailure;
  mValues[index] = value;
  return MStatus::kSuccess;
}
MStatus MIntArray::setLength(unsigned int length) {
  // Existing elements up to the new length are kept, and added ones are 0.
  mValues.resize(length);
  return MStatus::kSuccess;
}
unsigned int MIntArray::length() const { return static_cast<unsigned int>(mValues.size()); }
MStatus MIntArray::remove(unsigned int index) {
  if (index >= mValues.size()) return MStatus::kFailure;
  mValues.erase(mValues.begin() + index);
  return MStatus::kSuccess;
}
MStatus MIntArray::insert(int value, unsigned int index) {
  // Only positions beyond the length fail; the length itself adds at the end.
  if (index > mValues.size()) return MStatus::kFailure;
  mValues.insert(mValues.begin() + index, value);
  return MStatus::kSuccess;
}
MStatus MIntArray::append(int value) {
  mValues.push_back(value);
  return MStatus::kSuccess;
}
MStatus MIntArray::clear() {
  mValues.clear();
  return MStatus::kSuccess;
}
bool MIntArray::operator==(const MIntArray& other) const { return mValues == other.mValues; }

// Writes "[1, 2, 3]", and "[]" when empty.
std::ostream& operator<<(std::ostream& out, const MIntArray& array) {
  out << "[";
  for (unsigned int i = 0; i < array.length(); ++i) out << (i ? ", " : "") << array[i];
  return out << "]";
}

OPENMAYA_NAMESPACE_CLOSE
