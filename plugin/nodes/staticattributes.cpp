/*
 * Each creator makes an attribute with a function set, applies the whole flag row while that set
 * is still attached to it, and returns the object. Nothing is added to a node type here; the
 * caller does that with addAttribute. The children of a pair must be created before the pair
 * itself.
 */
#include "nodes/staticattributes.h"

#include <maya/MFnNumericAttribute.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTypedAttribute.h>

namespace Qor {
namespace Maya {
namespace Nodes {
namespace StaticAttributes {

// Sets all six flags, false ones included, so no Maya default survives.
void applyFlags(MFnAttribute& fn, const Flags& flags) {
  fn.setKeyable(flags.keyable);
  fn.setStorable(flags.storable);
  fn.setReadable(flags.readable);
  fn.setWritable(flags.writable);
  fn.setAffectsAppearance(flags.affectsAppearance);
  fn.setHidden(flags.hidden);
}

MObject numeric(const char* longName, const char* shortName, MFnNumericData::Type type, double defaultValue,
                const Flags& flags) {
  MFnNumericAttribute fn;
  MObject attribute = fn.create(longName, shortName, type, defaultValue);
  applyFlags(fn, flags);
  return attribute;
}

MObject text(const char* longName, const char* shortName, const MString& defaultValue, const Flags& flags,
             bool fileName) {
  MFnStringData data;
  MFnTypedAttribute fn;
  // An empty default passes a null object, so the attribute is created without a default string
  // object.
  MObject attribute = fn.create(longName, shortName, MFnData::kString,
                                defaultValue.length() > 0 ? data.create(defaultValue) : MObject::kNullObj);
  applyFlags(fn, flags);
  if (fileName) fn.setUsedAsFilename(true);
  return attribute;
}

MObject pair(const char* longName, const char* shortName, const MObject& first, const MObject& second,
             const Flags& flags) {
  MFnNumericAttribute fn;
  MObject attribute = fn.create(longName, shortName, first, second);
  applyFlags(fn, flags);
  return attribute;
}

}  // namespace StaticAttributes
}  // namespace Nodes
}  // namespace Maya
}  // namespace Qor
