// Small value classes: MObject, MObjectArray, MTypeId, MCallbackIdArray, MPlugArray.
#include "dg/object.h"

#include <maya/MCallbackIdArray.h>
#include <maya/MObject.h>
#include <maya/MObjectArray.h>
#include <maya/MPlugArray.h>
#include <maya/MTypeId.h>

OPENMAYA_NAMESPACE_OPEN

const MObject MObject::kNullObj;

MObject::MObject() = default;
MObject::MObject(const MObject& other) = default;
MObject& MObject::operator=(const MObject& other) = default;
MObject::~MObject() = default;
// Takes over the reference passed in; copies of this MObject then share the same implementation
// object rather than duplicating it.
MObject::MObject(std::shared_ptr<mimpl::Object> object) : mObject(std::move(object)) {}
const std::shared_ptr<mimpl::Object>& MObject::impl() const { return mObject; }
bool MObject::isNull() const { return !mObject; }
// A null handle reports kInvalid, so callers may ask for the type without testing isNull() first.
MFn::Type MObject::apiType() const { return mObject ? mObject->apiType() : MFn::kInvalid; }
bool MObject::hasFn(MFn::Type type) const { return mObject && mObject->hasFn(type); }
// The returned pointer is to a string literal and needs no freeing. Types without a case of their
// own come out as "kBase", so the text cannot tell such types apart; compare apiType() for that.
const char* MObject::apiTypeStr() const {
  switch (apiType()) {
    case MFn::kInvalid: return "kInvalid";
    case MFn::kPluginDependNode: return "kPluginDependNode";
    case MFn::kDependencyNode: return "kDependencyNode";
    case MFn::kNumericAttribute: return "kNumericAttribute";
    case MFn::kCompoundAttribute: return "kCompoundAttribute";
    case MFn::kTypedAttribute: return "kTypedAttribute";
    case MFn::kMessageAttribute: return "kMessageAttribute";
    case MFn::kFileTexture: return "kFileTexture";
    case MFn::kPlace2dTexture: return "kPlace2dTexture";
    case MFn::kLambert: return "kLambert";
    case MFn::kShadingEngine: return "kShadingEngine";
    case MFn::kSet: return "kSet";
    case MFn::kPartition: return "kPartition";
    case MFn::kLightLink: return "kLightLink";
    case MFn::kTime: return "kTime";
    case MFn::kPlugin: return "kPlugin";
    default: return "kBase";
  }
}
// Equality is identity: two handles match when they point at the same object, not when the objects
// hold equal contents. Two null handles compare equal.
bool MObject::operator==(const MObject& other) const { return mObject == other.mObject; }
bool MObject::operator!=(const MObject& other) const { return mObject != other.mObject; }

// A default id is 0, which compares equal to an explicit MTypeId(0).
MTypeId::MTypeId() : mId(0) {}
MTypeId::MTypeId(unsigned int id) : mId(id) {}
// Packs the prefix above the low 8 bits and keeps just the low byte of id. For example, prefix
// 0x12 and id 0x134 give 0x1200 | 0x34 = 0x1234. The mask stops a large id from spilling into the
// prefix bits.
MTypeId::MTypeId(unsigned int prefix, unsigned int id) : mId((prefix << 8) | (id & 0xFFu)) {}
MTypeId::MTypeId(const MTypeId& other) = default;
MTypeId& MTypeId::operator=(const MTypeId& other) = default;
MTypeId::~MTypeId() = default;
unsigned int MTypeId::id() const { return mId; }
bool MTypeId::operator==(const MTypeId& other) const { return mId == other.mId; }
bool MTypeId::operator!=(const MTypeId& other) const { return mId != other.mId; }

