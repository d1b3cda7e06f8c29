/*
 * Implements plugs as handles: an MPlug holds a shared, constant PlugRef made of a node and a path
 * to an attribute on it. Methods first test the handle with usable(), report through the optional
 * status, then pass the address to the mimpl graph functions that do the work. Navigation such as
 * parent(), child() and source() doesn't alter the plug but wraps a new address in a new MPlug.
 * Values pass through readNumber() and writeNumber() for numbers, with separate paths for strings
 * and data objects.
 */
#include "dg/connections.h"
#include "dg/data.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "messages/callbacks.h"
#include "system/session.h"

#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MIntArray.h>
#include <maya/MNodeMessage.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MTime.h>

#include <cmath>

OPENMAYA_NAMESPACE_OPEN

using mimpl::PlugRef;

namespace {
// The ref becomes const once returned, which lets copies of an MPlug share it: no copy can change
// the node or path under another.
std::shared_ptr<const PlugRef> makeRef(const mimpl::NodePtr& node, mimpl::Path path) {
  auto r = std::make_shared<PlugRef>();
  r->node = node;
  r->path = std::move(path);
  return r;
}
// Turns a graph address into a plug. self() supplies the node pointer that the new ref keeps.
MPlug wrap(const mimpl::PlugAddr& a) { return MPlug(makeRef(a.node->self(), a.path)); }
void report(MStatus* status, bool ok) {
  if (status) *status = ok ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
// Tests run left to right so that a null ref or node is not dereferenced. The alive flag is needed
// because the ref's own pointer keeps the node object in memory, so the pointer stays non-null
// after the node is gone.
bool usable(const std::shared_ptr<const PlugRef>& r) { return r && r->node && r->node->alive && !r->path.empty(); }

// Accepts numeric leaves only. An array plug is refused because it stands for a set of elements,
// so the caller must pick an element first. Numbers of each width are stored as double.
MStatus writeNumber(const std::shared_ptr<const PlugRef>& r, double v) {
  if (!usable(r)) return MStatus::kInvalidParameter;
  mimpl::Attribute* a = r->attribute();
  if (!a->isNumericLeaf() || mimpl::isArrayPlug(r->addr())) return MStatus::kInvalidParameter;
  mimpl::setValue(r->addr(), mimpl::Value::ofNumber(v));
  return MStatus::kSuccess;
}

// A compound is refused since its numbers sit on its children. If the value read isn't a Number,
// the result is 0.0 with a success status, so success means that the plug is of the right kind,
// not that a number was stored.
double readNumber(const std::shared_ptr<const PlugRef>& r, MStatus* status) {
  if (!usable(r) || r->attribute()->kind != mimpl::AttrKind::Numeric || !r->attribute()->children.empty()) {
    report(status, false);
    return 0.0;
  }
  mimpl::Value v = mimpl::readValue(r->addr());
  report(status, true);
  return v.kind == mimpl::Value::Number ? v.number : 0.0;
}
}  // namespace

MPlug::MPlug() = default;
// The plug stays null when either object is of the wrong kind or the attribute doesn't belong to
// the node. No status is given, so callers find out through isNull().
MPlug::MPlug(const MObject& node, const MObject& attribute) {
  auto n = std::dynamic_pointer_cast<mimpl::Node>(node.impl());
  auto* a = dynamic_cast<mimpl::Attribute*>(attribute.impl().get());
  if (n && a && n->ownsAttribute(a)) mRef = makeRef(n, mimpl::pathOf(a));
}
MPlug::MPlug(const MPlug& other) = default;
MPlug& MPlug::operator=(const MPlug& other) = default;
MPlug::~MPlug() = default;
MPlug::MPlug(std::shared_ptr<const PlugRef> ref) : mRef(std::move(ref)) {}
const std::shared_ptr<const PlugRef>& MPlug::impl() const { return mRef; }

// Status is success even for a null plug, as being null is a valid answer here. A plug that was
// fine earlier turns null once its node is no longer alive.
bool MPlug::isNull(MStatus* status) const {
  report(status, true);
  return !usable(mRef);
}
MObject MPlug::attribute(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) ? MObject(mRef->attribute()->shared_from_this()) : MObject();
}
MObject MPlug::node(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) ? MObject(mRef->node) : MObject();
}
MString MPlug::name(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) ? MString(mimpl::plugFullName(mRef->addr()).c_str()) : MString();
}
// The three unnamed flags have no effect. With includeNodeName the node's name and a dot go in
// front, so "translateX" on a node "ball" becomes "ball.translateX".
MString MPlug::partialName(bool includeNodeName, bool, bool, bool, bool useFullAttributePath, bool useLongNames,
                           MStatus* status) const {
  report(status, usable(mRef));
  if (!usable(mRef)) return MString();
  std::string text = mimpl::plugPathName(mRef->addr(), useLongNames, useFullAttributePath, true);
  if (includeNodeName) text = mRef->node->name + "." + text;
  return MString(text.c_str());
}
MString MPlug::info(MStatus* status) const { return name(status); }

