/*
 * Creates animation curves and edits their keys. The function set holds just the curve's node: a
 * key query checks that node with curveOf and reads the full key list from it, and an edit writes
 * the full list back through writeKeys. Key indices are therefore positions in time order and can
 * shift after an edit. Times come in and go out as MTime but are stored as plain numbers in the UI
 * time unit.
 */
#include "anim/animcurve.h"
#include "dg/connections.h"
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MDGModifier.h>
#include <maya/MFnAnimCurve.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Gives null for an object that is not a node, is no longer alive or is not a curve. Testing again
// on each call makes a set whose curve has died report kInvalidParameter instead of using it.
mimpl::Node* curveOf(const MObject& o) {
  auto* n = dynamic_cast<mimpl::Node*>(o.impl().get());
  return n && n->alive && mimpl::isAnimCurve(n) ? n : nullptr;
}
void report(MStatus* status, bool ok) {
  if (status) *status = ok ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
const char* curveTypeName(MFnAnimCurve::AnimCurveType type) {
  switch (type) {
    case MFnAnimCurve::kAnimCurveTL: return "animCurveTL";
    case MFnAnimCurve::kAnimCurveTA: return "animCurveTA";
    // Types other than TL and TA become a unitless curve.
    default: return "animCurveTU";
  }
}
}  // namespace

MFnAnimCurve::MFnAnimCurve() = default;
MFnAnimCurve::MFnAnimCurve(const MObject& node, MStatus* status) {
  MStatus s = setObject(node);
  if (status) *status = s;
}
MFnAnimCurve::MFnAnimCurve(const MPlug& plug, MStatus* status) {
  // Only a curve connected straight to the plug is accepted. Without one, setObject is not called.
  mimpl::Node* curve = plug.isNull() ? nullptr : mimpl::drivingCurve(plug.impl()->addr());
  MStatus s = curve ? setObject(MObject(curve->self())) : MStatus(MStatus::kInvalidParameter);
  if (status) *status = s;
}
MFn::Type MFnAnimCurve::type() const { return MFn::kAnimCurve; }
MStatus MFnAnimCurve::setObject(const MObject& o) { return attach(o, curveOf(o) != nullptr); }

MObject MFnAnimCurve::create(const MPlug& plug, MDGModifier* modifier, MStatus* status) {
  return create(plug, kAnimCurveUnknown, modifier, status);
}

MObject MFnAnimCurve::create(const MPlug& plug, AnimCurveType type, MDGModifier* modifier, MStatus* status) {
  // Plugs that are not a single number are refused, and so is a plug that a curve already drives.
  // The tests come before anything is created, so a refusal leaves the scene and mObject
  // unchanged.
  if (plug.isNull() || !plug.impl()->attribute()->isNumericLeaf() || mimpl::drivingCurve(plug.impl()->addr())) {
    report(status, false);
    return MObject();
  }
  const char* name = type == kAnimCurveUnknown ? mimpl::curveTypeFor(plug.impl()->addr()) : curveTypeName(type);
  MDGModifier own;
  // With a caller's modifier, the rename and the connection below wait for the caller's doIt();
  // otherwise the local modifier carries them out before this method returns.
  MDGModifier& m = modifier ? *modifier : own;
  MStatus s;
  MObject curve = m.createNode(MString(name), &s);
  if (!s) {
    report(status, false);
    return MObject();
  }
  auto* node = dynamic_cast<mimpl::Node*>(curve.impl().get());
  const mimpl::PlugRef& target = *plug.impl();
  // For the plug translateX on a node named ball, the curve is named ball_translateX.
  m.renameNode(curve, MString((target.node->name + "_" + target.attribute()->longName).c_str()));
  auto out = std::make_shared<mimpl::PlugRef>();
  out->node = node->self();
  out->path = mimpl::pathOf(mimpl::curveOutput(node));
  m.connect(MPlug(std::shared_ptr<const mimpl::PlugRef>(out)), plug);
  if (!modifier) own.doIt();
  mObject = curve;
  report(status, true);
  return curve;
}

MObject MFnAnimCurve::create(AnimCurveType type, MDGModifier* modifier, MStatus* status) {
  MDGModifier own;
  MDGModifier& m = modifier ? *modifier : own;
  MStatus s;
  MObject curve = m.createNode(MString(curveTypeName(type)), &s);
  if (!modifier) own.doIt();
  // Unlike the plug version, a failure here replaces the set's object with a null one.
  mObject = s ? curve : MObject();
  report(status, s == MStatus::kSuccess);
  return mObject;
}

MFnAnimCurve::AnimCurveType MFnAnimCurve::animCurveType(MStatus* status) const {
  mimpl::Node* c = curveOf(mObject);
  report(status, c != nullptr);
  if (!c) return kAnimCurveUnknown;
  if (c->type->name == "animCurveTL") return kAnimCurveTL;
  if (c->type->name == "animCurveTA") return kAnimCurveTA;
  return kAnimCurveTU;
}