// Generates the members of an array class backed by mValues. The const operator[] answers an
// out-of-range index with a shared empty item, while the non-const one grows the array: writing
// index 5 of an empty array makes length() 6, with default-built items in 0 to 4. Growth, append
// and insert may move the storage, so references taken earlier must not be kept across them.
// insert accepts index == length(), which appends; remove needs an index below length(). Outside
// those ranges both return kFailure and change nothing.
#define MAYA_OBJECT_ARRAY(Class, Item)                                                              \
  Class::Class() = default;                                                                         \
  Class::Class(const Class& other) = default;                                                       \
  Class& Class::operator=(const Class& other) = default;                                            \
  Class::~Class() = default;                                                                        \
  const Item& Class::operator[](unsigned int index) const {                                         \
    static const Item empty;                                                                        \
    return index < mValues.size() ? mValues[index] : empty;                                         \
  }                                                                                                 \
  Item& Class::operator[](unsigned int index) {                                                     \
    if (index >= mValues.size()) mValues.resize(index + 1);                                         \
    return mValues[index];                                                                          \
  }                                                                                                 \
  unsigned int Class::length() const { return static_cast<unsigned int>(mValues.size()); }          \
  MStatus Class::setLength(unsigned int length) {                                                   \
    mValues.resize(length);                                                                         \
    return MStatus::kSuccess;                                                                       \
  }                                                                                                 \
  MStatus Class::append(const Item& item) {                                                         \
    mValues.push_back(item);                                                                        \
    return MStatus::kSuccess;                                                                       \
  }                                                                                                 \
  MStatus Class::insert(const Item& item, unsigned int index) {                                     \
    if (index > mValues.size()) return MStatus::kFailure;                                           \
    mValues.insert(mValues.begin() + index, item);                                                  \
    return MStatus::kSuccess;                                                                       \
  }                                                                                                 \
  MStatus Class::remove(unsigned int index) {                                                       \
    if (index >= mValues.size()) return MStatus::kFailure;                                          \
    mValues.erase(mValues.begin() + index);                                                         \
    return MStatus::kSuccess;                                                                       \
  }                                                                                                 \
  MStatus Class::clear() {                                                                          \
    mValues.clear();                                                                                \
    return MStatus::kSuccess;                                                                       \
  }

// Item must be default-constructible, since resizing and the out-of-range fallback both build
// empty items.
MAYA_OBJECT_ARRAY(MObjectArray, MObject)
MAYA_OBJECT_ARRAY(MPlugArray, MPlug)
#undef MAYA_OBJECT_ARRAY

MCallbackIdArray::MCallbackIdArray() = default;
MCallbackIdArray::MCallbackIdArray(const MCallbackIdArray& other) = default;
MCallbackIdArray& MCallbackIdArray::operator=(const MCallbackIdArray& other) = default;
MCallbackIdArray::~MCallbackIdArray() = default;
// Returns by value, so the fallback can be a plain 0 with no static item behind it. Reading past
// the end leaves the length unchanged.
MCallbackId MCallbackIdArray::operator[](unsigned int index) const { return index < mValues.size() ? mValues[index] : 0; }
// Chosen for non-const arrays even when the caller is just reading, so a read past the end also
// extends the array. The reference should not be kept across calls that resize or remove.
MCallbackId& MCallbackIdArray::operator[](unsigned int index) {
  if (index >= mValues.size()) mValues.resize(index + 1);
  return mValues[index];
}
unsigned int MCallbackIdArray::length() const { return static_cast<unsigned int>(mValues.size()); }
MStatus MCallbackIdArray::setLength(unsigned int length) {
  mValues.resize(length);
  return MStatus::kSuccess;
}
MStatus MCallbackIdArray::append(MCallbackId id) {
  mValues.push_back(id);
  return MStatus::kSuccess;
}
MStatus MCallbackIdArray::remove(unsigned int index) {
  if (index >= mValues.size()) return MStatus::kFailure;
  // Later ids move down one place: after remove(1) on four ids, the former index 2 sits at index
  // 1. A loop that removes while walking forward must therefore not advance after a removal.
  mValues.erase(mValues.begin() + index);
  return MStatus::kSuccess;
}
// Empties the list alone; no callback is deregistered here.
MStatus MCallbackIdArray::clear() {
  mValues.clear();
  return MStatus::kSuccess;
}

OPENMAYA_NAMESPACE_CLOSE
