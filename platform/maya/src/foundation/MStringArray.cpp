/*
 * Keeps a growable list of strings in a vector and exposes it through unsigned indexes. Reading
 * through a const array leaves the list alone, while indexing a non-const one can lengthen it, so
 * constness decides what an index past the end does. The editing calls that take an index check it
 * and report the outcome through MStatus.
 */
#include <maya/MStringArray.h>

#include <iostream>

OPENMAYA_NAMESPACE_OPEN

MStringArray::MStringArray() = default;
MStringArray::MStringArray(const MStringArray& other) = default;
MStringArray::MStringArray(unsigned int count, const MString& initial) : mValues(count, initial) {}
MStringArray::MStringArray(const MString* values, unsigned int count) : mValues(values, values + count) {}
MStringArray& MStringArray::operator=(const MStringArray& other) = default;
MStringArray::~MStringArray() = default;

// Out-of-range reads give a default value instead of undefined behaviour.
const MString& MStringArray::operator[](unsigned int index) const {
  static const MString empty{};
  return index < mValues.size() ? mValues[index] : empty;
}
// Grows to reach the index: with length 2, writing item 5 gives length 6 and default strings at 2
// to 4.
MString& MStringArray::operator[](unsigned int index) {
  if (index >= mValues.size()) mValues.resize(index + 1);
  return mValues[index];
}
MStatus MStringArray::set(const MString& value, unsigned int index) {
  if (index >= mValues.size()) return MStatus::kFailure;
  mValues[index] = value;
  return MStatus::kSuccess;
}
MStatus MStringArray::setLength(unsigned int length) {
  mValues.resize(length);
  return MStatus::kSuccess;
}
unsigned int MStringArray::length() const { return static_cast<unsigned int>(mValues.size()); }
MStatus MStringArray::remove(unsigned int index) {
  if (index >= mValues.size()) return MStatus::kFailure;
  mValues.erase(mValues.begin() + index);
  return MStatus::kSuccess;
}
MStatus MStringArray::insert(const MString& value, unsigned int index) {
  // An index equal to the length is allowed and appends.
  if (index > mValues.size()) return MStatus::kFailure;
  mValues.insert(mValues.begin() + index, value);
  return MStatus::kSuccess;
}
MStatus MStringArray::append(const MString& value) {
  mValues.push_back(value);
  return MStatus::kSuccess;
}
MStatus MStringArray::clear() {
  mValues.clear();
  return MStatus::kSuccess;
}
bool MStringArray::operator==(const MStringArray& other) const { return mValues == other.mValues; }

std::ostream& operator<<(std::ostream& out, const MStringArray& array) {
  out << "[";
  // The separator goes before each item but the first; `array` is const, so indexing cannot grow
  // it.
  for (unsigned int i = 0; i < array.length(); ++i) out << (i ? ", " : "") << array[i];
  return out << "]";
}

// With duplicates the lowest index wins; -1 means no match.
int MStringArray::indexOf(const MString& value) const {
  for (unsigned int i = 0; i < length(); ++i)
    if (mValues[i] == value) return static_cast<int>(i);
  return -1;
}

OPENMAYA_NAMESPACE_CLOSE
