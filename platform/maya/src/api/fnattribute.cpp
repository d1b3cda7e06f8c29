// MFnAttribute (names, flags, categories) and the compound and message attribute sets.
#include "dg/attribute.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnMessageAttribute.h>

#include <algorithm>

OPENMAYA_NAMESPACE_OPEN

namespace {
// Gives null both for a null MObject and for an object that is not an attribute, so callers need a
// single test for both.
mimpl::Attribute* attrOf(const MObject& o) { return dynamic_cast<mimpl::Attribute*>(o.impl().get()); }
void report(MStatus* status, bool ok) {
  if (status) *status = ok ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
}  // namespace

MFnAttribute::MFnAttribute() = default;
MFnAttribute::MFnAttribute(const MObject& attribute, MStatus* status) {
  // Inside a constructor this call resolves to this class's own setObject, so an attribute of any
  // kind is accepted; a rejected object leaves the function set detached.
  MStatus s = setObject(attribute);
  if (status) *status = s;
}
MFn::Type MFnAttribute::type() const { return MFn::kAttribute; }
// attach() stores a null object on refusal, so a failed call also drops whatever attribute was
// held before.
MStatus MFnAttribute::setObject(const MObject& o) { return attach(o, attrOf(o) != nullptr); }
// The kind must match exactly: an attribute whose apiType() differs is refused even though
// MFnAttribute::setObject would accept it. A null a short-circuits before apiType() is called.
MStatus MFnAttribute::attachAttribute(const MObject& o, MFn::Type kind) {
  mimpl::Attribute* a = attrOf(o);
  return attach(o, a && a->apiType() == kind);
}

// A detached function set yields false, the same as a flag that is off; the status is what
// separates the two.
#define ATTR_GET(method, field)                        \
  bool MFnAttribute::method(MStatus* status) const {   \
    mimpl::Attribute* a = attrOf(mObject);             \
    report(status, a != nullptr);                      \
    return a && a->field;                              \
  }
// Setters write straight into the shared attribute, so other MObject handles to it see the change
// at once.
#define ATTR_SET(method, field)                  \
  MStatus MFnAttribute::method(bool state) {     \
    mimpl::Attribute* a = attrOf(mObject);       \
    if (!a) return MStatus::kInvalidParameter;   \
    a->field = state;                            \
    return MStatus::kSuccess;                    \
  }
ATTR_GET(isKeyable, keyable)
ATTR_GET(isStorable, storable)
ATTR_GET(isReadable, readable)
ATTR_GET(isWritable, writable)
ATTR_GET(isHidden, hidden)
ATTR_GET(isConnectable, connectable)
ATTR_GET(isArray, array)
ATTR_GET(isCached, cached)
ATTR_GET(isUsedAsColor, usedAsColor)
ATTR_GET(isUsedAsFilename, usedAsFilename)
ATTR_GET(affectsAppearance, affectsAppearance)
ATTR_GET(isDynamic, dynamic)
ATTR_GET(indexMatters, indexMatters)
ATTR_GET(usesArrayDataBuilder, usesArrayDataBuilder)
ATTR_SET(setKeyable, keyable)
ATTR_SET(setStorable, storable)
ATTR_SET(setReadable, readable)
ATTR_SET(setWritable, writable)
ATTR_SET(setHidden, hidden)
ATTR_SET(setConnectable, connectable)
ATTR_SET(setArray, array)
ATTR_SET(setCached, cached)
ATTR_SET(setUsedAsColor, usedAsColor)
ATTR_SET(setUsedAsFilename, usedAsFilename)
ATTR_SET(setAffectsAppearance, affectsAppearance)
ATTR_SET(setIndexMatters, indexMatters)
ATTR_SET(setUsesArrayDataBuilder, usesArrayDataBuilder)
ATTR_SET(setChannelBox, channelBox)
#undef ATTR_GET
#undef ATTR_SET

MStatus MFnAttribute::setDisconnectBehavior(DisconnectBehavior) {
  return attrOf(mObject) ? MStatus::kSuccess : MStatus::kInvalidParameter;
}

MString MFnAttribute::name(MStatus* status) const {
  mimpl::Attribute* a = attrOf(mObject);
  report(status, a != nullptr);
  return a ? MString(a->longName.c_str()) : MString();
}
MString MFnAttribute::shortName(MStatus* status) const {
  mimpl::Attribute* a = attrOf(mObject);
  report(status, a != nullptr);
  return a ? MString(a->shortName.c_str()) : MString();
}
MString MFnAttribute::niceNameOverride(MStatus* status) const {
  mimpl::Attribute* a = attrOf(mObject);
  report(status, a != nullptr);
  return a ? MString(a->niceName.c_str()) : MString();
}
MStatus MFnAttribute::setNiceNameOverride(const MString& n) {
  mimpl::Attribute* a = attrOf(mObject);
  if (!a) return MStatus::kInvalidParameter;
  a->niceName = n.asChar();
  return MStatus::kSuccess;
}
MObject MFnAttribute::parent(MStatus* status) const {
  mimpl::Attribute* a = attrOf(mObject);
  report(status, a != nullptr);
  // A top-level attribute returns a null object but still reports success, because status was set
  // before this test.
  if (!a || !a->parent) return MObject();
  // parent is a raw pointer, so shared_from_this() is needed to get a handle that joins the
  // existing owners. A new shared_ptr made from the raw pointer would count separately and delete
  // the attribute twice.
  return MObject(a->parent->shared_from_this());
}
MStatus MFnAttribute::addToCategory(const MString& category) {
  mimpl::Attribute* a = attrOf(mObject);
  if (!a || category.length() == 0) return MStatus::kInvalidParameter;
  // Adding a category twice succeeds and stores it once.
  if (!a->hasCategory(category.asChar())) a->categories.push_back(category.asChar());
  return MStatus::kSuccess;
}
MStatus MFnAttribute::removeFromCategory(const MString& category) {
  mimpl::Attribute* a = attrOf(mObject);
  if (!a) return MStatus::kInvalidParameter;
  // std::remove just shifts the kept entries forward, so erase has to trim the tail. A category
  // that is not present still counts as success.
  a->categories.erase(std::remove(a->categories.begin(), a->categories.end(), std::string(category.asChar())),
                      a->categories.end());
  return MStatus::kSuccess;
}
bool MFnAttribute::hasCategory(const MString& category) const {
  mimpl::Attribute* a = attrOf(mObject);
  return a && a->hasCategory(category.asChar());
}
MStatus MFnAttribute::getCategories(MStringArray& categories) const {
  mimpl::Attribute* a = attrOf(mObject);
  if (!a) return MStatus::kInvalidParameter;
  // Cleared after the check, so a failed call leaves the caller's array untouched.
  categories.clear();
  for (auto& c : a->categories) categories.append(MString(c.c_str()));
  return MStatus::kSuccess;
}

// Compound attributes.
MFnCompoundAttribute::MFnCompoundAttribute() = default;
MFnCompoundAttribute::MFnCompoundAttribute(const MObject& attribute, MStatus* status) {
  MStatus s = setObject(attribute);
  if (status) *status = s;
}
MFn::Type MFnCompoundAttribute::type() const { return MFn::kCompoundAttribute; }
MStatus MFnCompoundAttribute::setObject(const MObject& o) { return attachAttribute(o, MFn::kCompoundAttribute); }
MObject MFnCompoundAttribute::create(const MString& longName, const MString& shortName, MStatus* status) {
  // The function set attaches to the new attribute, so addChild can follow without a setObject
  // call.
  mObject = MObject(mimpl::makeCompoundAttribute(longName.asChar(), shortName.asChar()));
  report(status, longName.length() > 0);
  return mObject;
}
MStatus MFnCompoundAttribute::addChild(const MObject& child) {
  mimpl::Attribute* a = attrOf(mObject);
  mimpl::Attribute* c = attrOf(child);
  // A child can have just one parent, so one that already has a parent or is marked owned is
  // refused, as is adding a compound to itself.
  if (!a || !c || c->parent || c->owned || c == a) return MStatus::kInvalidParameter;
  mimpl::addChild(a->shared_from_this(), c->shared_from_this());
  return MStatus::kSuccess;
}
MStatus MFnCompoundAttribute::removeChild(const MObject& child) {
  mimpl::Attribute* a = attrOf(mObject);
  mimpl::Attribute* c = attrOf(child);
  if (!a || !c || c->parent != a) return MStatus::kInvalidParameter;
  // child keeps its own reference, so c stays valid after the compound's entry is erased and its
  // parent can then be reset. Once parent is cleared, addChild's parent test no longer refuses the
  // attribute.
  a->children.erase(std::remove_if(a->children.begin(), a->children.end(),
                                   [&](const mimpl::AttributePtr& p) { return p.get() == c; }),
                    a->children.end());
  c->parent = nullptr;
  return MStatus::kSuccess;
}
unsigned int MFnCompoundAttribute::numChildren(MStatus* status) const {
  mimpl::Attribute* a = attrOf(mObject);
  report(status, a != nullptr);
  return a ? static_cast<unsigned int>(a->children.size()) : 0;
}
MObject MFnCompoundAttribute::child(unsigned int index, MStatus* status) const {
  mimpl::Attribute* a = attrOf(mObject);
  // The check on a comes first because children is read through it; index must be below
  // numChildren().
  bool ok = a && index < a->children.size();
  report(status, ok);
  return ok ? MObject(a->children[index]) : MObject();
}

// Message attributes.
MFnMessageAttribute::MFnMessageAttribute() = default;
MFnMessageAttribute::MFnMessageAttribute(const MObject& attribute, MStatus* status) {
  MStatus s = setObject(attribute);
  if (status) *status = s;
}
MFn::Type MFnMessageAttribute::type() const { return MFn::kMessageAttribute; }
// Uses the exact-kind check, so a compound attribute is refused here.
MStatus MFnMessageAttribute::setObject(const MObject& o) { return attachAttribute(o, MFn::kMessageAttribute); }
MObject MFnMessageAttribute::create(const MString& longName, const MString& shortName, MStatus* status) {
  // Replaces any attribute held before, and the setters inherited from MFnAttribute then act on
  // the new one.
  mObject = MObject(mimpl::makeMessageAttribute(longName.asChar(), shortName.asChar()));
  report(status, longName.length() > 0);
  return mObject;
}

OPENMAYA_NAMESPACE_CLOSE
