#pragma once
// Base of the classes that tell Viewport 2.0 how to draw a shading node: the fragment it uses, the
// mappings of its attributes and the values bound to the shader at each update.
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MShaderManager.h>
#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

OPENMAYA_NAMESPACE_OPEN
namespace MHWRender {

class MPxShadingNodeOverride {
 public:
  explicit MPxShadingNodeOverride(const MObject& obj);
  virtual ~MPxShadingNodeOverride();

  // The drawing APIs the override supports; kOpenGL unless overridden.
  virtual DrawAPI supportedDrawAPIs() const;
  virtual bool allowConnections() const;
  // The fragment or fragment graph that shades the node.
  virtual MString fragmentName() const = 0;
  // Mappings beyond those that match fragment parameters to attributes of the same name.
  virtual void getCustomMappings(MAttributeParameterMappingList& mappings);
  virtual MString outputForConnection(const MPlug& sourcePlug, const MPlug& destinationPlug);
  virtual bool valueChangeRequiresFragmentRebuild(const MPlug* plug) const;
  // Called before each shader update to read what the node needs from the graph.
  virtual void updateDG();
  virtual void updateShader(MShaderInstance& shader, const MAttributeParameterMappingList& mappings);

 private:
  MPxShadingNodeOverride(const MPxShadingNodeOverride&) = delete;
  MPxShadingNodeOverride& operator=(const MPxShadingNodeOverride&) = delete;
};

}  // namespace MHWRender
OPENMAYA_NAMESPACE_CLOSE
