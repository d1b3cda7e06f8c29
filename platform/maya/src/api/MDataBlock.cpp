// MDataBlock and MDataHandle: the view of a node's plugs that compute uses.
#include "dg/data.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MFloatVector.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MTime.h>
#include <maya/MVector.h>

#include <vector>

namespace mimpl {

// What a data handle shows: the plug's components as last loaded or stored, and one view of them per
// accessor type. A view that differs from the components when the handle is next used (or at
// setClean, or at the end of compute) was written through its reference and is stored.
struct HandleData {
  // Null for a default-constructed handle. Such a handle still hands out views, but they show
  // zeros or local values and nothing reaches a plug.
  std::shared_ptr<const PlugRef> ref;
  // Decides both directions: an output loads the stored value and writes back to the plug, while
  // an input loads an evaluated value and keeps later writes to itself.
  bool output = false;
  // The reference state against which the views are compared to detect a write. Held as double
  // whatever the attribute's own type.
  double components[3] = {0, 0, 0};
  std::string text;

  enum View : unsigned {
    kBool = 1 << 0,
    kInt = 1 << 1,
    kShort = 1 << 2,
    kFloat = 1 << 3,
    kDouble = 1 << 4,
    kFloat3 = 1 << 5,
    kDouble3 = 1 << 6,
    kInt3 = 1 << 7,
    kFloatVector = 1 << 8,
    kVector = 1 << 9,
    kText = 1 << 10
  };
  // Only views marked here are compared in writtenView, as no caller holds a reference to the
  // others.
  unsigned given = 0;  // the views handed out
  bool b = false;
  int i = 0;
  short s = 0;
  float f = 0;
  // The scalar and the vector accessors share this storage, so a write through asDouble also shows
  // in d3[0] of the kDouble3 view.
  double d3[3] = {0, 0, 0};  // asDouble, asDouble2 and asDouble3
  float f3[3] = {0, 0, 0};   // asFloat2 and asFloat3
  int i3[3] = {0, 0, 0};     // asInt2 and asInt3
  MFloatVector floatVector;
  MVector vector;
  MString string;
  // The data of child handles made from this one, which live as long as it does.
  std::vector<std::shared_ptr<HandleData>> children;

  Attribute* attribute() const { return ref ? ref->attribute() : nullptr; }
  bool numeric() const { return attribute() && attribute()->kind == AttrKind::Numeric; }
  bool typed() const { return attribute() && attribute()->kind == AttrKind::Typed; }

  // Called once, from the handle's constructor. With no plug or no node the members keep their
  // zero defaults, which already agree with each other.
  void load() {
    if (!ref || !ref->node) return;
    Attribute* a = attribute();
    PlugAddr p = ref->addr();
    // Inputs are evaluated; outputs show the stored value.
    auto get = [&](const PlugAddr& q) { return output ? storedValue(q) : readValue(q); };
    if (a->kind == AttrKind::Typed) {
      text = get(p).text;
    } else if (a->kind == AttrKind::Numeric) {
      // A numeric attribute without children is one number and leaves components[1] and [2] at 0.
      // A compound fills one component per child, up to the three that fit.
      if (a->children.empty())
        components[0] = get(p).number;
      else
        for (unsigned int k = 0; k < a->children.size() && k < 3; ++k) components[k] = get(childPlug(p, k)).number;
    }
    refreshViews();
  }

  // Sets every view handed out from the components, so that none reads as written.
  void refreshViews() {
    // The conversions narrow on purpose: a component of 2.7 shows as true, as int 2 and as the
    // nearest float. Since components keeps the double, reading through a narrow view does not
    // lose precision in the plug.
    b = components[0] != 0.0;
    i = static_cast<int>(components[0]);
    s = static_cast<short>(components[0]);
    f = static_cast<float>(components[0]);
    for (int k = 0; k < 3; ++k) {
      d3[k] = components[k];
      f3[k] = static_cast<float>(components[k]);
      i3[k] = static_cast<int>(components[k]);
    }
    floatVector = MFloatVector(f3[0], f3[1], f3[2]);
    vector = MVector(components[0], components[1], components[2]);
    string = MString(text.c_str(), static_cast<int>(text.size()));
  }

