// The Viewport 2.0 shading-node override of the output node: binds the node's current viewport texture
// and an anisotropic sampler to the fragment graph "morvaneOutputFragmentGraph".
#pragma once

#include <maya/MObject.h>
#include <maya/MPxShadingNodeOverride.h>
#include <maya/MShaderManager.h>
#include <maya/MStateManager.h>
#include <maya/MString.h>
#include <maya/MViewport2Renderer.h>

namespace Qor {
namespace Maya {
namespace Shading {

class OutputShader : public MHWRender::MPxShadingNodeOverride {
public:
  static const char* const fragmentGraphName;  // "morvaneOutputFragmentGraph"
  static const char* const mapParameter;       // "map"
  static const char* const samplerParameter;   // "textureSampler"

  static MHWRender::MPxShadingNodeOverride* creator(const MObject& node);

  explicit OutputShader(const MObject& node);
  ~OutputShader() override;

  MHWRender::DrawAPI supportedDrawAPIs() const override;
  // Clears the resolved parameter names, so that a new shader instance resolves them again.
  MString fragmentName() const override;
  void getCustomMappings(MHWRender::MAttributeParameterMappingList& mappings) override;
  void updateDG() override;
  // Binds the sampler and the node's texture (null while the node has no image).
  void updateShader(MHWRender::MShaderInstance& shader,
                    const MHWRender::MAttributeParameterMappingList& mappings) override;

private:
  MObject mNode;
  const MHWRender::MSamplerState* mSamplerState = nullptr;
  mutable MString mMapParameterName;
  mutable MString mSamplerParameterName;
};

}  // namespace Shading
}  // namespace Maya
}  // namespace Qor
