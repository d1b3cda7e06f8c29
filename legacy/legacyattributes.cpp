/*
 * Turns attribute descriptions into Maya attributes and adds them to the node class whose
 * initialize is running, since MPxNode::addAttribute works on that class. Single rows and float
 * pairs go the same way: create the attribute, set its flags through the function set still
 * attached to it, then add it. The caller gets the status and decides whether to go on.
 */
#include "legacyattributes.h"

#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxNode.h>

namespace Qor {
namespace Maya {
namespace Reflection {

namespace {

void apply(MFnAttribute& fn, const AttributeFlags& flags) {
  fn.setKeyable(flags.keyable);
  fn.setStorable(flags.storable);
  fn.setAffectsAppearance(flags.affectsAppearance);
  fn.setHidden(flags.hidden);
  fn.setReadable(flags.readable);
  fn.setWritable(flags.writable);
}

// Points fn at whichever of the caller's two function sets made the attribute, so that apply can
// reach it. The row's default value is used for Int and Float only.
MObject create(const AttributeRow& row, MFnAttribute*& fn, MFnNumericAttribute& numeric, MFnTypedAttribute& typed) {
  switch (row.kind) {
    case AttributeKind::Int:
      fn = &numeric;
      return numeric.create(row.longName, row.shortName, MFnNumericData::kInt, row.defaultValue);
    case AttributeKind::Float:
      fn = &numeric;
      return numeric.create(row.longName, row.shortName, MFnNumericData::kFloat, row.defaultValue);
    case AttributeKind::Colour:
      fn = &numeric;
      return numeric.createColor(row.longName, row.shortName);
    case AttributeKind::String:
      fn = &typed;
      return typed.create(row.longName, row.shortName, MFnData::kString);
  }
  return MObject();
}

}  // namespace

MStatus addRow(const AttributeRow& row) {
  MFnNumericAttribute numeric;
  MFnTypedAttribute typed;
  MFnAttribute* fn = nullptr;
  const MObject attribute = create(row, fn, numeric, typed);
  if (attribute.isNull() || !fn) return MStatus::kFailure;
  apply(*fn, row.flags);
  return MPxNode::addAttribute(attribute);
}

MStatus addFloatPair(const char* longName, const char* shortName, const char* firstLong, const char* firstShort,
                     const char* secondLong, const char* secondShort, const AttributeFlags& flags) {
  MFnNumericAttribute fn;
  const MObject first = fn.create(firstLong, firstShort, MFnNumericData::kFloat, 0);
  const MObject second = fn.create(secondLong, secondShort, MFnNumericData::kFloat, 0);
  // Each create moves fn to the newest attribute, so the flags below land on the compound and its
  // two children keep Maya's defaults.
  const MObject pair = fn.create(longName, shortName, first, second);
  apply(fn, flags);
  return MPxNode::addAttribute(pair);
}

}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
