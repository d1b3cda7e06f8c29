#pragma once
// Base class of dependency nodes defined by plug-ins.
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

namespace mimpl {
struct Node;
}

OPENMAYA_NAMESPACE_OPEN

class MDataBlock;
class MPlugArray;
class MStringArray;
class MExternalContentInfoTable;
class MExternalContentLocationTable;

class MPxNode {
 public:
  enum Type {
    kDependNode,
    kLocatorNode,
    kDeformerNode,
    kManipContainer,
    kSurfaceShape,
    kFieldNode,
    kEmitterNode,
    kSpringNode,
    kIkSolverNode,
    kHardwareShader,
    kHwShaderNode,
    kTransformNode,
    kObjectSet,
    kFluidEmitterNode,
    kImagePlaneNode,
    kParticleAttributeMapperNode,
    kCameraSetNode,
    kConstraintNode,
    kManipulatorNode,
    kMotionPathNode,
    kClientDeviceNode,
    kThreadedDeviceNode,
    kAssembly,
    kSkinCluster,
    kGeometryFilter,
    kBlendShape,
    kLast
  };
  // How the parallel evaluator may run compute of nodes of this type.
  enum SchedulingType { kParallel, kSerial, kGloballySerial, kUntrusted, kDefaultScheduling = kSerial };

  MPxNode();
  virtual ~MPxNode();

  virtual void postConstructor();
  virtual MStatus compute(const MPlug& plug, MDataBlock& dataBlock);
  virtual MStatus setDependentsDirty(const MPlug& plug, MPlugArray& plugArray);
  virtual void copyInternalData(MPxNode* source);
  virtual MStatus getFilesToArchive(MStringArray& files, bool shortName = false, bool unresolvedName = false,
                                    bool markCouldBeImageSequence = false) const;
  virtual void getExternalContent(MExternalContentInfoTable& table) const;
  virtual void setExternalContent(const MExternalContentLocationTable& table);
  virtual Type type() const;
  // Called on both nodes when a connection to `plug` is made or broken; `asSource` when `plug` is
  // the source. kUnknownParameter lets the application do its default handling.
  virtual MStatus connectionMade(const MPlug& plug, const MPlug& otherPlug, bool asSource);
  virtual MStatus connectionBroken(const MPlug& plug, const MPlug& otherPlug, bool asSource);
  virtual SchedulingType schedulingType() const;

  MObject thisMObject() const;
  MString name() const;
  MTypeId typeId() const;
  MString typeName() const;

  static MStatus addAttribute(const MObject& attribute);
  static MStatus attributeAffects(const MObject& whenChanges, const MObject& isAffected);
  static MStatus inheritAttributesFrom(const MString& parentClassName);

  // Whether compute may run on several threads at once; the host computes on one thread, so it
  // changes nothing here.
  void setMPSafe(bool flag);
  // A node marked so is left out of saved scene files.
  MStatus setDoNotWrite(bool flag);
  bool doNotWrite(MStatus* status = nullptr) const;

 protected:
  // Reports the file of a used-as-filename attribute under the attribute's name; false for an
  // attribute the node lacks or a name reported already.
  bool addExternalContentForFileAttr(MExternalContentInfoTable& table, const MObject& attribute) const;
  // Sets a file attribute from the table entry of the same name; false when there is none.
  bool setExternalContentForFileAttr(const MObject& attribute, const MExternalContentLocationTable& table);

 private:
  friend struct mimpl::Node;
  MPxNode(const MPxNode&) = delete;
  MPxNode& operator=(const MPxNode&) = delete;
  mimpl::Node* mNode;
};

OPENMAYA_NAMESPACE_CLOSE