// As in the queries below, false can mean either "no" or "unusable plug", and only the status
// tells them apart.
bool MPlug::isDynamic(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) && mRef->node->isDynamic(mRef->attribute());
}
bool MPlug::isCompound(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) && mRef->attribute()->isCompound();
}
bool MPlug::isArray(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) && mimpl::isArrayPlug(mRef->addr());
}
bool MPlug::isElement(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) && mimpl::isElementPlug(mRef->addr());
}
bool MPlug::isChild(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) && mimpl::isChildPlug(mRef->addr());
}
bool MPlug::isKeyable(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) && mRef->attribute()->keyable;
}
// Looks at the slot for this exact path, so a lock on the parent plug isn't reflected. A path that
// has no slot counts as unlocked.
bool MPlug::isLocked(MStatus* status) const {
  report(status, usable(mRef));
  if (!usable(mRef)) return false;
  const mimpl::Slot* s = mRef->node->findSlot(mRef->path);
  return s && s->locked;
}
// The flag is set before the callback fires, so a listener that asks isLocked() gets the new
// state. The event is sent even if the state was already the same.
MStatus MPlug::setLocked(bool locked) {
  if (!usable(mRef)) return MStatus::kInvalidParameter;
  mRef->node->slot(mRef->path).locked = locked;
  mimpl::Session::get().callbacks.fireAttributeChanged(
      mRef->node.get(), locked ? MNodeMessage::kAttributeLocked : MNodeMessage::kAttributeUnlocked, mRef->addr(), nullptr);
  return MStatus::kSuccess;
}
// The flag lives on the attribute rather than on the path, unlike the lock. Setting it through one
// element of an array therefore shows on the other elements too.
MStatus MPlug::setKeyable(bool keyable) {
  if (!usable(mRef)) return MStatus::kInvalidParameter;
  mRef->attribute()->keyable = keyable;
  mimpl::Session::get().callbacks.fireAttributeChanged(
      mRef->node.get(), keyable ? MNodeMessage::kAttributeKeyable : MNodeMessage::kAttributeUnkeyable, mRef->addr(), nullptr);
  return MStatus::kSuccess;
}

