/*
 * Creates numeric attributes, single or made of several components, and reads or writes their
 * defaults and hard and soft limits. The object attached in mObject is the shared state: creating
 * or attaching an attribute sets it, and the queries and setters resolve it again through attrOf,
 * so they fail until an attribute is attached. The setters pack their arguments into an array of
 * doubles and pass through setChildValues, which decides whether the attribute, its children or
 * both receive them, and then through setOne, which writes a single field.
 */
#include "dg/attribute.h"

#include <maya/MFnNumericAttribute.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Gives null for an empty object or one that holds something other than an attribute, so callers
// must test the result before using it.
mimpl::Attribute* attrOf(const MObject& o) { return dynamic_cast<mimpl::Attribute*>(o.impl().get()); }
// The status pointer is optional, so it is tested before it is written.
void report(MStatus* status, bool ok) {
  if (status) *status = ok ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
const char* const kDigits[] = {"0", "1", "2", "3"};
const char* const kColor[] = {"R", "G", "B"};
const char* const kPoint[] = {"X", "Y", "Z"};
// Selects the field that setOne writes. It travels through setChildValues as a plain int because
// this enum is visible only inside this source file.
enum Which { kDefaultValue, kMinimum, kMaximum, kSoftMinimum, kSoftMaximum };

// Writes one field of one attribute. A default is first converted by storeAs using the attribute's
// own numeric type, while limits are kept as the given double. Each limit also raises its flag,
// because the getters test the flag before they read the number.
void setOne(mimpl::Attribute* a, int which, double v) {
  switch (which) {
    case kDefaultValue: a->defaultValue = mimpl::Value::ofNumber(mimpl::storeAs(a->numericType, v)); break;
    case kMinimum: a->hasMin = true; a->min = v; break;
    case kMaximum: a->hasMax = true; a->max = v; break;
    case kSoftMinimum: a->hasSoftMin = true; a->softMin = v; break;
    case kSoftMaximum: a->hasSoftMax = true; a->softMax = v; break;
  }
}
}  // namespace

MFnNumericAttribute::MFnNumericAttribute() = default;
// The result of attaching goes to the caller only through status, as a constructor has no return
// value.
MFnNumericAttribute::MFnNumericAttribute(const MObject& attribute, MStatus* status) {
  MStatus s = setObject(attribute);
  if (status) *status = s;
}
MFn::Type MFnNumericAttribute::type() const { return MFn::kNumericAttribute; }
MStatus MFnNumericAttribute::setObject(const MObject& o) { return attachAttribute(o, MFn::kNumericAttribute); }

// Makes an attribute from a type constant. Types with more than one component become a compound
// with child attributes, the others a single attribute. On bad input the function set is left with
// a null object, so a previously attached attribute is no longer reachable through it.
MObject MFnNumericAttribute::create(const MString& longName, const MString& shortName, MFnNumericData::Type t,
                                    double defaultValue, MStatus* status) {
  // Both ends are exclusive: kInvalid and kAddr are themselves refused, along with anything
  // outside them.
  bool ok = longName.length() > 0 && t > MFnNumericData::kInvalid && t < MFnNumericData::kAddr;
  if (!ok) {
    report(status, false);
    mObject = MObject();
    return mObject;
  }
  mimpl::AttributePtr a = mimpl::numericComponents(t) > 1
                              ? mimpl::makeNumericCompound(longName.asChar(), shortName.asChar(), t, kDigits, true)
                              : mimpl::makeNumericAttribute(longName.asChar(), shortName.asChar(), t, defaultValue);
  // makeNumericCompound is not given the default, so it is written to each child here, converted
  // to that child's type. For a three-component type and a default of 0.5, all three children
  // receive 0.5 through storeAs. A single attribute has no children and already got its default
  // above, so the loop does nothing for it.
  for (auto& c : a->children) c->defaultValue = mimpl::Value::ofNumber(mimpl::storeAs(c->numericType, defaultValue));
  mObject = MObject(a);
  report(status, true);
  return mObject;
}

