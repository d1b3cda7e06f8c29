#pragma once
// Which override draws a node in Viewport 2.0: creators registered under a draw classification
// ("drawdb/shader/...") that the node type's classification names.
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

class MPxShadingNodeOverride;

class MDrawRegistry {
 public:
  typedef MPxShadingNodeOverride* (*ShadingNodeOverrideCreator)(const MObject&);

  // Fails when the classification and registrant id are registered already.
  static MStatus registerShadingNodeOverrideCreator(const MString& drawClassification, const MString& registrantId,
                                                    ShadingNodeOverrideCreator creator);
  // Removes the creator; the overrides it made are destroyed.
  static MStatus deregisterShadingNodeOverrideCreator(const MString& drawClassification,
                                                      const MString& registrantId);
};

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