  // The components a written view carries, when one of the views handed out differs from them.
  bool writtenView(double out[3], unsigned int& count) const {
    // Each comparison first converts the component to the view's type, so narrowing is not
    // mistaken for a write. With component 2.7 the int view holds 2 and is compared with 2, which
    // is no write; after the caller assigns 5, the result is out[0] = 5 with count 1.
    const double* c = components;
    auto three = [&](double x, double y, double z) {
      out[0] = x;
      out[1] = y;
      out[2] = z;
      count = 3;
      return true;
    };
    auto one = [&](double x) {
      out[0] = x;
      count = 1;
      return true;
    };
    // The first view that differs wins and the rest are not looked at. Three-component views come
    // before scalars because storage is shared: if asDouble3 was handed out and its elements 0 and
    // 1 were changed, testing kDouble first could report element 0 alone and the other change
    // would be lost.
    if ((given & kFloatVector) &&
        floatVector != MFloatVector(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])))
      return three(floatVector.x, floatVector.y, floatVector.z);
    if ((given & kVector) && vector != MVector(c[0], c[1], c[2])) return three(vector.x, vector.y, vector.z);
    if ((given & kFloat3) && (f3[0] != static_cast<float>(c[0]) || f3[1] != static_cast<float>(c[1]) ||
                              f3[2] != static_cast<float>(c[2])))
      return three(f3[0], f3[1], f3[2]);
    if ((given & kDouble3) && (d3[0] != c[0] || d3[1] != c[1] || d3[2] != c[2])) return three(d3[0], d3[1], d3[2]);
    if ((given & kInt3) && (i3[0] != static_cast<int>(c[0]) || i3[1] != static_cast<int>(c[1]) ||
                            i3[2] != static_cast<int>(c[2])))
      return three(i3[0], i3[1], i3[2]);
    // From here on only one component is reported, so store leaves components[1] and [2] as they
    // were.
    if ((given & kFloat) && f != static_cast<float>(c[0])) return one(f);
    if ((given & kDouble) && d3[0] != c[0]) return one(d3[0]);
    if ((given & kInt) && i != static_cast<int>(c[0])) return one(i);
    if ((given & kShort) && s != static_cast<short>(c[0])) return one(s);
    if ((given & kBool) && b != (c[0] != 0.0)) return one(b ? 1.0 : 0.0);
    return false;
  }

  // Writes components into the plug (outputs only) and makes every view show them.
  void store(const double* values, unsigned int count) {
    // Components beyond count keep their values, and values beyond the third do not fit and are
    // not kept here.
    for (unsigned int k = 0; k < count && k < 3; ++k) components[k] = values[k];
    // For an input handle the write ends in the components above; the plug is not touched.
    if (output && numeric()) {
      Attribute* a = attribute();
      PlugAddr p = ref->addr();
      if (a->children.empty()) {
        storeValue(p, Value::ofNumber(components[0]));
      } else {
        // Bounded by both numbers: one value given to a three-child attribute sets child 0 only,
        // and three values given to a two-child attribute stop at child 1.
        for (unsigned int k = 0; k < a->children.size() && k < count; ++k)
          storeValue(childPlug(p, k), Value::ofNumber(values[k]));
      }
    }
    // Brings all views back in step with the components. Without it the written view would still
    // differ, and the next commit would store it again.
    refreshViews();
  }

  // The text counterpart of store. It reaches the plug only for an output on a typed attribute;
  // otherwise the text stays in the handle.
  void storeText(const std::string& value) {
    text = value;
    if (output && typed()) storeValue(ref->addr(), Value::ofText(text));
    refreshViews();
  }

  // Stores what was written through the references, here and in the children.
  void commit() {
    // Filled by writtenView only when it returns true, so they must not be used otherwise.
    double values[3];
    unsigned int count = 0;
    if (writtenView(values, count)) store(values, count);
    // Built with an explicit length, so a zero character inside the string does not cut the
    // comparison or the stored text short.
    if ((given & kText) && std::string(string.asChar(), string.length()) != text)
      storeText(std::string(string.asChar(), string.length()));
    // Child handles are not in the data block's own list. This recursion is how their pending
    // writes get stored when the block commits the parent.
    for (auto& child : children) child->commit();
  }

  // A view handed out: pending writes are taken first, so that handing it out loses none.
  template <class T>
  T& hand(View view, T& member) {
    // The commit has to come before the view is returned. After asInt() = 4, a call to asFloat()
    // first finds i at 4 against the old component, stores 4 and refreshes f to 4.0, so the new
    // reference starts from the written value.
    commit();
    given |= view;
    return member;
  }
};

}  // namespace mimpl

