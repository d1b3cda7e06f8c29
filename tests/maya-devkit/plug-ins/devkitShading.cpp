// A shading node and its Viewport 2.0 override in the devkit's usual style: the override supports
// the drawing APIs combined with |, registers its fragment from a buffer, and binds a texture of the
// node's colour, shared by name through the texture manager.
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MDrawRegistry.h>
#include <maya/MFloatVector.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFragmentManager.h>
#include <maya/MPxNode.h>
#include <maya/MPxShadingNodeOverride.h>
#include <maya/MShaderManager.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

// Shows a node's colour in Viewport 2.0 through a one-texel texture. solidTexture computes
// outColor in the dependency graph, while solidTextureOverride handles the viewport: updateDG
// copies the node's colour into fColor, then updateShader turns fColor into a texture and binds it
// with a sampler to the fragment's parameters. The classification string links the two classes,
// and the fragment and parameter names link the override to the XML, so a changed name must change
// everywhere at once. The override holds one texture reference and one sampler state, which its
// destructor gives back.
static const MString sRegistrantId("devkitShadingPlugin");
// Part of the node's classification and also the key for registering the override; if the two
// differ, Maya does not pair them.
static const MString sDrawClassification("drawdb/shader/texture/2d/solidTexture");
// updateShader looks up map and mapSampler by these names, and the fragment name must equal what
// fragmentName returns.
static const char* sFragment =
    "<fragment uiName=\"solidTextureFragment\" name=\"solidTextureFragment\" type=\"plumbing\" "
    "class=\"ShadeFragment\" version=\"1.0\" feature_level=\"0\">"
    "<properties><float2 name=\"uvCoord\" semantic=\"mayaUvCoordSemantic\" flags=\"varyingInputParam\" />"
    "<texture2 name=\"map\" /><sampler name=\"mapSampler\" /></properties>"
    "<values /><outputs><float4 name=\"outColor\" /></outputs>"
    "<implementation><implementation render=\"OGSRenderer\" language=\"GLSL\" lang_version=\"3.0\">"
    "<function_name val=\"solidTextureFragment\" /><source><![CDATA["
    "vec4 solidTextureFragment(vec2 uv, sampler2D s) { return texture(s, uv); }"
    "]]></source></implementation></implementation></fragment>";

// outColor = color.
class solidTexture : public MPxNode {
 public:
  static void* creator() { return new solidTexture; }
  static MStatus initialize() {
    MFnNumericAttribute nAttr;
    aColor = nAttr.createColor("color", "c");
    nAttr.setDefault(1.0f, 0.0f, 0.0f);
    aOutColor = nAttr.createColor("outColor", "oc");
    nAttr.setWritable(false);
    nAttr.setStorable(false);
    addAttribute(aColor);
    addAttribute(aOutColor);
    attributeAffects(aColor, aOutColor);
    return MS::kSuccess;
  }
  MStatus compute(const MPlug& plug, MDataBlock& block) override {
    // A request can name outColor or one of its channels; the parent test covers the channels, and
    // the whole colour is written either way.
    if ((plug != aOutColor) && (plug.parent() != aOutColor)) return MS::kUnknownParameter;
    MFloatVector& color = block.inputValue(aColor).asFloatVector();
    MDataHandle outHandle = block.outputValue(aOutColor);
    outHandle.asFloatVector() = color;
    outHandle.setClean();
    return MS::kSuccess;
  }
  static MTypeId id;
  static MObject aColor, aOutColor;
};
MTypeId solidTexture::id(0x7F210);
MObject solidTexture::aColor, solidTexture::aOutColor;

