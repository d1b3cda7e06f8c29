#pragma once
// A node type's 32-bit identifier, saved in binary scenes.
#include <maya/MApiNamespace.h>

OPENMAYA_NAMESPACE_OPEN

class MTypeId {
 public:
  MTypeId();
  MTypeId(unsigned int id);
  // A prefix of 24 bits combined with an 8-bit id.
  MTypeId(unsigned int prefix, unsigned int id);
  MTypeId(const MTypeId& other);
  MTypeId& operator=(const MTypeId& other);
  ~MTypeId();

  unsigned int id() const;
  bool operator==(const MTypeId& other) const;
  bool operator!=(const MTypeId& other) const;

 private:
  unsigned int mId;
};

OPENMAYA_NAMESPACE_CLOSE