OPENMAYA_NAMESPACE_OPEN

using mimpl::PlugRef;

// The handles a data block gave out; what they hold is stored when the block goes away.
struct MDataBlock::GivenHandles {
  // Copies of a handle share one HandleData, so committing the copy kept here stores what a caller
  // wrote through its own, even if that one is already gone.
  std::vector<MDataHandle> handles;
  ~GivenHandles() {
    for (auto& h : handles) h.commit();
  }
};

MDataBlock::MDataBlock(std::shared_ptr<mimpl::Node> node)
    : mNode(std::move(node)), mGiven(std::make_shared<GivenHandles>()) {}

// Each handle the block gives out must pass through here. One that does not would lose writes made
// through its references unless it is committed in some other way.
MDataHandle MDataBlock::kept(const MDataHandle& handle) {
  mGiven->handles.push_back(handle);
  return handle;
}
// A copied block shares the list of given handles, so the pending writes are stored when the last
// copy is destroyed, not the first.
MDataBlock::MDataBlock(const MDataBlock& other) = default;
MDataBlock::~MDataBlock() = default;

// Accepts only an attribute that belongs to this block's node. A null object, an object of another
// kind or a foreign attribute gives a null plug and kInvalidParameter.
MPlug MDataBlock::plugOf(const MObject& attribute, MStatus* status) {
  auto* a = dynamic_cast<mimpl::Attribute*>(attribute.impl().get());
  if (!mNode || !a || !mNode->ownsAttribute(a)) {
    if (status) *status = MStatus::kInvalidParameter;
    return MPlug();
  }
  if (status) *status = MStatus::kSuccess;
  auto r = std::make_shared<PlugRef>();
  r->node = mNode;
  r->path = mimpl::pathOf(a);
  return MPlug(std::shared_ptr<const PlugRef>(r));
}

// A null plug still yields a handle, one whose isNull is true, so callers can use it without
// crashing but should check the status.
MDataHandle MDataBlock::inputValue(const MPlug& plug, MStatus* status) {
  if (status) *status = plug.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess;
  return kept(MDataHandle(plug.impl(), false));
}
MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* status) {
  return inputValue(plugOf(attribute, status), status && status->error() ? nullptr : status);
}
MDataHandle MDataBlock::outputValue(const MPlug& plug, MStatus* status) {
  if (status) *status = plug.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess;
  return kept(MDataHandle(plug.impl(), true));
}
MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* status) {
  return outputValue(plugOf(attribute, status), status && status->error() ? nullptr : status);
}
MStatus MDataBlock::setClean(const MPlug& plug) {
  if (plug.isNull()) return MStatus::kInvalidParameter;
  // All handles are committed, not only those on this plug, and before the mark is set, so the
  // plug is called clean only once the values written through references are in it.
  for (auto& h : mGiven->handles) h.commit();
  mimpl::markClean(plug.impl()->addr());
  return MStatus::kSuccess;
}
MStatus MDataBlock::setClean(const MObject& attribute) { return setClean(plugOf(attribute, nullptr)); }
// A null plug counts as not clean.
bool MDataBlock::isClean(const MPlug& plug) { return !plug.isNull() && !mimpl::isDirty(plug.impl()->addr()); }
bool MDataBlock::isClean(const MObject& attribute) { return isClean(plugOf(attribute, nullptr)); }

