/*
 * Feeds the output node's image to the viewport's fragment graph. fragmentName hands over the
 * graph's name, getCustomMappings declares the map and sampler parameters, and updateShader then
 * looks up their resolved names and sets both on the shader instance. The texture is asked of the
 * node at each update, while the sampler state and the names stay in this object between updates.
 */
#include "shading/outputshader.h"

#include "nodes/outputnode.h"

#include <maya/MFnDependencyNode.h>

namespace Qor {
namespace Maya {
namespace Shading {

namespace {

constexpr int MaxAnisotropy = 16;

// The resolved name of the mapping for `parameter`, kept once found.
void resolveParameter(const MHWRender::MAttributeParameterMappingList& mappings, const char* parameter,
                      MString& resolved) {
  if (resolved.length() > 0) return;
  const MHWRender::MAttributeParameterMapping* mapping = mappings.findByParameterName(parameter);
  if (mapping != nullptr) resolved = mapping->resolvedParameterName();
}

}  // namespace

const char* const OutputShader::fragmentGraphName = "morvaneOutputFragmentGraph";
const char* const OutputShader::mapParameter = "map";
const char* const OutputShader::samplerParameter = "textureSampler";

MHWRender::MPxShadingNodeOverride* OutputShader::creator(const MObject& node) { return new OutputShader(node); }

OutputShader::OutputShader(const MObject& node) : MHWRender::MPxShadingNodeOverride(node), mNode(node) {}

OutputShader::~OutputShader() {
  if (mSamplerState != nullptr) MHWRender::MStateManager::releaseSamplerState(mSamplerState);
}

MHWRender::DrawAPI OutputShader::supportedDrawAPIs() const {
  return MHWRender::kOpenGL | MHWRender::kDirectX11 | MHWRender::kOpenGLCoreProfile;
}

MString OutputShader::fragmentName() const {
  mMapParameterName.clear();
  mSamplerParameterName.clear();
  return fragmentGraphName;
}

void OutputShader::getCustomMappings(MHWRender::MAttributeParameterMappingList& mappings) {
  // With an empty attribute name no node attribute drives the parameter, so its value comes from
  // updateShader. The last argument lets Maya rename it in the finished graph, hence the lookup of
  // resolved names.
  mappings.append(MHWRender::MAttributeParameterMapping(mapParameter, "", false, true));
  mappings.append(MHWRender::MAttributeParameterMapping(samplerParameter, "", false, true));
}

void OutputShader::updateDG() {}

void OutputShader::updateShader(MHWRender::MShaderInstance& shader,
                                const MHWRender::MAttributeParameterMappingList& mappings) {
  resolveParameter(mappings, mapParameter, mMapParameterName);
  resolveParameter(mappings, samplerParameter, mSamplerParameterName);
  // Nothing is set until both names are known; one still empty is looked up again at the next
  // update.
  if (mMapParameterName.length() == 0 || mSamplerParameterName.length() == 0) return;

  // Acquired at the first update that needs it, then reused; the destructor releases it.
  if (mSamplerState == nullptr) {
    MHWRender::MSamplerStateDesc description;
    description.filter = MHWRender::MSamplerState::kAnisotropic;
    description.maxAnisotropy = MaxAnisotropy;
    mSamplerState = MHWRender::MStateManager::acquireSamplerState(description);
  }
  if (mSamplerState != nullptr) shader.setParameter(mSamplerParameterName, *mSamplerState);

  const auto* node = dynamic_cast<const Nodes::OutputNode*>(MFnDependencyNode(mNode).userNode());
  if (node == nullptr) return;
  MHWRender::MTextureAssignment assignment;
  assignment.texture = node->texture();
  shader.setParameter(mMapParameterName, assignment);
}

}  // namespace Shading
}  // namespace Maya
}  // namespace Qor
