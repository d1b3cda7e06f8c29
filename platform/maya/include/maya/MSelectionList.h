#pragma once
// An ordered list of nodes and plugs, as selected by name patterns.
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MSelectionList {
 public:
  enum MergeStrategy { kMergeNormal = 0, kXORWithList, kRemoveFromList };

  MSelectionList();
  MSelectionList(const MSelectionList& other);
  MSelectionList& operator=(const MSelectionList& other);
  ~MSelectionList();

  MStatus clear();
  bool isEmpty(MStatus* status = nullptr) const;
  unsigned int length(MStatus* status = nullptr) const;
  // Adds every node whose name matches `pattern` ("*" and "?" wildcards), in creation order, or the
  // plug "node.attribute". Fails with kInvalidParameter when nothing matches.
  MStatus add(const MString& pattern, bool searchChildNamespacesToo = false);
  MStatus add(const MObject& node, bool mergeWithExisting = false);
  MStatus add(const MPlug& plug, bool mergeWithExisting = true);
  MStatus merge(const MSelectionList& other, MergeStrategy strategy = kMergeNormal);
  MStatus remove(unsigned int index);
  bool hasItem(const MObject& node, MStatus* status = nullptr) const;
  MStatus getDependNode(unsigned int index, MObject& node) const;
  MStatus getPlug(unsigned int index, MPlug& plug) const;
  MStatus getSelectionStrings(MStringArray& strings) const;
  MStatus getSelectionStrings(unsigned int index, MStringArray& strings) const;

 private:
  struct Item {
    MObject node;
    MPlug plug;
  };
  bool contains(const Item& item) const;
  std::vector<Item> mItems;
};

OPENMAYA_NAMESPACE_CLOSE