MDataHandle::MDataHandle() : mData(std::make_shared<mimpl::HandleData>()) {}
MDataHandle::MDataHandle(std::shared_ptr<const PlugRef> ref, bool forOutput) : mData(std::make_shared<mimpl::HandleData>()) {
  mData->ref = std::move(ref);
  mData->output = forOutput;
  // The value is taken here, not in the accessors. An input handle therefore causes evaluation
  // when it is made, and it does not follow later changes to the plug.
  mData->load();
}
// Copying shares the data rather than duplicating it: a value set through one copy is seen through
// the other.
MDataHandle::MDataHandle(const MDataHandle& other) = default;
MDataHandle& MDataHandle::operator=(const MDataHandle& other) = default;
MDataHandle::~MDataHandle() = default;

bool MDataHandle::isNull() const { return !mData->ref; }
void MDataHandle::commit() const { mData->commit(); }

using View = mimpl::HandleData::View;
bool& MDataHandle::asBool() const { return mData->hand(View::kBool, mData->b); }
int& MDataHandle::asInt() const { return mData->hand(View::kInt, mData->i); }
short& MDataHandle::asShort() const { return mData->hand(View::kShort, mData->s); }
float& MDataHandle::asFloat() const { return mData->hand(View::kFloat, mData->f); }
double& MDataHandle::asDouble() const { return mData->hand(View::kDouble, mData->d3[0]); }
// The two-element accessors return the first two elements of the three-element view. A write
// through them is therefore detected and stored as a three-component write, with the third element
// unchanged.
float2& MDataHandle::asFloat2() const { return reinterpret_cast<float2&>(asFloat3()); }
float3& MDataHandle::asFloat3() const { return mData->hand(View::kFloat3, mData->f3); }
double2& MDataHandle::asDouble2() const { return reinterpret_cast<double2&>(asDouble3()); }
double3& MDataHandle::asDouble3() const { return mData->hand(View::kDouble3, mData->d3); }
int2& MDataHandle::asInt2() const { return reinterpret_cast<int2&>(asInt3()); }
int3& MDataHandle::asInt3() const { return mData->hand(View::kInt3, mData->i3); }
MFloatVector& MDataHandle::asFloatVector() const { return mData->hand(View::kFloatVector, mData->floatVector); }
MVector& MDataHandle::asVector() const { return mData->hand(View::kVector, mData->vector); }
MString& MDataHandle::asString() const { return mData->hand(View::kText, mData->string); }
MObject MDataHandle::data() { return mData->ref ? MPlug(mData->ref).asMObject() : MObject(); }
// Pending writes are taken first, so asDouble() = 24 followed by asTime() gives 24 in the current
// UI unit, the unit setMTime stores in.
MTime MDataHandle::asTime() const {
  mData->commit();
  return MTime(mData->components[0], MTime::uiUnit());
}

void MDataHandle::store(const double* values, unsigned int count) {
  // Needed because store refreshes every view. If a caller writes 1, 2, 3 through asFloat3 and
  // then calls setFloat(9), this first saves all three, and the result is 9, 2, 3; without it the
  // 2 and 3 would be overwritten by the old components.
  mData->commit();
  mData->store(values, count);
}