// A plug without a parent gives a null plug and a failing status.
MPlug MPlug::parent(MStatus* status) const {
  mimpl::PlugAddr p;
  bool ok = usable(mRef) && mimpl::parentPlug(mRef->addr(), p);
  report(status, ok);
  return ok ? wrap(p) : MPlug();
}
unsigned int MPlug::numChildren(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) ? static_cast<unsigned int>(mRef->attribute()->children.size()) : 0;
}
// An array plug is refused although numChildren() still counts its attribute's children. For an
// array of compounds with three children, numChildren() gives 3 but child(0) fails until an
// element has been chosen.
MPlug MPlug::child(unsigned int index, MStatus* status) const {
  bool ok = usable(mRef) && index < mRef->attribute()->children.size() && !mimpl::isArrayPlug(mRef->addr());
  report(status, ok);
  return ok ? wrap(mimpl::childPlug(mRef->addr(), index)) : MPlug();
}
// Finds the child by object identity, not by name, and then leaves the array check to the index
// overload.
MPlug MPlug::child(const MObject& attribute, MStatus* status) const {
  if (usable(mRef)) {
    auto& kids = mRef->attribute()->children;
    for (unsigned int i = 0; i < kids.size(); ++i)
      if (kids[i].get() == attribute.impl().get()) return child(i, status);
  }
  report(status, false);
  return MPlug();
}
MPlug MPlug::array(MStatus* status) const {
  bool ok = usable(mRef) && mimpl::isElementPlug(mRef->addr());
  report(status, ok);
  return ok ? wrap(mimpl::arrayOfElement(mRef->addr())) : MPlug();
}
// Counts existing elements, not the highest index: with elements at 0 and 5 the answer is 2.
unsigned int MPlug::numElements(MStatus* status) const {
  bool ok = usable(mRef) && mimpl::isArrayPlug(mRef->addr());
  report(status, ok);
  return ok ? static_cast<unsigned int>(mimpl::existingElements(mRef->addr()).size()) : 0;
}
unsigned int MPlug::evaluateNumElements(MStatus* status) const { return numElements(status); }
// The element need not exist yet, as no check is made against existing ones. The bound keeps the
// index inside the int that the path stores, so the cast can't turn negative.
MPlug MPlug::elementByLogicalIndex(unsigned int index, MStatus* status) const {
  bool ok = usable(mRef) && mimpl::isArrayPlug(mRef->addr()) && index < 0x7FFFFFFFu;
  report(status, ok);
  return ok ? wrap(mimpl::elementPlug(mRef->addr(), static_cast<int>(index))) : MPlug();
}
// Maps a position among existing elements to its logical index. With elements at 2 and 5, physical
// index 1 gives the plug at logical index 5, and physical index 2 fails.
MPlug MPlug::elementByPhysicalIndex(unsigned int index, MStatus* status) const {
  std::vector<int> indices = usable(mRef) ? mimpl::existingElements(mRef->addr()) : std::vector<int>{};
  bool ok = usable(mRef) && mimpl::isArrayPlug(mRef->addr()) && index < indices.size();
  report(status, ok);
  return ok ? wrap(mimpl::elementPlug(mRef->addr(), indices[index])) : MPlug();
}
unsigned int MPlug::logicalIndex(MStatus* status) const {
  bool ok = usable(mRef) && mimpl::isElementPlug(mRef->addr());
  report(status, ok);
  return ok ? static_cast<unsigned int>(mRef->path.back().index) : 0;
}
// indices is cleared first, so a failing call leaves it empty and returns 0.
unsigned int MPlug::getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status) const {
  indices.clear();
  bool ok = usable(mRef) && mimpl::isArrayPlug(mRef->addr());
  report(status, ok);
  if (ok)
    for (int i : mimpl::existingElements(mRef->addr())) indices.append(i);
  return indices.length();
}
// Takes a physical index, not a logical one. There is no status here, so an index out of range
// shows as a null plug.
MPlug MPlug::operator[](unsigned int physicalIndex) const { return elementByPhysicalIndex(physicalIndex); }

// Both calls report the same status, since it depends on the plug being usable and not on the
// connection. Skipping the second call therefore leaves the status right.
bool MPlug::isConnected(MStatus* status) const { return isDestination(status) || isSource(status); }
bool MPlug::isDestination(MStatus* status) const {
  report(status, usable(mRef));
  mimpl::PlugAddr s;
  return usable(mRef) && mimpl::directSource(mRef->addr(), s);
}
bool MPlug::isSource(MStatus* status) const {
  report(status, usable(mRef));
  return usable(mRef) && !mimpl::destinations(mRef->addr()).empty();
}
MPlug MPlug::source(MStatus* status) const {
  mimpl::PlugAddr s;
  bool ok = usable(mRef) && mimpl::directSource(mRef->addr(), s);
  // Reports usable() rather than ok, because having no source is a normal answer: an unconnected
  // plug gives a null plug with success.
  report(status, usable(mRef));
  return ok ? wrap(s) : MPlug();
}
// The return value tells whether there are destinations, and the status whether the plug could be
// asked.
bool MPlug::destinations(MPlugArray& plugs, MStatus* status) const {
  plugs.clear();
  report(status, usable(mRef));
  if (!usable(mRef)) return false;
  for (auto& d : mimpl::destinations(mRef->addr())) plugs.append(wrap(d));
  return plugs.length() > 0;
}
// The source goes in before the destinations. With both flags set, a plug with one source and two
// destinations yields three entries, the source at index 0.
bool MPlug::connectedTo(MPlugArray& plugs, bool asDestination, bool asSource, MStatus* status) const {
  plugs.clear();
  report(status, usable(mRef));
  if (!usable(mRef)) return false;
  mimpl::PlugAddr s;
  if (asDestination && mimpl::directSource(mRef->addr(), s)) plugs.append(wrap(s));
  if (asSource)
    for (auto& d : mimpl::destinations(mRef->addr())) plugs.append(wrap(d));
  return plugs.length() > 0;
}

