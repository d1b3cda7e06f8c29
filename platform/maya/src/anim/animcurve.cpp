/*
 * Implements the animation curve and time nodes, and turns a curve's stored attributes into sorted
 * Key lists and back. A time change enters through setCurrentTime, which stores it in the session,
 * marks time nodes and curves dirty and reads the driven plugs; those reads reach
 * AnimCurveNode::compute, which loads the keys and interpolates them. Editing goes through
 * readKeys and writeKeys. Key times are plain numbers in the current UI time unit, and slopes are
 * values per second. Attributes hold tangent types as file numbers, whereas a Key holds the
 * MFnAnimCurve value.
 */
#include "anim/animcurve.h"

#include "dg/connections.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MDataBlock.h>
#include <maya/MFnAnimCurve.h>
#include <maya/MFnNumericData.h>
#include <maya/MMessage.h>
#include <maya/MNodeMessage.h>
#include <maya/MPxNode.h>

#include <algorithm>
#include <cmath>

namespace mimpl {

namespace {

// isAnimCurve matches against these names, so a curve type registered below but left out here
// would yield no keys.
const char* const kCurveTypes[] = {"animCurveTL", "animCurveTA", "animCurveTU"};

AttributePtr element(const char* longName, const char* shortName, int type, double defaultValue = 0) {
  auto a = makeNumericAttribute(longName, shortName, type, defaultValue);
  a->array = true;
  return a;
}

Attribute* find(Node* curve, const char* name) { return curve->findAttribute(name); }

// Tangent types as scene files number them (keyTanInType, keyTanOutType, tangentType), by
// MFnAnimCurve::TangentType.
constexpr int kFileTangentAuto = 18;
// The position is the MFnAnimCurve value and the entry is the file number: type 4 is written as 9,
// and 9 reads back as 4. There must be an entry for each value up to kTangentAuto, as both
// functions below index that far.
const int kFileTangentNumbers[] = {0, 1, 2, 3, 9, 5, 6, 7, 10, 16, 17, kFileTangentAuto};

// A type outside the table is written with the number of a smooth tangent.
int fileTangentNumber(int type) {
  return type >= 0 && type <= MFnAnimCurve::kTangentAuto ? kFileTangentNumbers[type] : kFileTangentNumbers[MFnAnimCurve::kTangentSmooth];
}

// Numbers that name no tangent type read as smooth tangents.
int tangentTypeOfFileNumber(int number) {
  // The number 4, for example, appears in no entry, so the loop ends without a match.
  for (int type = 0; type <= MFnAnimCurve::kTangentAuto; ++type)
    if (kFileTangentNumbers[type] == number) return type;
  return MFnAnimCurve::kTangentSmooth;
}

class AnimCurveNode : public MPxNode {
 public:
  MStatus compute(const MPlug& plug, MDataBlock& data) override {
    Node* node = plug.impl()->node.get();
    if (plug.impl()->attribute() != curveOutput(node)) return MStatus::kUnknownParameter;
    // A connected input supplies the time. Without one the curve follows the session's current
    // time, which is why setCurrentTime also has to dirty curves that no time node feeds.
    PlugAddr input{node, pathOf(curveInput(node))};
    PlugAddr source;
    double time = effectiveSource(input, source) ? readValue(input).number
                                                 : Session::get().currentTime.as(MTime::uiUnit());
    MDataHandle out = data.outputValue(plug);
    // The keys are read afresh at each compute, so no cached copy has to be kept in step with the
    // attributes.
    out.set(evaluateKeys(readKeys(node), time));
    out.setClean();
    return MStatus::kSuccess;
  }
};

// time1: its outTime and unwarpedTime are the scene's current time, which drives the curves connected
// to it. Setting either, as scene files do (select -ne :time1; setAttr ".o" 12;), sets the current time.
class TimeNode : public MPxNode {
 public:
  ~TimeNode() override {
    if (mCallback) MMessage::removeCallback(mCallback);
  }
  // Registration waits until here because a node's MObject is not yet usable in its constructor.
  // Dirtying both outputs makes the first read compute the session's time instead of giving the
  // default 0.
  void postConstructor() override {
    Node* node = static_cast<Node*>(thisMObject().impl().get());
    for (const char* name : {"outTime", "unwarpedTime"}) markDirty(PlugAddr{node, pathOf(node->findAttribute(name))});
    MObject self = thisMObject();
    mCallback = MNodeMessage::addAttributeChangedCallback(self, timeSet, nullptr);
  }
  MStatus compute(const MPlug& plug, MDataBlock& data) override {
    if (!isTimePlug(plug)) return MStatus::kUnknownParameter;
    MDataHandle out = data.outputValue(plug);
    out.setDouble(Session::get().currentTime.as(MTime::uiUnit()));
    out.setClean();
    return MStatus::kSuccess;
  }

