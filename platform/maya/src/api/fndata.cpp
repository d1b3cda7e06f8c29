// Function-set base and the data function sets (numeric, string, string array).
#include "dg/attribute.h"
#include "dg/data.h"

#include <maya/MFnBase.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnStringArrayData.h>
#include <maya/MFnStringData.h>

#include <memory>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Yields null for a null MObject as well as for an object that is not data.
mimpl::Data* dataOf(const MObject& o) { return dynamic_cast<mimpl::Data*>(o.impl().get()); }
void report(MStatus* status, MStatus::MStatusCode code) {
  if (status) *status = code;
}
}  // namespace

MFnBase::MFnBase() = default;
MFnBase::~MFnBase() = default;
MFn::Type MFnBase::type() const { return MFn::kBase; }
// Tests the function set's own type, not the attached object; the overload below asks the object
// it is given instead.
bool MFnBase::hasObj(MFn::Type t) const { return t == type() || t == MFn::kBase; }
bool MFnBase::hasObj(const MObject& o) const { return !o.isNull() && o.hasFn(type()); }
MObject MFnBase::object(MStatus* status) const {
  report(status, mObject.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
  return mObject;
}
MStatus MFnBase::setObject(const MObject& object) { return attach(object, !object.isNull()); }
// Shared by the setObject methods: each decides whether the object fits, and this stores it or
// clears mObject. Clearing on refusal means a failed setObject never leaves the previous object
// open to edits.
MStatus MFnBase::attach(const MObject& object, bool accepted) {
  mObject = accepted ? object : MObject();
  return accepted ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

MFn::Type MFnData::type() const { return MFn::kData; }

// Numeric data.
MFnNumericData::MFnNumericData() = default;
MFnNumericData::MFnNumericData(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}
MFn::Type MFnNumericData::type() const { return MFn::kNumericData; }
// The numeric, string and string-array kinds share mimpl::Data, so the cast alone cannot tell them
// apart and kind has to be compared as well. dataOf() is tested first because a null result must
// not be dereferenced.
MStatus MFnNumericData::setObject(const MObject& o) { return attach(o, dataOf(o) && dataOf(o)->kind == MFn::kNumericData); }
unsigned int MFnNumericData::componentCount(Type t) { return mimpl::numericComponents(t); }
MObject MFnNumericData::create(Type t, MStatus* status) {
  auto d = std::make_shared<mimpl::Data>();
  d->kind = MFn::kNumericData;
  d->numericType = t;
  // Starts with one zero per component, so getData() with a matching count succeeds before any
  // setData().
  d->numbers.assign(mimpl::numericComponents(t), 0.0);
  mObject = MObject(d);
  report(status, MStatus::kSuccess);
  return mObject;
}
MFnNumericData::Type MFnNumericData::numericType(MStatus* status) const {
  mimpl::Data* d = dataOf(mObject);
  report(status, d ? MStatus::kSuccess : MStatus::kInvalidParameter);
  return d ? static_cast<Type>(d->numericType) : kInvalid;
}

namespace {
// Copies the leading stored numbers to the given pointers. If fewer are stored than asked for, it
// fails before anything is written; more is fine, so asking for two out of three gives the first
// two. Conversion to int truncates toward zero: a stored 2.7 reads as 2.
template <class T>
MStatus readNumbers(const MObject& o, std::initializer_list<T*> out) {
  mimpl::Data* d = dataOf(o);
  if (!d || d->numbers.size() < out.size()) return MStatus::kInvalidParameter;
  size_t i = 0;
  for (T* p : out) *p = static_cast<T>(d->numbers[i++]);
  return MStatus::kSuccess;
}
MStatus writeNumbers(const MObject& o, std::initializer_list<double> in) {
  mimpl::Data* d = dataOf(o);
  if (!d || d->kind != MFn::kNumericData) return MStatus::kInvalidParameter;
  // assign replaces the whole list, so the number of values written sets how many can be read
  // back: after a two-value write, a three-value getData() fails.
  d->numbers.assign(in.begin(), in.end());
  return MStatus::kSuccess;
}
}  // namespace

MStatus MFnNumericData::getData(int& a, int& b) const { return readNumbers<int>(mObject, {&a, &b}); }
MStatus MFnNumericData::getData(int& a, int& b, int& c) const { return readNumbers<int>(mObject, {&a, &b, &c}); }
MStatus MFnNumericData::getData(float& a, float& b) const { return readNumbers<float>(mObject, {&a, &b}); }
MStatus MFnNumericData::getData(float& a, float& b, float& c) const { return readNumbers<float>(mObject, {&a, &b, &c}); }
MStatus MFnNumericData::getData(double& a, double& b) const { return readNumbers<double>(mObject, {&a, &b}); }
MStatus MFnNumericData::getData(double& a, double& b, double& c) const { return readNumbers<double>(mObject, {&a, &b, &c}); }
MStatus MFnNumericData::getData(double& a, double& b, double& c, double& d) const {
  return readNumbers<double>(mObject, {&a, &b, &c, &d});
}
// The casts are needed because int to double counts as narrowing inside a braced list, which the
// language forbids; float to double does not.
MStatus MFnNumericData::setData(int a, int b) { return writeNumbers(mObject, {double(a), double(b)}); }
MStatus MFnNumericData::setData(int a, int b, int c) { return writeNumbers(mObject, {double(a), double(b), double(c)}); }
MStatus MFnNumericData::setData(float a, float b) { return writeNumbers(mObject, {a, b}); }
MStatus MFnNumericData::setData(float a, float b, float c) { return writeNumbers(mObject, {a, b, c}); }
MStatus MFnNumericData::setData(double a, double b) { return writeNumbers(mObject, {a, b}); }
MStatus MFnNumericData::setData(double a, double b, double c) { return writeNumbers(mObject, {a, b, c}); }
MStatus MFnNumericData::setData(double a, double b, double c, double d) { return writeNumbers(mObject, {a, b, c, d}); }

// String data.
MFnStringData::MFnStringData() = default;
MFnStringData::MFnStringData(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}
MFn::Type MFnStringData::type() const { return MFn::kStringData; }
MStatus MFnStringData::setObject(const MObject& o) { return attach(o, dataOf(o) && dataOf(o)->kind == MFn::kStringData); }
MObject MFnStringData::create(MStatus* status) { return create(MString(), status); }
MObject MFnStringData::create(const MString& value, MStatus* status) {
  auto d = std::make_shared<mimpl::Data>();
  d->kind = MFn::kStringData;
  d->value = mimpl::Value::ofText(value.asChar());
  mObject = MObject(d);
  report(status, MStatus::kSuccess);
  return mObject;
}
MString MFnStringData::string(MStatus* status) const {
  mimpl::Data* d = dataOf(mObject);
  report(status, d ? MStatus::kSuccess : MStatus::kInvalidParameter);
  // MString is built from a C string here, so the text stops at the first embedded null character.
  return d ? MString(d->value.text.c_str()) : MString();
}
MStatus MFnStringData::set(const MString& value) {
  mimpl::Data* d = dataOf(mObject);
  if (!d) return MStatus::kInvalidParameter;
  // Replaces the value inside the existing data object, so each MObject that refers to it sees the
  // new text.
  d->value = mimpl::Value::ofText(value.asChar());
  return MStatus::kSuccess;
}

// String-array data.
MFnStringArrayData::MFnStringArrayData() = default;
MFnStringArrayData::MFnStringArrayData(const MObject& object, MStatus* status) {
  MStatus s = setObject(object);
  if (status) *status = s;
}
MFn::Type MFnStringArrayData::type() const { return MFn::kStringArrayData; }
MStatus MFnStringArrayData::setObject(const MObject& o) {
  return attach(o, dataOf(o) && dataOf(o)->kind == MFn::kStringArrayData);
}
MObject MFnStringArrayData::create(MStatus* status) { return create(MStringArray(), status); }
MObject MFnStringArrayData::create(const MStringArray& values, MStatus* status) {
  auto d = std::make_shared<mimpl::Data>();
  d->kind = MFn::kStringArrayData;
  // mObject must be assigned before set() runs, since set() finds the data through it; the other
  // order would write to the previously attached object or fail.
  mObject = MObject(d);
  set(values);
  report(status, MStatus::kSuccess);
  return mObject;
}
unsigned int MFnStringArrayData::length(MStatus* status) const {
  mimpl::Data* d = dataOf(mObject);
  report(status, d ? MStatus::kSuccess : MStatus::kInvalidParameter);
  // Zero covers both an empty array and a detached function set; status separates them.
  return d ? static_cast<unsigned int>(d->value.texts.size()) : 0;
}
MString MFnStringArrayData::operator[](unsigned int index) const {
  mimpl::Data* d = dataOf(mObject);
  // An out-of-range index gives an empty string, the same as an empty element, so compare against
  // length() when the difference matters.
  return d && index < d->value.texts.size() ? MString(d->value.texts[index].c_str()) : MString();
}
MStatus MFnStringArrayData::set(const MStringArray& values) {
  mimpl::Data* d = dataOf(mObject);
  if (!d) return MStatus::kInvalidParameter;
  std::vector<std::string> texts;
  for (unsigned int i = 0; i < values.length(); ++i) texts.push_back(values[i].asChar());
  d->value = mimpl::Value::ofTexts(texts);
  return MStatus::kSuccess;
}
MStatus MFnStringArrayData::copyTo(MStringArray& values) const {
  mimpl::Data* d = dataOf(mObject);
  if (!d) return MStatus::kInvalidParameter;
  // Cleared once data is known to exist, so the caller's array survives a failure.
  values.clear();
  for (auto& t : d->value.texts) values.append(MString(t.c_str()));
  return MStatus::kSuccess;
}
MStringArray MFnStringArrayData::array(MStatus* status) const {
  MStringArray out;
  // If copyTo() fails, out is still empty, so a detached function set returns an empty array with
  // the failure in status.
  MStatus s = copyTo(out);
  if (status) *status = s;
  return out;
}

OPENMAYA_NAMESPACE_CLOSE