// Builds a compound out of two or three existing attributes. Null arguments are skipped, so
// leaving out one child gives a two-component attribute.
MObject MFnNumericAttribute::create(const MString& longName, const MString& shortName, const MObject& child1,
                                    const MObject& child2, const MObject& child3, MStatus* status) {
  std::vector<mimpl::Attribute*> kids;
  for (const MObject* o : {&child1, &child2, &child3})
    if (!o->isNull()) kids.push_back(attrOf(*o));
  bool ok = longName.length() > 0 && kids.size() >= 2;
  // Each child must be a numeric leaf that has no parent and is not owned yet. A non-null object
  // that is not an attribute arrives here as a null pointer, and testing k first keeps it from
  // being dereferenced. All of this runs before anything is built, so a refused call leaves the
  // children unchanged.
  for (auto* k : kids) ok = ok && k && k->isNumericLeaf() && !k->parent && !k->owned;
  if (!ok) {
    report(status, false);
    mObject = MObject();
    return mObject;
  }
  auto a = mimpl::makeCompoundAttribute(longName.asChar(), shortName.asChar());
  a->kind = mimpl::AttrKind::Numeric;
  // The first child alone decides the type of the compound. Reading kids[0] relies on the size
  // check above.
  int component = kids[0]->numericType;
  bool integral = mimpl::numericTypeIsIntegral(component);
  // Integral children of whatever width map to the Int types, kDouble maps to the Double types and
  // the rest to the Float types. Three kDouble children give k3Double, and two kFloat children
  // give k2Float.
  a->numericType = kids.size() == 2 ? (integral ? MFnNumericData::k2Int : component == MFnNumericData::kDouble ? MFnNumericData::k2Double : MFnNumericData::k2Float)
                                    : (integral ? MFnNumericData::k3Int : component == MFnNumericData::kDouble ? MFnNumericData::k3Double : MFnNumericData::k3Float);
  // shared_from_this turns the raw pointer into a shared one that uses the existing reference
  // count, which a newly made shared pointer would not do.
  for (auto* k : kids) mimpl::addChild(a, k->shared_from_this());
  mObject = MObject(a);
  report(status, true);
  return mObject;
}

// A color is a k3Float compound with R, G and B components, and usedAsColor is what sets it apart
// from the compound that createPoint makes.
MObject MFnNumericAttribute::createColor(const MString& longName, const MString& shortName, MStatus* status) {
  auto a = mimpl::makeNumericCompound(longName.asChar(), shortName.asChar(), MFnNumericData::k3Float, kColor, true);
  a->usedAsColor = true;
  mObject = MObject(a);
  report(status, longName.length() > 0);
  return mObject;
}

MObject MFnNumericAttribute::createPoint(const MString& longName, const MString& shortName, MStatus* status) {
  auto a = mimpl::makeNumericCompound(longName.asChar(), shortName.asChar(), MFnNumericData::k3Float, kPoint, true);
  mObject = MObject(a);
  report(status, longName.length() > 0);
  return mObject;
}

// Returns the stored type, which for a compound is the type of the whole, such as k3Float, and not
// that of one component. Without an attribute the result is kInvalid.
MFnNumericData::Type MFnNumericAttribute::unitType(MStatus* status) const {
  mimpl::Attribute* a = attrOf(mObject);
  report(status, a != nullptr);
  return a ? static_cast<MFnNumericData::Type>(a->numericType) : MFnNumericData::kInvalid;
}

// Common path of the setters for defaults and limits. A single attribute takes exactly one value.
// A compound takes either one value, spread over its children, or exactly one value per child.
// Other counts are refused before anything is written, so a failed call changes nothing.
MStatus MFnNumericAttribute::setChildValues(int which, const double* values, unsigned int count) {
  mimpl::Attribute* a = attrOf(mObject);
  if (!a) return MStatus::kInvalidParameter;
  if (a->children.empty()) {
    if (count != 1) return MStatus::kInvalidParameter;
    setOne(a, which, values[0]);
    return MStatus::kSuccess;
  }
  if (count == 1) {
    // One value for a multi-component attribute applies to its components.
    for (auto& c : a->children) setOne(c.get(), which, values[0]);
    // A limit is also written on the compound itself, since the limit getters look at the attached
    // attribute and not at its children. The default is left out because getDefault reads it from
    // the first child.
    if (which != kDefaultValue) setOne(a, which, values[0]);
    return MStatus::kSuccess;
  }
  if (count != a->children.size()) return MStatus::kInvalidParameter;
  // Values go to the children by position: on a three-component attribute, setDefault(1.0, 2.0,
  // 3.0) gives child 0 the 1, child 1 the 2 and child 2 the 3.
  for (unsigned int i = 0; i < count; ++i) setOne(a->children[i].get(), which, values[i]);
  return MStatus::kSuccess;
}

// Generates a limit getter. It fails both when no attribute is attached and when the limit was not
// set, and in either case value keeps what the caller had in it.
#define RANGE_GET(method, has, field)                         \
  MStatus MFnNumericAttribute::method(double& value) const {  \
    mimpl::Attribute* a = attrOf(mObject);                    \
    if (!a || !a->has) return MStatus::kFailure;              \
    value = a->field;                                         \
    return MStatus::kSuccess;                                 \
  }
// The has queries further down differ from these getters in what they report: an attribute without
// the limit gives false with a success status, and only a missing attribute gives an error status.
RANGE_GET(getMin, hasMin, min)
RANGE_GET(getMax, hasMax, max)
RANGE_GET(getSoftMin, hasSoftMin, softMin)
RANGE_GET(getSoftMax, hasSoftMax, softMax)
#undef RANGE_GET
#define RANGE_HAS(method, has)                                 \
  bool MFnNumericAttribute::method(MStatus* status) const {    \
    mimpl::Attribute* a = attrOf(mObject);                     \
    report(status, a != nullptr);                              \
    return a && a->has;                                        \
  }
