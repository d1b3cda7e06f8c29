// MDataBlock and MDataHandle: the view of a node's plugs that compute uses.
#include "dg/data.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MTime.h>

#include <cstring>

OPENMAYA_NAMESPACE_OPEN

using mimpl::PlugRef;

MDataBlock::MDataBlock(std::shared_ptr<mimpl::Node> node)
    : mNode(std::move(node)), mHandleCaches(std::make_shared<std::vector<std::shared_ptr<const void>>>()) {}

MDataHandle MDataBlock::kept(const MDataHandle& handle) {
  mHandleCaches->push_back(handle.mCache);
  return handle;
}
MDataBlock::MDataBlock(const MDataBlock& other) = default;
MDataBlock::~MDataBlock() = default;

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
  mimpl::markClean(plug.impl()->addr());
  return MStatus::kSuccess;
}
MStatus MDataBlock::setClean(const MObject& attribute) { return setClean(plugOf(attribute, nullptr)); }
bool MDataBlock::isClean(const MPlug& plug) { return !plug.isNull() && !mimpl::isDirty(plug.impl()->addr()); }
bool MDataBlock::isClean(const MObject& attribute) { return isClean(plugOf(attribute, nullptr)); }

MDataHandle::MDataHandle() : mOutput(false), mCache(std::make_shared<Cache>()) {}
MDataHandle::MDataHandle(std::shared_ptr<const PlugRef> ref, bool forOutput)
    : mRef(std::move(ref)), mOutput(forOutput), mCache(std::make_shared<Cache>()) {
  load();
}
MDataHandle::MDataHandle(const MDataHandle& other) = default;
MDataHandle& MDataHandle::operator=(const MDataHandle& other) = default;
MDataHandle::~MDataHandle() = default;

void MDataHandle::load() {
  if (!mRef || !mRef->node) return;
  mimpl::Attribute* a = mRef->attribute();
  if (a->kind != mimpl::AttrKind::Numeric) return;
  mimpl::PlugAddr p = mRef->addr();
  // Inputs are evaluated; outputs show the stored value.
  auto get = [&](const mimpl::PlugAddr& q) { return mOutput ? mimpl::storedValue(q).number : mimpl::readValue(q).number; };
  if (a->children.empty()) {
    double v = get(p);
    mCache->d3[0] = v;
  } else {
    double v[3] = {0, 0, 0};
    for (unsigned int i = 0; i < a->children.size() && i < 3; ++i) v[i] = get(mimpl::childPlug(p, i));
    std::memcpy(mCache->d3, v, sizeof v);
  }
}

bool MDataHandle::isNull() const { return !mRef; }
MObject MDataHandle::attribute() { return mRef ? MObject(mRef->attribute()->shared_from_this()) : MObject(); }

// Scalar views of the cached value: the reference stays valid while the handle lives.
bool& MDataHandle::asBool() {
  mCache->b = mCache->d3[0] != 0.0;
  return mCache->b;
}
int& MDataHandle::asInt() {
  mCache->i = static_cast<int>(mCache->d3[0]);
  return mCache->i;
}
short& MDataHandle::asShort() {
  mCache->s = static_cast<short>(mCache->d3[0]);
  return mCache->s;
}
float& MDataHandle::asFloat() {
  mCache->f = static_cast<float>(mCache->d3[0]);
  return mCache->f;
}
double& MDataHandle::asDouble() { return mCache->d3[0]; }
float2& MDataHandle::asFloat2() { return reinterpret_cast<float2&>(asFloat3()); }
float3& MDataHandle::asFloat3() {
  double v[3];
  std::memcpy(v, mCache->d3, sizeof v);
  for (int i = 0; i < 3; ++i) mCache->f3[i] = static_cast<float>(v[i]);
  return mCache->f3;
}
double3& MDataHandle::asDouble3() { return mCache->d3; }
int2& MDataHandle::asInt2() { return reinterpret_cast<int2&>(asInt3()); }
int3& MDataHandle::asInt3() {
  double v[3];
  std::memcpy(v, mCache->d3, sizeof v);
  for (int i = 0; i < 3; ++i) mCache->i3[i] = static_cast<int>(v[i]);
  return mCache->i3;
}
MString MDataHandle::asString() const {
  if (!mRef) return MString();
  mimpl::Value v = mOutput ? mimpl::storedValue(mRef->addr()) : mimpl::readValue(mRef->addr());
  return MString(v.text.c_str());
}
MObject MDataHandle::data() { return mRef ? MPlug(mRef).asMObject() : MObject(); }
MTime MDataHandle::asTime() const { return MTime(mCache->d3[0], MTime::uiUnit()); }