unsigned int MFnAnimCurve::numKeys(MStatus* status) const {
  mimpl::Node* c = curveOf(mObject);
  report(status, c != nullptr);
  return c ? static_cast<unsigned int>(mimpl::readKeys(c).size()) : 0;
}
unsigned int MFnAnimCurve::numKeyframes(MStatus* status) const { return numKeys(status); }

unsigned int MFnAnimCurve::addKey(const MTime& time, double value, TangentType inType, TangentType outType,
                                  MAnimCurveChange*, MStatus* status) {
  mimpl::Node* c = curveOf(mObject);
  if (!c) {
    report(status, false);
    return 0;
  }
  std::vector<mimpl::Key> keys = mimpl::readKeys(c);
  mimpl::Key k;
  k.time = time.as(MTime::uiUnit());
  k.value = value;
  k.inType = inType == kTangentGlobal ? kTangentAuto : inType;
  k.outType = outType == kTangentGlobal ? kTangentAuto : outType;
  // Two keys at one time are refused; the comparison is exact, after conversion to the UI unit.
  // The 0 returned on failure is also a valid index, so callers need the status to tell them
  // apart.
  for (auto& existing : keys) {
    if (existing.time == k.time) {
      report(status, false);
      return 0;
    }
  }
  keys.push_back(k);
  mimpl::writeKeys(c, keys);
  // writeKeys sorts the list, so the new key's place is found by reading it back. Adding time 5 to
  // keys at 1 and 10 stores 1, 5, 10 and returns 1.
  unsigned int index = 0;
  for (auto& key : mimpl::readKeys(c)) {
    if (key.time == k.time) break;
    ++index;
  }
  report(status, true);
  return index;
}

MStatus MFnAnimCurve::addKeyframe(const MTime& time, double value, MAnimCurveChange* change) {
  MStatus s;
  addKey(time, value, kTangentGlobal, kTangentGlobal, change, &s);
  return s;
}

MStatus MFnAnimCurve::remove(unsigned int index, MAnimCurveChange*) {
  mimpl::Node* c = curveOf(mObject);
  // A missing curve gives an empty list, so the range test below rejects every index and writeKeys
  // is not reached with a null node.
  std::vector<mimpl::Key> keys = c ? mimpl::readKeys(c) : std::vector<mimpl::Key>{};
  if (index >= keys.size()) return MStatus::kInvalidParameter;
  keys.erase(keys.begin() + index);
  mimpl::writeKeys(c, keys);
  return MStatus::kSuccess;
}

bool MFnAnimCurve::find(const MTime& time, unsigned int& index, MStatus* status) const {
  mimpl::Node* c = curveOf(mObject);
  report(status, c != nullptr);
  if (!c) return false;
  std::vector<mimpl::Key> keys = mimpl::readKeys(c);
  for (unsigned int i = 0; i < keys.size(); ++i) {
    // Comparing as MTime lets the caller use another unit: with a 24 fps UI unit, 1 second finds
    // the key at 24. When nothing matches, index keeps its old value and the status is still
    // success, so callers must test the return value.
    if (MTime(keys[i].time, MTime::uiUnit()) == time) {
      index = i;
      return true;
    }
  }
  return false;
}

namespace {
// Reads or edits one key; false when the set or the index is invalid.
template <class F>
bool withKey(const MObject& o, unsigned int index, bool write, F f) {
  // f gets the full list as well as the key, because tangentOf needs both. It works on a local
  // copy that reaches the curve only when write is true, so plain reads do not dirty the output.
  mimpl::Node* c = curveOf(o);
  if (!c) return false;
  std::vector<mimpl::Key> keys = mimpl::readKeys(c);
  if (index >= keys.size()) return false;
  f(keys, keys[index]);
  if (write) mimpl::writeKeys(c, keys);
  return true;
}
}  // namespace

