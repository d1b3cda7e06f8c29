#pragma once
// A handle to an internal object: a node, an attribute, a data value or a plug-in.
#include <maya/MFn.h>
#include <maya/MTypes.h>

#include <memory>

namespace mimpl {
struct Object;
}

OPENMAYA_NAMESPACE_OPEN

class MObject {
 public:
  MObject();
  MObject(const MObject& other);
  MObject& operator=(const MObject& other);
  ~MObject();

  bool isNull() const;
  MFn::Type apiType() const;
  bool hasFn(MFn::Type type) const;
  const char* apiTypeStr() const;
  bool operator==(const MObject& other) const;
  bool operator!=(const MObject& other) const;

  static const MObject kNullObj;

  // Internal: wraps and exposes the referenced object.
  explicit MObject(std::shared_ptr<mimpl::Object> object);
  const std::shared_ptr<mimpl::Object>& impl() const;

 private:
  std::shared_ptr<mimpl::Object> mObject;
};

OPENMAYA_NAMESPACE_CLOSE