void MDataHandle::set(bool v) { setBool(v); }
void MDataHandle::set(int v) { setInt(v); }
void MDataHandle::set(short v) { setShort(v); }
void MDataHandle::set(float v) { setFloat(v); }
void MDataHandle::set(double v) { setDouble(v); }
void MDataHandle::set(float a, float b) { set2Float(a, b); }
void MDataHandle::set(float a, float b, float c) { set3Float(a, b, c); }
void MDataHandle::set(double a, double b) { set2Double(a, b); }
void MDataHandle::set(double a, double b, double c) { set3Double(a, b, c); }
void MDataHandle::set(int a, int b) { set2Int(a, b); }
void MDataHandle::set(int a, int b, int c) { set3Int(a, b, c); }
void MDataHandle::set(const MFloatVector& v) { setMFloatVector(v); }
void MDataHandle::set(const MVector& v) { setMVector(v); }
void MDataHandle::set(const MTime& v) { setMTime(v); }
void MDataHandle::set(const MString& v) { setString(v); }
void MDataHandle::setBool(bool v) {
  double d = v ? 1 : 0;
  store(&d, 1);
}
void MDataHandle::setShort(short v) {
  double d = v;
  store(&d, 1);
}
void MDataHandle::setInt(int v) {
  double d = v;
  store(&d, 1);
}
void MDataHandle::setFloat(float v) {
  double d = v;
  store(&d, 1);
}
void MDataHandle::setDouble(double v) { store(&v, 1); }
void MDataHandle::setMFloatVector(const MFloatVector& v) { set3Float(v.x, v.y, v.z); }
void MDataHandle::setMVector(const MVector& v) { set3Double(v.x, v.y, v.z); }
// Converted to the UI unit, because the plug holds a bare number and asTime reads it back in that
// unit.
void MDataHandle::setMTime(const MTime& v) { setDouble(v.as(MTime::uiUnit())); }
void MDataHandle::set2Float(float a, float b) {
  double d[] = {a, b};
  store(d, 2);
}
void MDataHandle::set3Float(float a, float b, float c) {
  double d[] = {a, b, c};
  store(d, 3);
}
void MDataHandle::set2Double(double a, double b) {
  double d[] = {a, b};
  store(d, 2);
}
void MDataHandle::set3Double(double a, double b, double c) {
  double d[] = {a, b, c};
  store(d, 3);
}
void MDataHandle::set2Int(int a, int b) {
  // The casts are spelled out because brace initialisation rejects int to double as a narrowing
  // conversion; float to double needs none.
  double d[] = {double(a), double(b)};
  store(d, 2);
}
void MDataHandle::set3Int(int a, int b, int c) {
  double d[] = {double(a), double(b), double(c)};
  store(d, 3);
}
void MDataHandle::setString(const MString& v) {
  // Stores pending numeric or text writes before the text is replaced and the views are refreshed.
  mData->commit();
  mData->storeText(std::string(v.asChar(), v.length()));
}
MStatus MDataHandle::setMObject(const MObject& data) {
  if (!mData->ref) return MStatus::kInvalidParameter;
  // A null object or one that is not data ends in the same error, before anything has been
  // committed.
  auto* d = dynamic_cast<mimpl::Data*>(data.impl().get());
  if (!d) return MStatus::kInvalidParameter;
  mData->commit();
  if (d->kind == MFn::kNumericData) {
    mData->store(d->numbers.data(), static_cast<unsigned int>(d->numbers.size()));
  } else if (d->kind == MFn::kStringData) {
    mData->storeText(d->value.text);
  } else {
    // Other kinds of data have no view in the handle, so the value goes straight to the plug.
    mimpl::storeValue(mData->ref->addr(), d->value);
  }
  return MStatus::kSuccess;
}

MDataHandle MDataHandle::child(const MObject& attribute) {
  if (!mData->ref) return MDataHandle();
  auto& kids = mData->attribute()->children;
  for (unsigned int i = 0; i < kids.size(); ++i) {
    // Matched by identity, not by name: the object must be the very attribute held by this
    // compound. With no match the loop ends and a null handle is returned.
    if (kids[i].get() == attribute.impl().get()) {
      auto r = std::make_shared<PlugRef>();
      r->node = mData->ref->node;
      r->path = mimpl::childPlug(mData->ref->addr(), i).path;
      // The child takes over the parent's direction, so children of an output are writable and
      // children of an input are evaluated.
      MDataHandle handle(std::shared_ptr<const PlugRef>(r), mData->output);
      // Lets a commit on the parent reach the child. Without it, writes through the child's
      // references would be lost once the child handle goes away.
      mData->children.push_back(handle.mData);
      return handle;
    }
  }
  return MDataHandle();
}
MDataHandle MDataHandle::child(const MPlug& plug) { return child(plug.attribute()); }
void MDataHandle::setClean() {
  if (!mData->ref) return;
  // Must precede the marking, for the same reason as in the data block's setClean.
  mData->commit();
  mimpl::markClean(mData->ref->addr());
  mimpl::Attribute* a = mData->attribute();
  // The direct children are marked one by one, since each has a plug address of its own.
  for (unsigned int i = 0; i < a->children.size(); ++i) mimpl::markClean(mimpl::childPlug(mData->ref->addr(), i));
}

OPENMAYA_NAMESPACE_CLOSE
