/*
 * Steps an index through a selection list under a type filter; a loop tests isDone, reads the
 * current item, then calls next.
 */
#pragma once
// Walks the items of a selection list.
#include <maya/MFn.h>
#include <maya/MSelectionList.h>

OPENMAYA_NAMESPACE_OPEN

class MItSelectionList {
 public:
  enum selItemType { kUnknownItem = -1, kDagSelectionItem, kAnimSelectionItem, kDNselectionItem, kPlugSelectionItem };

  MItSelectionList(const MSelectionList& list, MFn::Type filter = MFn::kInvalid, MStatus* status = nullptr);
  ~MItSelectionList();

  bool isDone(MStatus* status = nullptr);
  MStatus next();
  MStatus reset();
  MStatus getDependNode(MObject& node);
  MStatus getPlug(MPlug& plug) const;
  MStatus getStrings(MStringArray& strings) const;
  selItemType itemType(MStatus* status = nullptr);
  MStatus setFilter(MFn::Type filter);

 private:
  void skipFiltered();
  // A member object rather than a reference, so the iterator does not need the caller's list
  // variable to stay alive.
  MSelectionList mList;
  MFn::Type mFilter;
  unsigned int mIndex;
};

OPENMAYA_NAMESPACE_CLOSE
