/*
 * Addresses one value on a node and reads, writes or navigates from there. The parent, child,
 * array and element calls return further plugs by value, and the connection calls report the plugs
 * at the other end. Getters and setters come once per value type. Failures are reported through a
 * returned MStatus or an optional status pointer.
 */
#pragma once
// A point on a node where data lives and connections are made: an attribute of one node, down to an
// array element or compound child.
#include <maya/MObject.h>
#include <maya/MString.h>

#include <memory>

namespace mimpl {
struct PlugRef;
}

OPENMAYA_NAMESPACE_OPEN

class MPlugArray;
class MIntArray;
class MTime;
class MDGModifier;

class MPlug {
 public:
  MPlug();
  MPlug(const MObject& node, const MObject& attribute);
  MPlug(const MPlug& other);
  MPlug& operator=(const MPlug& other);
  ~MPlug();

  bool isNull(MStatus* status = nullptr) const;
  MObject attribute(MStatus* status = nullptr) const;
  MObject node(MStatus* status = nullptr) const;
  // "node.attribute" with short names.
  MString name(MStatus* status = nullptr) const;
  // The flags are positional, so reaching a late one means writing those before it:
  // partialName(false, false, false, false, false, true) sets just useLongNames, the sixth.
  MString partialName(bool includeNodeName = false, bool includeNonMandatoryIndices = false,
                      bool includeInstancedIndices = false, bool useAlias = false,
                      bool useFullAttributePath = false, bool useLongNames = false,
                      MStatus* status = nullptr) const;
  MString info(MStatus* status = nullptr) const;

  bool isDynamic(MStatus* status = nullptr) const;
  bool isCompound(MStatus* status = nullptr) const;
  bool isArray(MStatus* status = nullptr) const;
  bool isElement(MStatus* status = nullptr) const;
  bool isChild(MStatus* status = nullptr) const;
  bool isKeyable(MStatus* status = nullptr) const;
  bool isLocked(MStatus* status = nullptr) const;
  MStatus setLocked(bool locked);
  MStatus setKeyable(bool keyable);

  MPlug parent(MStatus* status = nullptr) const;
  unsigned int numChildren(MStatus* status = nullptr) const;
  MPlug child(unsigned int index, MStatus* status = nullptr) const;
  MPlug child(const MObject& attribute, MStatus* status = nullptr) const;
  MPlug array(MStatus* status = nullptr) const;
  unsigned int numElements(MStatus* status = nullptr) const;
  unsigned int evaluateNumElements(MStatus* status = nullptr) const;
  // Logical indices are the numbers in brackets and may have gaps, while physical ones count the
  // existing elements. With elements 2 and 5 present, physical index 1 is the element whose
  // logicalIndex is 5.
  MPlug elementByLogicalIndex(unsigned int index, MStatus* status = nullptr) const;
  MPlug elementByPhysicalIndex(unsigned int index, MStatus* status = nullptr) const;
  unsigned int logicalIndex(MStatus* status = nullptr) const;
  unsigned int getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status = nullptr) const;
  // The element at a physical index, as elementByPhysicalIndex.
  MPlug operator[](unsigned int physicalIndex) const;

  bool isConnected(MStatus* status = nullptr) const;
  bool isDestination(MStatus* status = nullptr) const;
  bool isSource(MStatus* status = nullptr) const;
  MPlug source(MStatus* status = nullptr) const;
  bool destinations(MPlugArray& plugs, MStatus* status = nullptr) const;
  // asDestination asks for the plug feeding this one and asSource for the plugs it feeds; both may
  // be true in one call.
  bool connectedTo(MPlugArray& plugs, bool asDestination, bool asSource, MStatus* status = nullptr) const;

  MStatus getValue(MObject& data) const;
  MStatus getValue(double& value) const;
  MStatus getValue(float& value) const;
  MStatus getValue(int& value) const;
  MStatus getValue(short& value) const;
  MStatus getValue(bool& value) const;
  MStatus getValue(MString& value) const;
  MStatus getValue(MTime& value) const;
  MStatus setValue(const MObject& data);
  // The static type of the argument picks the overload: 1.0 selects double, 1.0f float and 1 int,
  // so cast when the attribute needs another type.
  MStatus setValue(double value);
  MStatus setValue(float value);
  MStatus setValue(int value);
  MStatus setValue(short value);
  MStatus setValue(bool value);
  MStatus setValue(const MString& value);
  // Without this overload a string literal would go to the bool version, because the built-in
  // pointer-to-bool conversion beats the user-defined one to MString.
  MStatus setValue(const char* value);
  MStatus setValue(const MTime& value);

  double asDouble(MStatus* status = nullptr) const;
  float asFloat(MStatus* status = nullptr) const;
  int asInt(MStatus* status = nullptr) const;
  short asShort(MStatus* status = nullptr) const;
  bool asBool(MStatus* status = nullptr) const;
  MString asString(MStatus* status = nullptr) const;
  MObject asMObject(MStatus* status = nullptr) const;
  MTime asMTime(MStatus* status = nullptr) const;

  MStatus setDouble(double value);
  MStatus setFloat(float value);
  MStatus setInt(int value);
  MStatus setShort(short value);
  MStatus setBool(bool value);
  MStatus setString(const MString& value);
  MStatus setMObject(const MObject& data);
  MStatus setMTime(const MTime& value);

  bool operator==(const MPlug& other) const;
  bool operator!=(const MPlug& other) const;
  // Compares against an attribute alone, which lets compute test which output it was asked for.
  bool operator==(const MObject& attribute) const;
  bool operator!=(const MObject& attribute) const;

  // Internal.
  explicit MPlug(std::shared_ptr<const mimpl::PlugRef> ref);
  const std::shared_ptr<const mimpl::PlugRef>& impl() const;

 private:
  // The pointee is const, so copies of a plug can share it without one copy altering what another
  // addresses.
  std::shared_ptr<const mimpl::PlugRef> mRef;
};

OPENMAYA_NAMESPACE_CLOSE