class solidTextureOverride : public MHWRender::MPxShadingNodeOverride {
 public:
  static MHWRender::MPxShadingNodeOverride* creator(const MObject& obj) { return new solidTextureOverride(obj); }
  ~solidTextureOverride() override {
    MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
    // theRenderer can return null, and a texture goes back through the renderer's texture manager,
    // so both are tested. The sampler is released by a static call and needs no renderer.
    if (renderer && fTexture) renderer->getTextureManager()->releaseTexture(fTexture);
    if (fSampler) MHWRender::MStateManager::releaseSamplerState(fSampler);
  }
  MHWRender::DrawAPI supportedDrawAPIs() const override {
    return MHWRender::kOpenGL | MHWRender::kDirectX11 | MHWRender::kOpenGLCoreProfile;
  }
  MString fragmentName() const override { return "solidTextureFragment"; }
  void getCustomMappings(MHWRender::MAttributeParameterMappingList& mappings) override {
    // No node attribute drives these two parameters, so updateShader sets them itself. The flags
    // forbid connections and allow renaming, which is why updateShader asks for
    // resolvedParameterName.
    MHWRender::MAttributeParameterMapping mapMapping("map", "", false, true);
    mappings.append(mapMapping);
    MHWRender::MAttributeParameterMapping samplerMapping("mapSampler", "", false, true);
    mappings.append(samplerMapping);
  }
  // Node values are read here because updateShader must not access the dependency graph; fColor
  // carries them across.
  void updateDG() override {
    MFnDependencyNode node(fObject);
    MPlug plug = node.findPlug("color", true);
    for (unsigned int i = 0; i < 3; ++i) fColor[i] = plug.child(i).asFloat();
  }
  void updateShader(MHWRender::MShaderInstance& shader,
                    const MHWRender::MAttributeParameterMappingList& mappings) override {
    MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
    const MHWRender::MAttributeParameterMapping* map = mappings.findByParameterName("map");
    const MHWRender::MAttributeParameterMapping* sampler = mappings.findByParameterName("mapSampler");
    if (!renderer || !map || !sampler) return;
    MHWRender::MTextureManager* textures = renderer->getTextureManager();
    // Each pass takes a new reference through findTexture or acquireTexture, so the one held from
    // the last pass is returned first.
    if (fTexture) textures->releaseTexture(fTexture);
    // One texture per colour, found again by name when another node shows the same colour.
    MString name = "solidTexture_";
    for (unsigned int i = 0; i < 3; ++i) name += static_cast<int>(fColor[i] * 255.0f + 0.5f);
    fTexture = textures->findTexture(name);
    if (!fTexture) {
      // Adding 0.5 makes the cast round to nearest: 0.25 gives 63.75 + 0.5 = 64.25, stored as 64.
      // The fourth byte is a fully opaque alpha.
      unsigned char texel[4] = {static_cast<unsigned char>(fColor[0] * 255.0f + 0.5f),
                                static_cast<unsigned char>(fColor[1] * 255.0f + 0.5f),
                                static_cast<unsigned char>(fColor[2] * 255.0f + 0.5f), 255};
      MHWRender::MTextureDescription desc;
      desc.setToDefault2DTexture();
      desc.fWidth = 1;
      desc.fHeight = 1;
      desc.fMipmaps = 1;
      fTexture = textures->acquireTexture(name, desc, texel, false);
      if (fTexture) fTexture->setHasAlpha(false);
    }
    MHWRender::MTextureAssignment assignment;
    assignment.texture = fTexture;
    shader.setParameter(map->resolvedParameterName(), assignment);
    // The sampler does not depend on the colour, so it is acquired once and kept. Point filtering
    // is enough, as a single texel leaves nothing to blend.
    if (!fSampler) {
      MHWRender::MSamplerStateDesc desc;
      desc.filter = MHWRender::MSamplerState::kMinMagMipPoint;
      fSampler = MHWRender::MStateManager::acquireSamplerState(desc);
    }
    if (fSampler) shader.setParameter(sampler->resolvedParameterName(), *fSampler);
  }

 private:
  solidTextureOverride(const MObject& obj) : MPxShadingNodeOverride(obj), fObject(obj) {}
  MObject fObject;
  float fColor[3] = {0, 0, 0};
  MHWRender::MTexture* fTexture = nullptr;
  const MHWRender::MSamplerState* fSampler = nullptr;
};

MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Devkit Tests", "1.0", "Any");
  const MString classification = "texture/2d:" + sDrawClassification;
  MStatus status = plugin.registerNode("solidTexture", solidTexture::id, solidTexture::creator,
                                       solidTexture::initialize, MPxNode::kDependNode, &classification);
  if (MS::kSuccess != status) return status;
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  // Without a renderer the node type stays registered and still computes in the graph. hasFragment
  // keeps a reload in the same session from adding the name twice.
  if (renderer) {
    MHWRender::MFragmentManager* fragments = renderer->getFragmentManager();
    if (!fragments->hasFragment("solidTextureFragment")) fragments->addShadeFragmentFromBuffer(sFragment, false);
  }
  return MHWRender::MDrawRegistry::registerShadingNodeOverrideCreator(sDrawClassification, sRegistrantId,
                                                                     solidTextureOverride::creator);
}

MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  // Takes the same two strings as the registration, and goes before the node type it serves.
  MHWRender::MDrawRegistry::deregisterShadingNodeOverrideCreator(sDrawClassification, sRegistrantId);
  return plugin.deregisterNode(solidTexture::id);
}