// data is overwritten even on failure and is then a null object, which is how the failure is
// detected.
MStatus MPlug::getValue(MObject& data) const {
  data = asMObject();
  return data.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess;
}
// Like the overloads below, this assigns v before returning the status, so on failure the caller's
// old value is replaced by the fallback of the as-method, here 0.0.
MStatus MPlug::getValue(double& v) const {
  MStatus s;
  v = asDouble(&s);
  return s;
}
MStatus MPlug::getValue(float& v) const {
  MStatus s;
  v = asFloat(&s);
  return s;
}
MStatus MPlug::getValue(int& v) const {
  MStatus s;
  v = asInt(&s);
  return s;
}
MStatus MPlug::getValue(short& v) const {
  MStatus s;
  v = asShort(&s);
  return s;
}
MStatus MPlug::getValue(bool& v) const {
  MStatus s;
  v = asBool(&s);
  return s;
}
MStatus MPlug::getValue(MString& v) const {
  MStatus s;
  v = asString(&s);
  return s;
}
MStatus MPlug::getValue(MTime& v) const {
  MStatus s;
  v = asMTime(&s);
  return s;
}
MStatus MPlug::setValue(const MObject& data) { return setMObject(data); }
MStatus MPlug::setValue(double v) { return setDouble(v); }
MStatus MPlug::setValue(float v) { return setFloat(v); }
MStatus MPlug::setValue(int v) { return setInt(v); }
MStatus MPlug::setValue(short v) { return setShort(v); }
MStatus MPlug::setValue(bool v) { return setBool(v); }
MStatus MPlug::setValue(const MString& v) { return setString(v); }
// Without this overload a string literal would pick setValue(bool), since C++ prefers the built-in
// pointer-to-bool conversion to building an MString.
MStatus MPlug::setValue(const char* v) { return setString(MString(v)); }
MStatus MPlug::setValue(const MTime& v) { return setMTime(v); }

double MPlug::asDouble(MStatus* status) const { return readNumber(mRef, status); }
float MPlug::asFloat(MStatus* status) const { return static_cast<float>(readNumber(mRef, status)); }
int MPlug::asInt(MStatus* status) const {
  double v = readNumber(mRef, status);
  // Converting a double outside the int range is undefined in C++, so the value is clamped first:
  // 3e9 gives 2147483647. The cast drops the fraction, so 2.9 gives 2. NaN and infinities give 0
  // and are not clamped.
  return std::isfinite(v) ? static_cast<int>(std::fmax(std::fmin(v, 2147483647.0), -2147483648.0)) : 0;
}
short MPlug::asShort(MStatus* status) const { return static_cast<short>(asInt(status)); }
bool MPlug::asBool(MStatus* status) const { return readNumber(mRef, status) != 0.0; }
// Reads the stored number as a count of the current UI time unit, which matches how setMTime()
// writes it.
MTime MPlug::asMTime(MStatus* status) const { return MTime(readNumber(mRef, status), MTime::uiUnit()); }
// Numeric plugs fail here; their value is not turned into text.
MString MPlug::asString(MStatus* status) const {
  bool ok = usable(mRef) && mRef->attribute()->kind == mimpl::AttrKind::Typed &&
            mRef->attribute()->dataType == MFnData::kString;
  report(status, ok);
  return ok ? MString(mimpl::readValue(mRef->addr()).text.c_str()) : MString();
}

