/*
 * Builds attribute definitions and answers questions about their type, default and place in a
 * tree. The make functions fill in a new Attribute by kind, and addChild links such attributes
 * into trees that topLevel climbs and collectTree walks down. A kind of Numeric covers both
 * scalars and parents such as a float3 with three scalar children, so code that needs a scalar
 * must also look at the children. The numeric helpers split a vector type into a count and a
 * scalar type, and storeAs fits a double to what that scalar type can hold.
 */
#include "dg/attribute.h"

#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>

#include <algorithm>
#include <cmath>

namespace mimpl {

Object::~Object() = default;
// apiType is virtual, so this base test already matches the derived object's own type.
bool Object::hasFn(MFn::Type type) const { return type == apiType() || type == MFn::kBase; }

MFn::Type Attribute::apiType() const {
  switch (kind) {
    case AttrKind::Numeric: return MFn::kNumericAttribute;
    case AttrKind::Compound: return MFn::kCompoundAttribute;
    case AttrKind::Typed: return MFn::kTypedAttribute;
    case AttrKind::Message: return MFn::kMessageAttribute;
  }
  // Reached only when kind holds a value outside the four enumerators, since each case above
  // returns.
  return MFn::kAttribute;
}

// Widens the base test with kAttribute. A numeric parent such as a float3 matches
// kNumericAttribute and not kCompoundAttribute, because apiType goes by kind and not by whether
// there are children.
bool Attribute::hasFn(MFn::Type type) const {
  return type == MFn::kBase || type == MFn::kAttribute || type == apiType();
}

bool Attribute::hasCategory(const std::string& category) const {
  return std::find(categories.begin(), categories.end(), category) != categories.end();
}

// Follows the raw parent pointers up to the attribute that has none; an attribute without a parent
// returns itself.
const Attribute* Attribute::topLevel() const {
  const Attribute* a = this;
  while (a->parent) a = a->parent;
  return a;
}

// Each kind but Numeric returns before the last switch, so numericType is read only where it has a
// meaning. A type with no spelling here gives an empty string.
std::string Attribute::typeText() const {
  if (kind == AttrKind::Message) return "message";
  if (kind == AttrKind::Compound) return "compound";
  if (kind == AttrKind::Typed) {
    switch (dataType) {
      case MFnData::kString: return "string";
      case MFnData::kStringArray: return "stringArray";
      case MFnData::kDoubleArray: return "doubleArray";
      case MFnData::kIntArray: return "Int32Array";
      default: return "";
    }
  }
  switch (numericType) {
    case MFnNumericData::kBoolean: return "bool";
    case MFnNumericData::kByte: return "byte";
    case MFnNumericData::kChar: return "char";
    case MFnNumericData::kShort: return "short";
    case MFnNumericData::k2Short: return "short2";
    case MFnNumericData::k3Short: return "short3";
    case MFnNumericData::kInt: return "long";
    case MFnNumericData::k2Int: return "long2";
    case MFnNumericData::k3Int: return "long3";
    case MFnNumericData::kInt64: return "int64";
    case MFnNumericData::kFloat: return "float";
    case MFnNumericData::k2Float: return "float2";
    case MFnNumericData::k3Float: return usedAsColor ? "float3" : "float3";
    case MFnNumericData::kDouble: return "double";
    case MFnNumericData::k2Double: return "double2";
    case MFnNumericData::k3Double: return "double3";
    case MFnNumericData::k4Double: return "double4";
    default: return "";
  }
}

// An explicit default wins. Otherwise a scalar falls back to 0, a string to empty text and a
// string array to no entries. The rest, including numeric parents, messages and the number arrays,
// give an empty Value; a float3's defaults are found on its children.
Value Attribute::defaultOrEmpty() const {
  if (defaultValue.kind != Value::None) return defaultValue;
  if (kind == AttrKind::Numeric && children.empty()) return Value::ofNumber(0.0);
  if (kind == AttrKind::Typed && dataType == MFnData::kString) return Value::ofText("");
  if (kind == AttrKind::Typed && dataType == MFnData::kStringArray) return Value::ofTexts({});
  return Value();
}

// Types not listed count as one component, so unknown types are treated as scalars.
unsigned int numericComponents(int t) {
  switch (t) {
    case MFnNumericData::k2Short:
    case MFnNumericData::k2Int:
    case MFnNumericData::k2Float:
    case MFnNumericData::k2Double: return 2;
    case MFnNumericData::k3Short:
    case MFnNumericData::k3Int:
    case MFnNumericData::k3Float:
    case MFnNumericData::k3Double: return 3;
    case MFnNumericData::k4Double: return 4;
    default: return 1;
  }
}

// Goes with numericComponents: k3Float gives 3 there and kFloat here. Scalar types come back
// unchanged, so applying it twice does no harm.
int numericComponentType(int t) {
  switch (t) {
    case MFnNumericData::k2Short:
    case MFnNumericData::k3Short: return MFnNumericData::kShort;
    case MFnNumericData::k2Int:
    case MFnNumericData::k3Int: return MFnNumericData::kInt;
    case MFnNumericData::k2Float:
    case MFnNumericData::k3Float: return MFnNumericData::kFloat;
    case MFnNumericData::k2Double:
    case MFnNumericData::k3Double:
    case MFnNumericData::k4Double: return MFnNumericData::kDouble;
    default: return t;
  }
}

// Reduces to the component type first, so k3Short is integral because kShort is.
bool numericTypeIsIntegral(int t) {
  switch (numericComponentType(t)) {
    case MFnNumericData::kBoolean:
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kInt:
    case MFnNumericData::kInt64: return true;
    default: return false;
  }
}

// Integral types truncate toward zero and then clamp: as a byte, 300.7 becomes 300 and then 255,
// and as a short, -3.9 becomes -3. A vector type is handled as its component type.
double storeAs(int t, double v) {
  // Must come before the switch: NaN compares unequal to 0, so a boolean would store 1, and clamp
  // would hand NaN back.
  if (std::isnan(v) && numericTypeIsIntegral(t)) return 0.0;
  switch (numericComponentType(t)) {
    case MFnNumericData::kBoolean: return v != 0.0 ? 1.0 : 0.0;
    case MFnNumericData::kByte: return std::clamp(std::trunc(v), 0.0, 255.0);
    case MFnNumericData::kChar: return std::clamp(std::trunc(v), -128.0, 127.0);
    case MFnNumericData::kShort: return std::clamp(std::trunc(v), -32768.0, 32767.0);
    case MFnNumericData::kInt: return std::clamp(std::trunc(v), -2147483648.0, 2147483647.0);
    case MFnNumericData::kInt64: return std::trunc(v);
    // The round trip through float drops the extra precision, so 0.1 is kept as about 0.100000001.
    case MFnNumericData::kFloat: return static_cast<double>(static_cast<float>(v));
    default: return v;
  }
}

AttributePtr makeNumericAttribute(const std::string& longName, const std::string& shortName, int numericType,
                                  double defaultValue) {
  auto a = std::make_shared<Attribute>();
  a->kind = AttrKind::Numeric;
  a->longName = longName;
  a->shortName = shortName.empty() ? longName : shortName;
  a->numericType = numericType;
  // The default passes through storeAs, so it is already a value the type can hold: 5 on a boolean
  // becomes 1.
  a->defaultValue = Value::ofNumber(storeAs(numericType, defaultValue));
  return a;
}

// Needs one suffix per component, two for k2Double. With names size and sz, suffix X gives the
// child sizeX (or sizex when upperSuffixInLongName is false) with short name szx. The parent gets
// no default of its own; its children start at 0.
AttributePtr makeNumericCompound(const std::string& longName, const std::string& shortName, int numericType,
                                 const char* const* suffixes, bool upperSuffixInLongName) {
  auto a = std::make_shared<Attribute>();
  a->kind = AttrKind::Numeric;
  a->longName = longName;
  a->shortName = shortName.empty() ? longName : shortName;
  a->numericType = numericType;
  unsigned int n = numericComponents(numericType);
  for (unsigned int i = 0; i < n; ++i) {
    std::string suffix = suffixes[i];
    std::string lower = suffix;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto child = makeNumericAttribute(longName + (upperSuffixInLongName ? suffix : lower),
                                      a->shortName + lower, numericComponentType(numericType), 0.0);
    addChild(a, child);
  }
  return a;
}

AttributePtr makeCompoundAttribute(const std::string& longName, const std::string& shortName) {
  auto a = std::make_shared<Attribute>();
  a->kind = AttrKind::Compound;
  a->longName = longName;
  a->shortName = shortName.empty() ? longName : shortName;
  return a;
}

AttributePtr makeTypedAttribute(const std::string& longName, const std::string& shortName, int dataType) {
  auto a = std::make_shared<Attribute>();
  a->kind = AttrKind::Typed;
  a->longName = longName;
  a->shortName = shortName.empty() ? longName : shortName;
  a->dataType = dataType;
  return a;
}

AttributePtr makeMessageAttribute(const std::string& longName, const std::string& shortName) {
  auto a = std::make_shared<Attribute>();
  a->kind = AttrKind::Message;
  a->longName = longName;
  a->shortName = shortName.empty() ? longName : shortName;
  a->storable = false;
  return a;
}

// The parent owns the child through a shared pointer, while the child points back with a raw one,
// so there is no ownership cycle. The back pointer is valid only while the parent lives.
void addChild(const AttributePtr& parent, const AttributePtr& child) {
  child->parent = parent.get();
  parent->children.push_back(child);
}

// Appends to out without clearing it, so one vector can gather several trees. The pointers do not
// keep the tree alive.
void collectTree(Attribute* root, std::vector<Attribute*>& out) {
  out.push_back(root);
  for (auto& c : root->children) collectTree(c.get(), out);
}

}  // namespace mimpl
