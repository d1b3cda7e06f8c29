// MDagPath: the scene has no DAG, so every path is invalid and no node has one.
#include <maya/MDagPath.h>

OPENMAYA_NAMESPACE_OPEN

namespace {
// The status pointer is optional. With a null one the caller has only the empty return value to go
// by.
void invalid(MStatus* status) {
  if (status) *status = MStatus::kInvalidParameter;
}
}  // namespace

MDagPath::MDagPath() = default;
MDagPath::MDagPath(const MDagPath&) = default;
MDagPath& MDagPath::operator=(const MDagPath&) = default;
MDagPath::~MDagPath() = default;

// Reports success, unlike the queries below: whether a path is valid can still be answered, and
// the answer is false.
bool MDagPath::isValid(MStatus* status) const {
  if (status) *status = MStatus::kSuccess;
  return false;
}
MObject MDagPath::node(MStatus* status) const {
  invalid(status);
  return MObject();
}
MObject MDagPath::transform(MStatus* status) const {
  invalid(status);
  return MObject();
}
unsigned int MDagPath::length(MStatus* status) const {
  invalid(status);
  return 0;
}
MString MDagPath::fullPathName(MStatus* status) const {
  invalid(status);
  return MString();
}
MString MDagPath::partialPathName(MStatus* status) const {
  invalid(status);
  return MString();
}
bool MDagPath::hasFn(MFn::Type, MStatus* status) const {
  invalid(status);
  return false;
}
MFn::Type MDagPath::apiType(MStatus* status) const {
  invalid(status);
  return MFn::kInvalid;
}
// The operand is ignored, so any two paths compare equal.
bool MDagPath::operator==(const MDagPath&) const { return true; }
// The output path is left untouched, so a caller has to look at the returned status and not at the
// path.
MStatus MDagPath::getAPathTo(const MObject&, MDagPath&) { return MStatus::kInvalidParameter; }

OPENMAYA_NAMESPACE_CLOSE
