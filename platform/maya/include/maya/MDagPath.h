#pragma once
// A path through the DAG to a node. The host's scene holds dependency nodes only, so no node has a
// DAG path: getAPathTo fails and a default path is invalid.
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

OPENMAYA_NAMESPACE_OPEN

class MDagPath {
 public:
  MDagPath();
  MDagPath(const MDagPath& other);
  MDagPath& operator=(const MDagPath& other);
  ~MDagPath();

  bool isValid(MStatus* status = nullptr) const;
  MObject node(MStatus* status = nullptr) const;
  MObject transform(MStatus* status = nullptr) const;
  unsigned int length(MStatus* status = nullptr) const;
  MString fullPathName(MStatus* status = nullptr) const;
  MString partialPathName(MStatus* status = nullptr) const;
  bool hasFn(MFn::Type type, MStatus* status = nullptr) const;
  MFn::Type apiType(MStatus* status = nullptr) const;
  bool operator==(const MDagPath& other) const;

  static MStatus getAPathTo(const MObject& node, MDagPath& path);
};

OPENMAYA_NAMESPACE_CLOSE
