/*
 * Collects one record per reported file: a key, the location as written, the resolved location,
 * the context node's name and a list of roles. The two add calls fill the table, and readers take
 * records back by position or by key.
 */
#pragma once
// Files a node refers to, as reported by MPxNode::getExternalContent.
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <vector>

OPENMAYA_NAMESPACE_OPEN

class MExternalContentInfoTable {
 public:
  MExternalContentInfoTable();
  ~MExternalContentInfoTable();

  // Takes no resolved location, although getEntry and getInfo still have an output for one.
  MStatus addUnresolvedEntry(const MString& key, const MString& unresolvedLocation,
                             const MString& contextNodeFullName, const MStringArray& roles = MStringArray());
  MStatus addResolvedEntry(const MString& key, const MString& unresolvedLocation,
                           const MString& resolvedLocation, const MString& contextNodeFullName,
                           const MStringArray& roles = MStringArray());
  unsigned int length() const;
  MStatus getEntry(unsigned int index, MString& key, MString& unresolvedLocation, MString& resolvedLocation,
                   MString& contextNodeFullName, MStringArray& roles) const;
  MStatus getInfo(const MString& key, MString& unresolvedLocation, MString& resolvedLocation,
                  MString& contextNodeFullName, MStringArray& roles) const;

 private:
  struct Entry {
    MString key, unresolved, resolved, context;
    MStringArray roles;
  };
  // The container itself does not stop two entries from sharing a key.
  std::vector<Entry> mEntries;
};

OPENMAYA_NAMESPACE_CLOSE