MTime MFnAnimCurve::time(unsigned int index, MStatus* status) const {
  // f does not run when the curve or index is invalid, so this starting value is what a failed
  // call returns. The other getters below follow the same pattern.
  double t = 0;
  report(status, withKey(mObject, index, false, [&](auto&, mimpl::Key& k) { t = k.time; }));
  return MTime(t, MTime::uiUnit());
}
double MFnAnimCurve::value(unsigned int index, MStatus* status) const {
  double v = 0;
  report(status, withKey(mObject, index, false, [&](auto&, mimpl::Key& k) { v = k.value; }));
  return v;
}
MStatus MFnAnimCurve::setValue(unsigned int index, double value, MAnimCurveChange*) {
  return withKey(mObject, index, true, [&](auto&, mimpl::Key& k) { k.value = value; }) ? MStatus::kSuccess
                                                                                       : MStatus::kInvalidParameter;
}
MStatus MFnAnimCurve::setTime(unsigned int index, const MTime& time, MAnimCurveChange*) {
  // The keys are sorted again on writing, so index may name a different key afterwards: moving key
  // 0 of 1, 5, 10 to time 7 gives 5, 7, 10, with the moved key now at index 1.
  return withKey(mObject, index, true, [&](auto&, mimpl::Key& k) { k.time = time.as(MTime::uiUnit()); })
             ? MStatus::kSuccess
             : MStatus::kInvalidParameter;
}
MFnAnimCurve::TangentType MFnAnimCurve::inTangentType(unsigned int index, MStatus* status) const {
  int t = 0;
  report(status, withKey(mObject, index, false, [&](auto&, mimpl::Key& k) { t = k.inType; }));
  return static_cast<TangentType>(t);
}
MFnAnimCurve::TangentType MFnAnimCurve::outTangentType(unsigned int index, MStatus* status) const {
  int t = 0;
  report(status, withKey(mObject, index, false, [&](auto&, mimpl::Key& k) { t = k.outType; }));
  return static_cast<TangentType>(t);
}
MStatus MFnAnimCurve::setInTangentType(unsigned int index, TangentType type, MAnimCurveChange*) {
  return withKey(mObject, index, true, [&](auto&, mimpl::Key& k) { k.inType = type; }) ? MStatus::kSuccess
                                                                                      : MStatus::kInvalidParameter;
}
MStatus MFnAnimCurve::setOutTangentType(unsigned int index, TangentType type, MAnimCurveChange*) {
  return withKey(mObject, index, true, [&](auto&, mimpl::Key& k) { k.outType = type; }) ? MStatus::kSuccess
                                                                                       : MStatus::kInvalidParameter;
}
MStatus MFnAnimCurve::getTangent(unsigned int index, float& x, float& y, bool inTangent) const {
  double dx = 0, dy = 0;
  // The tangent is worked out from the key list, with x in seconds; a failed call sets both
  // results to 0.
  bool ok = withKey(mObject, index, false, [&](auto& keys, mimpl::Key&) { mimpl::tangentOf(keys, index, inTangent, dx, dy); });
  x = static_cast<float>(dx);
  y = static_cast<float>(dy);
  return ok ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
MStatus MFnAnimCurve::setTangent(unsigned int index, float x, float y, bool inTangent, MAnimCurveChange*, bool) {
  // A tangent given explicitly makes that side fixed, as in Maya.
  return withKey(mObject, index, true,
                 [&](auto&, mimpl::Key& k) {
                   if (inTangent) {
                     k.inX = x;
                     k.inY = y;
                     // The type has to change along with the numbers, since inX and inY describe a
                     // fixed tangent. They are stored as given, with x in seconds and not in the
                     // UI time unit.
                     k.inType = kTangentFixed;
                   } else {
                     k.outX = x;
                     k.outY = y;
                     k.outType = kTangentFixed;
                   }
                 })
             ? MStatus::kSuccess
             : MStatus::kInvalidParameter;
}
bool MFnAnimCurve::tangentsLocked(unsigned int index, MStatus* status) const {
  bool v = false;
  report(status, withKey(mObject, index, false, [&](auto&, mimpl::Key& k) { v = k.tangentsLocked; }));
  return v;
}
MStatus MFnAnimCurve::setTangentsLocked(unsigned int index, bool locked, MAnimCurveChange*) {
  return withKey(mObject, index, true, [&](auto&, mimpl::Key& k) { k.tangentsLocked = locked; })
             ? MStatus::kSuccess
             : MStatus::kInvalidParameter;
}
bool MFnAnimCurve::weightsLocked(unsigned int index, MStatus* status) const {
  bool v = false;
  report(status, withKey(mObject, index, false, [&](auto&, mimpl::Key& k) { v = k.weightsLocked; }));
  return v;
}
MStatus MFnAnimCurve::setWeightsLocked(unsigned int index, bool locked, MAnimCurveChange*) {
  return withKey(mObject, index, true, [&](auto&, mimpl::Key& k) { k.weightsLocked = locked; })
             ? MStatus::kSuccess
             : MStatus::kInvalidParameter;
}
bool MFnAnimCurve::isBreakdown(unsigned int index, MStatus* status) const {
  bool v = false;
  report(status, withKey(mObject, index, false, [&](auto&, mimpl::Key& k) { v = k.breakdown; }));
  return v;
}
MStatus MFnAnimCurve::setIsBreakdown(unsigned int index, bool breakdown, MAnimCurveChange*) {
  return withKey(mObject, index, true, [&](auto&, mimpl::Key& k) { k.breakdown = breakdown; })
             ? MStatus::kSuccess
             : MStatus::kInvalidParameter;
}
bool MFnAnimCurve::isWeighted(MStatus* status) const {
  report(status, curveOf(mObject) != nullptr);
  return false;
}

double MFnAnimCurve::evaluate(const MTime& time, MStatus* status) const {
  mimpl::Node* c = curveOf(mObject);
  report(status, c != nullptr);
  // The result is computed straight from the stored keys, so neither the scene time nor the
  // curve's output plug is involved. The query time is converted because key times are in the UI
  // unit.
  return c ? mimpl::evaluateKeys(mimpl::readKeys(c), time.as(MTime::uiUnit())) : 0.0;
}
MStatus MFnAnimCurve::evaluate(const MTime& time, double& value) const {
  MStatus s;
  value = evaluate(time, &s);
  return s;
}

OPENMAYA_NAMESPACE_CLOSE
