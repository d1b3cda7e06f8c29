#pragma once
// The data of one node while it computes: read inputs, write outputs, mark them clean.
#include <maya/MDataHandle.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <memory>

namespace mimpl {
struct Node;
}

OPENMAYA_NAMESPACE_OPEN

class MDataBlock {
 public:
  MDataBlock(const MDataBlock& other);
  ~MDataBlock();

  MDataHandle inputValue(const MPlug& plug, MStatus* status = nullptr);
  MDataHandle inputValue(const MObject& attribute, MStatus* status = nullptr);
  MDataHandle outputValue(const MPlug& plug, MStatus* status = nullptr);
  MDataHandle outputValue(const MObject& attribute, MStatus* status = nullptr);
  MStatus setClean(const MPlug& plug);
  MStatus setClean(const MObject& attribute);
  bool isClean(const MPlug& plug);
  bool isClean(const MObject& attribute);

  // Internal: the data of `node`.
  explicit MDataBlock(std::shared_ptr<mimpl::Node> node);

 private:
  MDataBlock& operator=(const MDataBlock&) = delete;
  MPlug plugOf(const MObject& attribute, MStatus* status);
  // Keeps the handles it gave out: their data stays valid for the whole compute, and what was written
  // through their references is stored when the last copy of the block goes away.
  MDataHandle kept(const MDataHandle& handle);
  struct GivenHandles;
  std::shared_ptr<mimpl::Node> mNode;
  std::shared_ptr<GivenHandles> mGiven;
};

OPENMAYA_NAMESPACE_CLOSE
