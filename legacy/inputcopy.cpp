/*
 * Carries values and animation from one node to another by matching attribute names, with
 * copyLegacyInputs as the way in. It walks the legacy node's attributes, looks up the counterpart
 * of those with the right prefix, copies plain values through copyPlugValue, directly or part by
 * part, and then hands the same two plugs to copyPlugAnimation. New curves are made in
 * copyAnimCurve with the caller's modifier, which is run at once, so anything already queued in it
 * runs then too. Attributes without a match are skipped without an error.
 */
#include "inputcopy.h"

#include <maya/MAnimUtil.h>
#include <maya/MFnAnimCurve.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>

#include <algorithm>

namespace Qor {
namespace Maya {
namespace Reflection {

namespace {

const char* const kInputPrefix = "dyn_";

bool isNumeric(const MPlug& plug) { return plug.attribute().hasFn(MFn::kNumericAttribute); }

bool isString(const MPlug& plug) {
  const MObject attribute = plug.attribute();
  return attribute.hasFn(MFn::kTypedAttribute) && MFnTypedAttribute(attribute).attrType() == MFnData::kString;
}

bool isSimple(const MPlug& plug) { return !plug.isArray() && !plug.isCompound(); }

// Elements of an array plug, children of a compound.
unsigned int partCount(const MPlug& plug) { return plug.isArray() ? plug.numElements() : plug.numChildren(); }
MPlug part(const MPlug& plug, unsigned int index) {
  return plug.isArray() ? plug.elementByLogicalIndex(index) : plug.child(index);
}

// Both sides must be numeric as a whole, and the shorter one sets the limit: three source children
// against a two-child target copy parts 0 and 1.
void copyParts(const MPlug& source, const MPlug& target) {
  if (!isNumeric(source) || !isNumeric(target)) return;
  const unsigned int count = std::min(partCount(source), partCount(target));
  for (unsigned int j = 0; j < count; ++j) {
    MPlug targetPart = part(target, j);
    copyPlugValue(part(source, j), targetPart);
  }
}

}  // namespace

void copyPlugValue(const MPlug& source, MPlug& target) {
  if (isNumeric(source) && isNumeric(target)) {
    // The source's unit type picks the accessor, so a numeric source of another type, such as a
    // boolean or a double, leaves the target as it was.
    switch (MFnNumericAttribute(source.attribute()).unitType()) {
      case MFnNumericData::kFloat: target.setFloat(source.asFloat()); break;
      case MFnNumericData::kInt: target.setInt(source.asInt()); break;
      default: break;
    }
  } else if (isString(source) && isString(target)) {
    target.setString(source.asString());
  }
}

bool copyAnimCurve(const MPlug& source, const MPlug& target, MDGModifier& modifier) {
  MStatus status;
  const MFnAnimCurve sourceCurve(source, &status);
  if (!status) return false;
  MFnAnimCurve curve;
  curve.create(target, &modifier, &status);
  if (!status) return false;
  // Carries out the queued creation and connection of the curve before keys are added to it.
  modifier.doIt();
  const unsigned int keys = sourceCurve.numKeys();
  for (unsigned int k = 0; k < keys; ++k) {
    // Settings go to the index addKey returns, not to k: if source key 1 cannot be added, source
    // key 2 lands at index 1.
    const unsigned int key = curve.addKey(sourceCurve.time(k), sourceCurve.value(k), sourceCurve.inTangentType(k),
                                          sourceCurve.outTangentType(k), nullptr, &status);
    if (!status) continue;
    curve.setTangentsLocked(key, sourceCurve.tangentsLocked(k));
    curve.setIsBreakdown(key, sourceCurve.isBreakdown(k));
    curve.setWeightsLocked(key, sourceCurve.weightsLocked(k));
    float x = 0, y = 0;
    if (sourceCurve.getTangent(k, x, y, true)) curve.setTangent(key, x, y, true, nullptr, true);
    if (sourceCurve.getTangent(k, x, y, false)) curve.setTangent(key, x, y, false, nullptr, true);
  }
  return true;
}

void copyPlugAnimation(const MPlug& source, const MPlug& target, MDGModifier& modifier) {
  if (source.isCompound()) {
    const unsigned int children = source.numChildren();
    for (unsigned int c = 0; c < children; ++c) {
      const MPlug child = source.child(c);
      if (!MAnimUtil::isAnimated(child)) continue;
      // An animated child without a counterpart, or whose curve fails, ends the loop; curves
      // already made for earlier children stay.
      if (c >= target.numChildren() || !copyAnimCurve(child, target.child(c), modifier)) return;
    }
  } else if (!source.isArray() && MAnimUtil::isAnimated(source)) {
    copyAnimCurve(source, target, modifier);
  }
}

void copyLegacyInputs(const MObject& legacyNode, const MObject& graphNode, MDGModifier& modifier) {
  const MFnDependencyNode legacy(legacyNode);
  const MFnDependencyNode graph(graphNode);
  const MString prefix(kInputPrefix);
  const unsigned int count = legacy.attributeCount();
  for (unsigned int i = 0; i < count; ++i) {
    const MObject attribute = legacy.attribute(i);
    const MFnAttribute fn(attribute);
    // Children are copied with their compound.
    if (!fn.parent().isNull()) continue;
    const MString name = fn.name();
    // The name must be longer than the prefix: "dyn_" alone is skipped, while "dyn_scale" passes
    // and becomes "input_scale". MString::substring includes its end index, hence the - 1.
    if (name.length() <= prefix.length() || name.substring(0, prefix.length() - 1) != prefix) continue;
    const MPlug source = legacy.findPlug(attribute, true);
    if (source.isNull() || !source.isDynamic()) continue;
    MStatus found;
    MPlug target = graph.findPlug("input_" + name.substring(prefix.length(), name.length() - 1), true, &found);
    if (!found || target.isNull()) continue;
    // A simple plug facing an array or compound fits neither branch, so nothing is copied for it.
    if (isSimple(source) && isSimple(target)) {
      copyPlugValue(source, target);
      copyPlugAnimation(source, target, modifier);
    } else if (!isSimple(source) && !isSimple(target)) {
      copyParts(source, target);
      copyPlugAnimation(source, target, modifier);
    }
  }
}

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
