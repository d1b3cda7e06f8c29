/*
 * Creates typed attributes, which hold data objects instead of plain numbers, and moves their
 * defaults between the attribute and the data objects that callers see. Creation attaches the new
 * attribute to mObject, and the other methods work on whatever is attached there. A default can be
 * set only for strings and string arrays, and only from a data object of the matching kind.
 */
#include "dg/attribute.h"
#include "dg/data.h"

#include <maya/MFnTypedAttribute.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
mimpl::Attribute* attrOf(const MObject& o) { return dynamic_cast<mimpl::Attribute*>(o.impl().get()); }
}  // namespace

MFnTypedAttribute::MFnTypedAttribute() = default;
MFnTypedAttribute::MFnTypedAttribute(const MObject& attribute, MStatus* status) {
  MStatus s = setObject(attribute);
  if (status) *status = s;
}
MFn::Type MFnTypedAttribute::type() const { return MFn::kTypedAttribute; }
MStatus MFnTypedAttribute::setObject(const MObject& o) { return attachAttribute(o, MFn::kTypedAttribute); }

MObject MFnTypedAttribute::create(const MString& longName, const MString& shortName, MFnData::Type t,
                                  const MObject& defaultValue, MStatus* status) {
  // Both kInvalid and kLast are refused. A failed call also detaches whatever attribute was
  // attached before.
  if (longName.length() == 0 || t <= MFnData::kInvalid || t >= MFnData::kLast) {
    if (status) *status = MStatus::kInvalidParameter;
    mObject = MObject();
    return mObject;
  }
  mObject = MObject(mimpl::makeTypedAttribute(longName.asChar(), shortName.asChar(), t));
  // setDefault works on mObject, so the new attribute has to be attached first. A default that
  // does not fit shows up in the status, but the attribute is still created and returned.
  MStatus s = defaultValue.isNull() ? MStatus(MStatus::kSuccess) : setDefault(defaultValue);
  if (status) *status = s;
  return mObject;
}

MFnData::Type MFnTypedAttribute::attrType(MStatus* status) const {
  mimpl::Attribute* a = attrOf(mObject);
  if (status) *status = a ? MStatus::kSuccess : MStatus::kInvalidParameter;
  return a ? static_cast<MFnData::Type>(a->dataType) : MFnData::kInvalid;
}

MStatus MFnTypedAttribute::getDefault(MObject& defaultValue) {
  mimpl::Attribute* a = attrOf(mObject);
  if (!a) return MStatus::kInvalidParameter;
  // Each call wraps the default in a new data object, so callers do not share one wrapper.
  auto d = std::make_shared<mimpl::Data>();
  d->kind = a->dataType == MFnData::kStringArray ? MFn::kStringArrayData : MFn::kStringData;
  d->value = a->defaultOrEmpty();
  defaultValue = MObject(d);
  return MStatus::kSuccess;
}

MStatus MFnTypedAttribute::setDefault(const MObject& defaultValue) {
  mimpl::Attribute* a = attrOf(mObject);
  // Gives null for an object that holds no data, such as a node or an attribute, and the next
  // check refuses it.
  auto* d = dynamic_cast<mimpl::Data*>(defaultValue.impl().get());
  if (!a || !d) return MStatus::kInvalidParameter;
  // The attribute type and the data kind come from different enums, so they are matched pair by
  // pair. A string array offered to a kString attribute is refused and the old default stays.
  bool fits = (a->dataType == MFnData::kString && d->kind == MFn::kStringData) ||
              (a->dataType == MFnData::kStringArray && d->kind == MFn::kStringArrayData);
  if (!fits) return MStatus::kInvalidParameter;
  a->defaultValue = d->value;
  return MStatus::kSuccess;
}

OPENMAYA_NAMESPACE_CLOSE
