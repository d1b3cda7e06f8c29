/*
 * Keeps node handles in a vector with an index; a loop tests isDone, reads the node, then calls
 * next.
 */
#pragma once
// Walks every dependency node of the scene in creation order.
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MItDependencyNodes {
 public:
  MItDependencyNodes(MFn::Type filter = MFn::kInvalid, MStatus* status = nullptr);
  ~MItDependencyNodes();

  bool isDone(MStatus* status = nullptr) const;
  MStatus next();
  // The filter defaults to kInvalid again, so pass the earlier one to repeat a filtered walk.
  MStatus reset(MFn::Type filter = MFn::kInvalid);
  MObject thisNode(MStatus* status = nullptr) const;
  MObject item(MStatus* status = nullptr) const;

 private:
  std::vector<MObject> mNodes;
  unsigned int mIndex;
};

OPENMAYA_NAMESPACE_CLOSE
