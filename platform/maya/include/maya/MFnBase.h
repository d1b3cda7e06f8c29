#pragma once
// Base of the function sets: a function set operates on the object it is attached to.
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

OPENMAYA_NAMESPACE_OPEN

class MFnBase {
 public:
  MFnBase();
  virtual ~MFnBase();
  virtual MFn::Type type() const;
  bool hasObj(MFn::Type type) const;
  bool hasObj(const MObject& object) const;
  MObject object(MStatus* status = nullptr) const;
  virtual MStatus setObject(const MObject& object);

 protected:
  // Attaches when `object` is accepted by `accepts`; otherwise leaves the set empty and reports failure.
  MStatus attach(const MObject& object, bool accepted);
  MObject mObject;

 private:
  MFnBase(const MFnBase&) = delete;
  MFnBase& operator=(const MFnBase&) = delete;
};

OPENMAYA_NAMESPACE_CLOSE
