/*
 * Pairs each key with one location string, so a table filled through addEntry can be read by key
 * with getLocation or walked by index up to length() - 1.
 */
#pragma once
// New locations for a node's files, handed to MPxNode::setExternalContent.
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MExternalContentLocationTable {
 public:
  MExternalContentLocationTable();
  ~MExternalContentLocationTable();

  MStatus addEntry(const MString& key, const MString& location);
  MStatus getLocation(const MString& key, MString& location) const;
  unsigned int length() const;
  MStatus getEntry(unsigned int index, MString& key, MString& location) const;

 private:
  std::vector<std::pair<MString, MString>> mEntries;
};

OPENMAYA_NAMESPACE_CLOSE