 private:
  static bool isTimePlug(const MPlug& plug) {
    const Attribute* a = plug.impl()->attribute();
    return a && (a->longName == "outTime" || a->longName == "unwarpedTime");
  }
  // The message is a set of bits, so it is tested with a mask. The value is taken from storage
  // because computing the plug would give back the time the session still holds.
  static void timeSet(MNodeMessage::AttributeMessage message, MPlug& plug, MPlug&, void*) {
    if ((message & MNodeMessage::kAttributeSet) && isTimePlug(plug))
      setCurrentTime(MTime(storedValue(plug.impl()->addr()).number, MTime::uiUnit()));
  }
  MCallbackId mCallback = 0;
};

std::unique_ptr<NodeType> timeType() {
  auto t = std::make_unique<NodeType>();
  t->name = "time";
  t->id = 0x54494d45;
  t->apiType = MFn::kTime;
  t->defaultNodeType = true;
  t->builtinCreator = [] { return new TimeNode(); };
  std::vector<AttributePtr> attributes{makeMessageAttribute("message", "msg")};
  for (auto [longName, shortName] : {std::pair{"outTime", "o"}, std::pair{"unwarpedTime", "unw"}}) {
    // Written by the scene writer with the time node's own lines, not as stored values.
    auto a = makeNumericAttribute(longName, shortName, MFnNumericData::kDouble, 0);
    a->storable = false;
    // No attribute of the node drives these outputs; postConstructor and setCurrentTime mark them
    // dirty instead.
    a->affected = true;
    attributes.push_back(a);
  }
  for (auto& a : attributes) {
    a->owned = true;
    t->attributes.push_back(a);
  }
  return t;
}

// The three curve types share all attributes and the node class, and differ just in name, id and
// API type.
std::unique_ptr<NodeType> curveType(const char* name, unsigned int id, MFn::Type apiType) {
  auto t = std::make_unique<NodeType>();
  t->name = name;
  t->id = id;
  t->apiType = apiType;
  t->classification = "animation";
  t->builtinCreator = [] { return new AnimCurveNode(); };
  std::vector<AttributePtr> attributes;
  attributes.push_back(makeMessageAttribute("message", "msg"));
  attributes.push_back(makeNumericAttribute("input", "i", MFnNumericData::kDouble, 0));
  auto output = makeNumericAttribute("output", "o", MFnNumericData::kDouble, 0);
  output->writable = false;
  output->storable = false;
  attributes.push_back(output);
  auto ktv = makeCompoundAttribute("keyTimeValue", "ktv");
  ktv->array = true;
  // keyTime must stay the first child and keyValue the second, because readKeys and writeKeys
  // address them by position.
  addChild(ktv, makeNumericAttribute("keyTime", "kt", MFnNumericData::kDouble, 0));
  addChild(ktv, makeNumericAttribute("keyValue", "kv", MFnNumericData::kDouble, 0));
  attributes.push_back(ktv);
  // The curve's default tangent type and weighting, in the numbers scene files use (18: auto).
  attributes.push_back(makeNumericAttribute("tangentType", "tan", MFnNumericData::kInt, kFileTangentAuto));
  attributes.push_back(makeNumericAttribute("weightedTangents", "wgt", MFnNumericData::kBoolean, 0));
  // These arrays run parallel to keyTimeValue: element n of each belongs to the key at element n
  // there.
  attributes.push_back(element("keyTanInType", "kit", MFnNumericData::kInt));
  attributes.push_back(element("keyTanOutType", "kot", MFnNumericData::kInt));
  attributes.push_back(element("keyTanInX", "kix", MFnNumericData::kDouble));
  attributes.push_back(element("keyTanInY", "kiy", MFnNumericData::kDouble));
  attributes.push_back(element("keyTanOutX", "kox", MFnNumericData::kDouble));
  attributes.push_back(element("keyTanOutY", "koy", MFnNumericData::kDouble));
  attributes.push_back(element("keyTanLocked", "kl", MFnNumericData::kBoolean, 1));
  attributes.push_back(element("keyWeightLocked", "kwl", MFnNumericData::kBoolean, 1));
  attributes.push_back(element("keyBreakdown", "kbd", MFnNumericData::kBoolean, 0));
  for (auto& a : attributes) {
    std::vector<Attribute*> tree;
    collectTree(a.get(), tree);
    for (Attribute* x : tree) x->owned = true;
    // Each input affects the output, and the children of keyTimeValue are linked as well, so that
    // a change to a single keyTime or keyValue also invalidates the result.
    if (a.get() != output.get() && a->kind != AttrKind::Message) {
      a->affects.push_back(output.get());
      for (auto& c : a->children) c->affects.push_back(output.get());
    }
  }
  output->affected = true;
  t->attributes = attributes;
  return t;
}

// Gives the slope in value units per second on one side of key i. The index must be valid and the
// keys sorted by time.
double slopeOf(const std::vector<Key>& keys, size_t i, bool inSide) {
  const Key& k = keys[i];
  int type = inSide ? k.inType : k.outType;
  double x = inSide ? k.inX : k.outX, y = inSide ? k.inY : k.outY;
  // A fixed tangent stores a direction: x 0.5 with y 1 gives slope 2. An x of practically zero
  // gives 0 instead of a division by it.
  if (type == MFnAnimCurve::kTangentFixed) return std::fabs(x) > 1e-12 ? y / x : 0.0;
  double fps = MTime::unitsPerSecond(MTime::uiUnit());
  // Key times count UI units, so 12 units at 24 per second make 0.5 seconds.
  auto secondsBetween = [&](size_t a, size_t b) { return (keys[b].time - keys[a].time) / fps; };
  bool hasPrev = i > 0, hasNext = i + 1 < keys.size();
  switch (type) {
    case MFnAnimCurve::kTangentFlat:
    case MFnAnimCurve::kTangentStep:
    case MFnAnimCurve::kTangentStepNext: return 0.0;
    // The slope of the straight line to the neighbour on the requested side. An end key has no
    // neighbour on its outer side and gets 0.
    case MFnAnimCurve::kTangentLinear:
      if (inSide && hasPrev) return (k.value - keys[i - 1].value) / secondsBetween(i - 1, i);
      if (!inSide && hasNext) return (keys[i + 1].value - k.value) / secondsBetween(i, i + 1);
      return 0.0;
    // Takes in the types without a case above, auto included. With keys at 0, 12 and 24 valued 0,
    // 3 and 10 at 24 units per second, the middle slope is (10 - 0) / 1 = 10, whatever the middle
    // value is.
    default:
      // Smooth: the slope between the neighbours (one-sided at the ends).
      if (hasPrev && hasNext) return (keys[i + 1].value - keys[i - 1].value) / secondsBetween(i - 1, i + 1);
      if (hasNext) return (keys[i + 1].value - k.value) / secondsBetween(i, i + 1);
      if (hasPrev) return (k.value - keys[i - 1].value) / secondsBetween(i - 1, i);
      return 0.0;
  }
}

}  // namespace

// The ids identify node types in binary scenes, so changing one would break the match with scenes
// already saved.
void registerAnimCurveTypes(NodeTypeRegistry& registry) {
  registry.add(curveType("animCurveTL", 0x5043544c, MFn::kAnimCurveTimeToDistance));
  registry.add(curveType("animCurveTA", 0x50435441, MFn::kAnimCurveTimeToAngular));
  registry.add(curveType("animCurveTU", 0x50435455, MFn::kAnimCurveTimeToUnitless));
  registry.add(timeType());
}

bool isAnimCurve(const Node* node) {
  if (!node || !node->type) return false;
  for (const char* t : kCurveTypes)
    if (node->type->name == t) return true;
  return false;
}

Attribute* curveOutput(Node* curve) { return find(curve, "output"); }
Attribute* curveInput(Node* curve) { return find(curve, "input"); }

// Returns the keys in time order, or an empty list for a node that is not a curve. A position in
// the result need not equal the key's element index, since elements can have gaps or be out of
// order.
std::vector<Key> readKeys(Node* curve) {
  std::vector<Key> keys;
  if (!isAnimCurve(curve)) return keys;
  Attribute* ktv = find(curve, "keyTimeValue");
  PlugAddr array{curve, pathOf(ktv)};
  auto number = [&](const char* name, int index) {
    Attribute* a = find(curve, name);
    return storedValue(PlugAddr{curve, {PathStep{a, index}}}).number;
  };
  for (int index : existingElements(array)) {
    Key k;
    PlugAddr e = elementPlug(array, index);
    k.time = storedValue(childPlug(e, 0)).number;
    k.value = storedValue(childPlug(e, 1)).number;
    k.inType = tangentTypeOfFileNumber(static_cast<int>(number("keyTanInType", index)));
    k.outType = tangentTypeOfFileNumber(static_cast<int>(number("keyTanOutType", index)));
    k.inX = number("keyTanInX", index);
    k.inY = number("keyTanInY", index);
    k.outX = number("keyTanOutX", index);
    k.outY = number("keyTanOutY", index);
    k.tangentsLocked = number("keyTanLocked", index) != 0;
    k.weightsLocked = number("keyWeightLocked", index) != 0;
    k.breakdown = number("keyBreakdown", index) != 0;
    keys.push_back(k);
  }
  // evaluateKeys and slopeOf depend on ascending times. The stable sort keeps keys with equal
  // times in element order.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  return keys;
}

// Replaces the curve's keys with this list, renumbered from 0 in time order: keys read from
// elements 2, 5 and 9 go back to 0, 1 and 2. The list is taken by value because it is sorted here.
void writeKeys(Node* curve, std::vector<Key> keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  // The order matters, as the code below picks attributes by position, from tops[0] for
  // keyTimeValue to tops[9] for keyBreakdown.
  const char* arrays[] = {"keyTimeValue", "keyTanInType", "keyTanOutType", "keyTanInX", "keyTanInY", "keyTanOutX",
                          "keyTanOutY", "keyTanLocked", "keyWeightLocked", "keyBreakdown"};
  std::vector<Attribute*> tops;
  for (const char* n : arrays) tops.push_back(find(curve, n));
  // Old key data is cleared first, or a shorter list would leave stale elements behind. A slot
  // with a source or destinations stays, so that its connections survive.
  for (auto s = curve->slots.begin(); s != curve->slots.end();) {
    bool ours = std::find(tops.begin(), tops.end(), s->first.front().attribute) != tops.end();
    s = ours && !s->second.source && s->second.destinations.empty() ? curve->slots.erase(s) : std::next(s);
  }
  // Stores one element and also enters its index in the array's own slot, the one addressed with
  // -1.
  auto put = [&](Attribute* a, int index, double v) {
    storeValue(PlugAddr{curve, {PathStep{a, index}}}, Value::ofNumber(v));
    curve->slot({PathStep{a, -1}}).elements.insert(index);
  };
  Attribute* ktv = tops[0];
  for (size_t i = 0; i < keys.size(); ++i) {
    int index = static_cast<int>(i);
    const Key& k = keys[i];
    storeValue(PlugAddr{curve, {PathStep{ktv, index}, PathStep{ktv->children[0].get(), -1}}}, Value::ofNumber(k.time));
    storeValue(PlugAddr{curve, {PathStep{ktv, index}, PathStep{ktv->children[1].get(), -1}}}, Value::ofNumber(k.value));
    curve->slot({PathStep{ktv, -1}}).elements.insert(index);
    put(tops[1], index, fileTangentNumber(k.inType));
    put(tops[2], index, fileTangentNumber(k.outType));
    put(tops[3], index, k.inX);
    put(tops[4], index, k.inY);
    put(tops[5], index, k.outX);
    put(tops[6], index, k.outY);
    put(tops[7], index, k.tangentsLocked);
    put(tops[8], index, k.weightsLocked);
    put(tops[9], index, k.breakdown);
  }
  // Dirtied once after the last key is stored, so that the next read sees the complete list.
  markDirty(PlugAddr{curve, pathOf(curveOutput(curve))});
}

// Gives a tangent as x in seconds and y in value units. Fixed tangents return their stored
// direction; others are derived from slopeOf.
void tangentOf(const std::vector<Key>& keys, size_t index, bool inTangent, double& x, double& y) {
  const Key& k = keys[index];
  int type = inTangent ? k.inType : k.outType;
  if (type == MFnAnimCurve::kTangentFixed) {
    x = inTangent ? k.inX : k.outX;
    y = inTangent ? k.inY : k.outY;
    return;
  }
  // A direction one third of the way to the neighbouring key, as curve editors show it.
  double fps = MTime::unitsPerSecond(MTime::uiUnit());
  // An end key picks itself when it has no neighbour on that side. The gap is then 0 and x falls
  // back to a third of a second. With a neighbour 12 units away at 24 per second, x is 0.5 / 3,
  // about 0.167.
  size_t other = inTangent ? (index > 0 ? index - 1 : index) : (index + 1 < keys.size() ? index + 1 : index);
  double gap = std::fabs(keys[other].time - k.time) / fps;
  x = gap > 0 ? gap / 3.0 : 1.0 / 3.0;
  y = slopeOf(keys, index, inTangent) * x;
}

// Interpolates with a cubic Hermite curve between the two keys around the time. The keys must be
// sorted; an empty list gives 0.
double evaluateKeys(const std::vector<Key>& keys, double time) {
  if (keys.empty()) return 0.0;
  // Outside the keys the end values hold, so a single key makes a constant curve.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Finds the last key at or before the time. The next key is then strictly later, which keeps the
  // divisions by the interval below from being by zero.
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= time) ++i;
  if (i + 1 >= keys.size()) return keys.back().value;
  const Key& a = keys[i];
  const Key& b = keys[i + 1];
  // The outgoing type of the earlier key governs the whole interval, so a step is settled before
  // any slope is needed.
  if (a.outType == MFnAnimCurve::kTangentStep) return a.value;
  if (a.outType == MFnAnimCurve::kTangentStepNext) return b.value;
  double fps = MTime::unitsPerSecond(MTime::uiUnit());
  double span = (b.time - a.time) / fps;
  double s = (time - a.time) / (b.time - a.time);
  // The Hermite form wants slopes per interval rather than per second, hence the factor span. With
  // flat tangents and values 0 and 10, s = 0.25 gives 0.15625 * 10 = 1.5625.
  double m0 = slopeOf(keys, i, false) * span, m1 = slopeOf(keys, i + 1, true) * span;
  double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * m1;
}