RANGE_HAS(hasMin, hasMin)
RANGE_HAS(hasMax, hasMax)
RANGE_HAS(hasSoftMin, hasSoftMin)
RANGE_HAS(hasSoftMax, hasSoftMax)
#undef RANGE_HAS

MStatus MFnNumericAttribute::setMin(double v) { return setChildValues(kMinimum, &v, 1); }
// Valid only for an attribute with exactly two components, as setChildValues compares the count
// with the number of children.
MStatus MFnNumericAttribute::setMin(double a, double b) {
  double v[] = {a, b};
  return setChildValues(kMinimum, v, 2);
}
MStatus MFnNumericAttribute::setMin(double a, double b, double c) {
  double v[] = {a, b, c};
  return setChildValues(kMinimum, v, 3);
}
MStatus MFnNumericAttribute::setMax(double v) { return setChildValues(kMaximum, &v, 1); }
MStatus MFnNumericAttribute::setMax(double a, double b) {
  double v[] = {a, b};
  return setChildValues(kMaximum, v, 2);
}
MStatus MFnNumericAttribute::setMax(double a, double b, double c) {
  double v[] = {a, b, c};
  return setChildValues(kMaximum, v, 3);
}
MStatus MFnNumericAttribute::setSoftMin(double v) { return setChildValues(kSoftMinimum, &v, 1); }
MStatus MFnNumericAttribute::setSoftMax(double v) { return setChildValues(kSoftMaximum, &v, 1); }

// For a compound this returns the default of the first component only, so after setDefault(1.0,
// 2.0, 3.0) it yields 1. The float, int and bool overloads all read through this one.
MStatus MFnNumericAttribute::getDefault(double& value) const {
  mimpl::Attribute* a = attrOf(mObject);
  if (!a) return MStatus::kInvalidParameter;
  const mimpl::Attribute* source = a->children.empty() ? a : a->children[0].get();
  value = source->defaultValue.number;
  return MStatus::kSuccess;
}
// On failure the double overload leaves d at 0, so value becomes 0 here instead of staying as it
// was. The int overload does the same, and the bool one gives false.
MStatus MFnNumericAttribute::getDefault(float& value) const {
  double d = 0;
  MStatus s = getDefault(d);
  value = static_cast<float>(d);
  return s;
}
MStatus MFnNumericAttribute::getDefault(int& value) const {
  double d = 0;
  MStatus s = getDefault(d);
  // The cast drops the fraction toward zero, so a default of 2.9 reads as 2 and -2.9 as -2.
  value = static_cast<int>(d);
  return s;
}
MStatus MFnNumericAttribute::getDefault(bool& value) const {
  double d = 0;
  MStatus s = getDefault(d);
  value = d != 0.0;
  return s;
}
// Passed on as 1 or 0 so that it shares the numeric path; storeAs then converts it to the
// attribute's type.
MStatus MFnNumericAttribute::setDefault(bool v) {
  double d = v ? 1.0 : 0.0;
  return setChildValues(kDefaultValue, &d, 1);
}
MStatus MFnNumericAttribute::setDefault(int v) {
  double d = v;
  return setChildValues(kDefaultValue, &d, 1);
}
MStatus MFnNumericAttribute::setDefault(int a, int b) {
  double v[] = {double(a), double(b)};
  return setChildValues(kDefaultValue, v, 2);
}
MStatus MFnNumericAttribute::setDefault(int a, int b, int c) {
  double v[] = {double(a), double(b), double(c)};
  return setChildValues(kDefaultValue, v, 3);
}
MStatus MFnNumericAttribute::setDefault(float v) {
  double d = v;
  return setChildValues(kDefaultValue, &d, 1);
}
MStatus MFnNumericAttribute::setDefault(float a, float b) {
  double v[] = {a, b};
  return setChildValues(kDefaultValue, v, 2);
}
MStatus MFnNumericAttribute::setDefault(float a, float b, float c) {
  double v[] = {a, b, c};
  return setChildValues(kDefaultValue, v, 3);
}
MStatus MFnNumericAttribute::setDefault(double v) { return setChildValues(kDefaultValue, &v, 1); }
MStatus MFnNumericAttribute::setDefault(double a, double b) {
  double v[] = {a, b};
  return setChildValues(kDefaultValue, v, 2);
}
MStatus MFnNumericAttribute::setDefault(double a, double b, double c) {
  double v[] = {a, b, c};
  return setChildValues(kDefaultValue, v, 3);
}
// Succeeds only on an attribute with four components.
MStatus MFnNumericAttribute::setDefault(double a, double b, double c, double d) {
  double v[] = {a, b, c, d};
  return setChildValues(kDefaultValue, v, 4);
}

OPENMAYA_NAMESPACE_CLOSE