// Packs the value into a new Data object. Strings, string arrays and numeric compounds are
// supported, while a plain number is refused and must be read with asDouble() or its relatives.
MObject MPlug::asMObject(MStatus* status) const {
  if (!usable(mRef)) {
    report(status, false);
    return MObject();
  }
  mimpl::Attribute* a = mRef->attribute();
  auto d = std::make_shared<mimpl::Data>();
  if (a->kind == mimpl::AttrKind::Typed && (a->dataType == MFnData::kString || a->dataType == MFnData::kStringArray)) {
    d->kind = a->dataType == MFnData::kString ? MFn::kStringData : MFn::kStringArrayData;
    d->value = mimpl::readValue(mRef->addr());
    // A plug without a stored value still yields a data object, filled from the attribute's
    // default.
    if (d->value.kind == mimpl::Value::None) d->value = a->defaultOrEmpty();
  } else if (a->kind == mimpl::AttrKind::Numeric && !a->children.empty()) {
    d->kind = MFn::kNumericData;
    d->numericType = a->numericType;
    // Numbers are pushed in child order, the same order in which setMObject() hands them back.
    for (unsigned int i = 0; i < a->children.size(); ++i)
      d->numbers.push_back(mimpl::readValue(mimpl::childPlug(mRef->addr(), i)).number);
  } else {
    report(status, false);
    return MObject();
  }
  report(status, true);
  return MObject(d);
}

MStatus MPlug::setDouble(double v) { return writeNumber(mRef, v); }
MStatus MPlug::setFloat(float v) { return writeNumber(mRef, v); }
MStatus MPlug::setInt(int v) { return writeNumber(mRef, v); }
MStatus MPlug::setShort(short v) { return writeNumber(mRef, v); }
MStatus MPlug::setBool(bool v) { return writeNumber(mRef, v ? 1.0 : 0.0); }
MStatus MPlug::setMTime(const MTime& v) { return writeNumber(mRef, v.as(MTime::uiUnit())); }
MStatus MPlug::setString(const MString& v) {
  if (!usable(mRef) || mRef->attribute()->kind != mimpl::AttrKind::Typed ||
      mRef->attribute()->dataType != MFnData::kString)
    return MStatus::kInvalidParameter;
  mimpl::setValue(mRef->addr(), mimpl::Value::ofText(v.asChar()));
  return MStatus::kSuccess;
}
// The inverse of asMObject(). The data's kind must match the attribute exactly; nothing is
// converted.
MStatus MPlug::setMObject(const MObject& data) {
  auto* d = dynamic_cast<mimpl::Data*>(data.impl().get());
  if (!usable(mRef) || !d) return MStatus::kInvalidParameter;
  mimpl::Attribute* a = mRef->attribute();
  if (a->kind == mimpl::AttrKind::Typed) {
    bool fits = (a->dataType == MFnData::kString && d->kind == MFn::kStringData) ||
                (a->dataType == MFnData::kStringArray && d->kind == MFn::kStringArrayData);
    if (!fits) return MStatus::kInvalidParameter;
    mimpl::setValue(mRef->addr(), d->value);
    return MStatus::kSuccess;
  }
  // The count is compared before the loop, so a mismatch writes nothing: a compound with three
  // children takes exactly three numbers. Each child is then set by its own setValue() call.
  if (a->kind == mimpl::AttrKind::Numeric && !a->children.empty() && d->kind == MFn::kNumericData &&
      d->numbers.size() == a->children.size()) {
    for (unsigned int i = 0; i < a->children.size(); ++i)
      mimpl::setValue(mimpl::childPlug(mRef->addr(), i), mimpl::Value::ofNumber(d->numbers[i]));
    return MStatus::kSuccess;
  }
  return MStatus::kInvalidParameter;
}

// Compares node and path without asking usable(). Two default plugs are equal, but a plug whose
// node has died doesn't equal a default one, though isNull() is true for both.
bool MPlug::operator==(const MPlug& other) const {
  if (!mRef || !other.mRef) return !mRef && !other.mRef;
  return mRef->node == other.mRef->node && mRef->path == other.mRef->path;
}
bool MPlug::operator!=(const MPlug& other) const { return !(*this == other); }
// An unusable plug matches no attribute, not even a null MObject.
bool MPlug::operator==(const MObject& attribute) const {
  return usable(mRef) && mRef->attribute() == attribute.impl().get();
}
bool MPlug::operator!=(const MObject& attribute) const { return !(*this == attribute); }

OPENMAYA_NAMESPACE_CLOSE
