/*
 * Works on the attached dependency node, or creates one from a type id or type name, and gives
 * access to its names, attributes and plugs. An attribute is a definition and a plug is its
 * instance on one node, so the usual path runs from an attribute or its name through findPlug to
 * the plug. Node-specific sets such as MFnAnimCurve derive from it, and the create overloads there
 * hide the ones here.
 */
#pragma once
// Function set for dependency nodes: creation, names, types, attributes and plugs.
#include <maya/MFnBase.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

OPENMAYA_NAMESPACE_OPEN

class MPxNode;
class MPlugArray;

class MFnDependencyNode : public MFnBase {
 public:
  // Numbering starts at 1, so a zero value matches none of these.
  enum MAttrClass { kLocalDynamicAttr = 1, kNormalAttr, kExtensionAttr, kInvalidAttr };

  MFnDependencyNode();
  MFnDependencyNode(const MObject& node, MStatus* status = nullptr);
  MFn::Type type() const override;
  MStatus setObject(const MObject& object) override;

  MObject create(const MTypeId& typeId, MStatus* status = nullptr);
  MObject create(const MTypeId& typeId, const MString& name, MStatus* status = nullptr);
  MObject create(const MString& typeName, MStatus* status = nullptr);
  // Both arguments are strings with the type first, so swapping them still compiles.
  MObject create(const MString& typeName, const MString& name, MStatus* status = nullptr);

  MString name(MStatus* status = nullptr) const;
  MString absoluteName(MStatus* status = nullptr) const;
  // Renames the node; a name in use gets a number so that it is unique. Returns the name given.
  MString setName(const MString& name, bool createNamespace = false, MStatus* status = nullptr);
  MTypeId typeId(MStatus* status = nullptr) const;
  MString typeName(MStatus* status = nullptr) const;
  MString pluginName(MStatus* status = nullptr) const;
  // Static and keyed by type name, so it can be asked without any node attached.
  static MString classification(const MString& nodeTypeName);

  MPlug findPlug(const MString& attributeName, bool wantNetworkedPlug, MStatus* status = nullptr) const;
  MPlug findPlug(const MObject& attribute, bool wantNetworkedPlug, MStatus* status = nullptr) const;
  // Passing &status selects this overload. Without it the pointer would convert to bool, and the
  // call would still compile as wantNetworkedPlug = true.
  MPlug findPlug(const MString& attributeName, MStatus* status = nullptr) const;
  MPlug findPlug(const MObject& attribute, MStatus* status = nullptr) const;

  unsigned int attributeCount(MStatus* status = nullptr) const;
  MObject attribute(unsigned int index, MStatus* status = nullptr) const;
  MObject attribute(const MString& name, MStatus* status = nullptr) const;
  bool hasAttribute(const MString& name, MStatus* status = nullptr) const;
  MAttrClass attributeClass(const MObject& attribute, MStatus* status = nullptr) const;
  MStatus addAttribute(const MObject& attribute);
  MStatus removeAttribute(const MObject& attribute);
  MStatus getConnections(MPlugArray& plugs) const;

  // Null for a node that no plug-in implements, so check before use. The application owns the
  // object; do not delete it.
  MPxNode* userNode(MStatus* status = nullptr) const;
  bool isLocked(MStatus* status = nullptr) const;
  bool isDefaultNode(MStatus* status = nullptr) const;
};

OPENMAYA_NAMESPACE_CLOSE