// Returns null unless the plug's direct source is a curve's output; a link from another attribute
// of a curve does not count.
Node* drivingCurve(const PlugAddr& plug) {
  PlugAddr source;
  if (!directSource(plug, source)) return nullptr;
  return isAnimCurve(source.node) && source.attribute() == curveOutput(source.node) ? source.node : nullptr;
}

const char* curveTypeFor(const PlugAddr&) { return "animCurveTU"; }

// The session's time is stored first because the computes triggered further down read it from
// there.
void setCurrentTime(const MTime& time) {
  Session& session = Session::get();
  session.currentTime = time;
  for (auto& node : session.scene.nodes())
    if (node->type->name == "time")
      for (const char* name : {"outTime", "unwarpedTime"}) markDirty(PlugAddr{node.get(), pathOf(node->findAttribute(name))});
  // Driven plugs are gathered while the curves are being dirtied and read afterwards. Reading at
  // once could let a node driven by two curves combine one new value with one old.
  std::vector<PlugAddr> driven;
  for (auto& node : session.scene.nodes()) {
    if (!isAnimCurve(node.get())) continue;
    PlugAddr out{node.get(), pathOf(curveOutput(node.get()))};
    markDirty(out);
    for (auto& d : destinations(out)) driven.push_back(d);
  }
  for (auto& d : driven) {
    // Pull the new value and tell the driven node, as an evaluation at a new time does.
    readValue(d);
  }
  // Callbacks run last, when the driven plugs have been read, and get a copy so that they cannot
  // alter the session's time through it.
  MTime copy = time;
  session.callbacks.fireTimeChange(copy);
}

}  // namespace mimpl
