/*
 * Wraps a std::vector of doubles in Maya's array interface, where bad indices give a failure
 * status, a zero or a longer array, depending on the method.
 */
#include <maya/MDoubleArray.h>

#include <iostream>

OPENMAYA_NAMESPACE_OPEN

MDoubleArray::MDoubleArray() = default;
MDoubleArray::MDoubleArray(const MDoubleArray& other) = default;
MDoubleArray::MDoubleArray(unsigned int count, double initial) : mValues(count, initial) {}
// Copies `count` values, so the caller keeps its buffer, which must hold at least that many.
MDoubleArray::MDoubleArray(const double* values, unsigned int count) : mValues(values, values + count) {}
MDoubleArray& MDoubleArray::operator=(const MDoubleArray& other) = default;
MDoubleArray::~MDoubleArray() = default;

// Out-of-range reads give a default value instead of undefined behaviour.
double MDoubleArray::operator[](unsigned int index) const {
  // A const array cannot grow, so a read past the end returns 0 and leaves the length alone.
  static const double empty{};
  return index < mValues.size() ? mValues[index] : empty;
}
double& MDoubleArray::operator[](unsigned int index) {
  // Writing past the end extends the array: index 5 on a length of 2 makes it 6, with zeros in
  // between. Growth may reallocate, so references taken earlier must not be kept.
  if (index >= mValues.size()) mValues.resize(index + 1);
  return mValues[index];
}
// Unlike the writable operator[], this refuses an index past the end instead of growing.
MStatus MDoubleArray::set(double value, unsigned int index) {
  if (index >= mValues.size()) return MStatus::kFailure;
  mValues[index] = value;
  return MStatus::kSuccess;
}
MStatus MDoubleArray::setLength(unsigned int length) {
  // Shrinking drops the tail; growing adds zeros.
  mValues.resize(length);
  return MStatus::kSuccess;
}
unsigned int MDoubleArray::length() const { return static_cast<unsigned int>(mValues.size()); }
MStatus MDoubleArray::remove(unsigned int index) {
  if (index >= mValues.size()) return MStatus::kFailure;
  mValues.erase(mValues.begin() + index);
  return MStatus::kSuccess;
}
MStatus MDoubleArray::insert(double value, unsigned int index) {
  // An index equal to the length is allowed and appends.
  if (index > mValues.size()) return MStatus::kFailure;
  mValues.insert(mValues.begin() + index, value);
  return MStatus::kSuccess;
}
MStatus MDoubleArray::append(double value) {
  mValues.push_back(value);
  return MStatus::kSuccess;
}
MStatus MDoubleArray::clear() {
  mValues.clear();
  return MStatus::kSuccess;
}
// Compares element by element without tolerance, so an array holding a NaN is not equal even to
// itself.
bool MDoubleArray::operator==(const MDoubleArray& other) const { return mValues == other.mValues; }

std::ostream& operator<<(std::ostream& out, const MDoubleArray& array) {
  out << "[";
  for (unsigned int i = 0; i < array.length(); ++i) out << (i ? ", " : "") << array[i];
  return out << "]";
}

OPENMAYA_NAMESPACE_CLOSE