void MDataHandle::storeComponents(const double* values, unsigned int count) {
  if (!mRef) return;
  mimpl::Attribute* a = mRef->attribute();
  mimpl::PlugAddr p = mRef->addr();
  if (a->children.empty()) {
    mimpl::storeValue(p, mimpl::Value::ofNumber(values[0]));
  } else {
    for (unsigned int i = 0; i < a->children.size() && i < count; ++i)
      mimpl::storeValue(mimpl::childPlug(p, i), mimpl::Value::ofNumber(values[i]));
  }
  for (unsigned int i = 0; i < count && i < 3; ++i) mCache->d3[i] = values[i];
}

void MDataHandle::set(bool v) {
  double d = v ? 1 : 0;
  storeComponents(&d, 1);
}
void MDataHandle::set(int v) {
  double d = v;
  storeComponents(&d, 1);
}
void MDataHandle::set(short v) {
  double d = v;
  storeComponents(&d, 1);
}
void MDataHandle::set(float v) {
  double d = v;
  storeComponents(&d, 1);
}
void MDataHandle::set(double v) { storeComponents(&v, 1); }
void MDataHandle::set(float a, float b) {
  double d[] = {a, b};
  storeComponents(d, 2);
}
void MDataHandle::set(float a, float b, float c) {
  double d[] = {a, b, c};
  storeComponents(d, 3);
}
void MDataHandle::set(double a, double b) {
  double d[] = {a, b};
  storeComponents(d, 2);
}
void MDataHandle::set(double a, double b, double c) {
  double d[] = {a, b, c};
  storeComponents(d, 3);
}
void MDataHandle::set(int a, int b) {
  double d[] = {double(a), double(b)};
  storeComponents(d, 2);
}
void MDataHandle::set(int a, int b, int c) {
  double d[] = {double(a), double(b), double(c)};
  storeComponents(d, 3);
}
void MDataHandle::set(const MTime& v) {
  double d = v.as(MTime::uiUnit());
  storeComponents(&d, 1);
}
void MDataHandle::set(const MString& v) { setString(v); }
void MDataHandle::setString(const MString& v) {
  if (mRef && mRef->attribute()->kind == mimpl::AttrKind::Typed)
    mimpl::storeValue(mRef->addr(), mimpl::Value::ofText(v.asChar()));
}
MStatus MDataHandle::setMObject(const MObject& data) {
  if (!mRef) return MStatus::kInvalidParameter;
  auto* d = dynamic_cast<mimpl::Data*>(data.impl().get());
  if (!d) return MStatus::kInvalidParameter;
  if (d->kind == MFn::kNumericData) {
    storeComponents(d->numbers.data(), static_cast<unsigned int>(d->numbers.size()));
  } else {
    mimpl::storeValue(mRef->addr(), d->value);
  }
  return MStatus::kSuccess;
}
void MDataHandle::set2Float(float a, float b) { set(a, b); }
void MDataHandle::set3Float(float a, float b, float c) { set(a, b, c); }
void MDataHandle::set2Int(int a, int b) { set(a, b); }
void MDataHandle::set3Int(int a, int b, int c) { set(a, b, c); }
void MDataHandle::set3Double(double a, double b, double c) { set(a, b, c); }

MDataHandle MDataHandle::child(const MObject& attribute) {
  if (!mRef) return MDataHandle();
  auto& kids = mRef->attribute()->children;
  for (unsigned int i = 0; i < kids.size(); ++i) {
    if (kids[i].get() == attribute.impl().get()) {
      auto r = std::make_shared<PlugRef>();
      r->node = mRef->node;
      r->path = mimpl::childPlug(mRef->addr(), i).path;
      MDataHandle handle(std::shared_ptr<const PlugRef>(r), mOutput);
      mCache->children.push_back(handle.mCache);
      return handle;
    }
  }
  return MDataHandle();
}
MDataHandle MDataHandle::child(const MPlug& plug) { return child(plug.attribute()); }
void MDataHandle::setClean() {
  if (!mRef) return;
  mimpl::markClean(mRef->addr());
  mimpl::Attribute* a = mRef->attribute();
  for (unsigned int i = 0; i < a->children.size(); ++i) mimpl::markClean(mimpl::childPlug(mRef->addr(), i));
}

OPENMAYA_NAMESPACE_CLOSE
