// A procedural checker texture node drawn in the viewport: its shading-node override bakes the
// node into a texture through the texture manager and binds it, with a sampler, to a fragment
// graph read from the test fixtures. Every override call is recorded for the tests.
#include <maya/MDataBlock.h>
#include <maya/MDrawRegistry.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MFragmentManager.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>
#include <maya/MPxShadingNodeOverride.h>
#include <maya/MShaderManager.h>
#include <maya/MStateManager.h>
#include <maya/MStringArray.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

#include <cmath>

namespace {

// Lets tests watch how a host drives a shading-node override, from creation through its updates to
// destruction. CheckerNode computes the pattern from its attributes, while CheckerOverride reads
// two settings in updateDG and uses them in updateShader to bake outColor into a texture and bind
// it with a sampler. gEvents is the state they share with the command: the override appends to it
// and the command hands it out. The classification ties node and override together, so the same
// string has to be used when the node type and the override creator are registered.
MStringArray gEvents;
const MString kClassification = "drawdb/shader/texture/2d/testChecker";
const MString kRegistrant = "testShadingPlugin";

// A checker of colorA and colorB with `checks` squares per side; colorA at uv (0, 0).
class CheckerNode : public MPxNode {
 public:
  static const MTypeId id;
  static MObject colorA, colorB, checks, textureSize, pointFilter, uvCoord, outColor, outAlpha;
  static void* creator() { return new CheckerNode; }
  static MStatus initialize() {
    MFnNumericAttribute n;
    colorA = n.createColor("colorA", "ca");
    // setDefault acts on the attribute the function set made last, so it has to follow its own
    // createColor directly.
    n.setDefault(1.0f, 0.0f, 0.0f);
    colorB = n.createColor("colorB", "cb");
    n.setDefault(0.0f, 0.0f, 1.0f);
    checks = n.create("checks", "ch", MFnNumericData::kInt, 2);
    textureSize = n.create("textureSize", "ts", MFnNumericData::kInt, 8);
    pointFilter = n.create("pointFilter", "pf", MFnNumericData::kBoolean, 1);
    MObject u = n.create("uCoord", "u", MFnNumericData::kFloat, 0.0);
    MObject v = n.create("vCoord", "v", MFnNumericData::kFloat, 0.0);
    uvCoord = n.create("uvCoord", "uv", u, v);
    outColor = n.createColor("outColor", "oc");
    n.setWritable(false);
    n.setStorable(false);
    outAlpha = n.create("outAlpha", "oa", MFnNumericData::kFloat, 1.0);
    n.setWritable(false);
    n.setStorable(false);
    for (MObject* a : {&colorA, &colorB, &checks, &textureSize, &pointFilter, &uvCoord, &outColor, &outAlpha})
      addAttribute(*a);
    // textureSize and pointFilter are left out because compute never reads them; only the override
    // does, so changing them does not dirty the outputs.
    for (MObject* in : {&colorA, &colorB, &checks, &uvCoord}) {
      attributeAffects(*in, outColor);
      attributeAffects(*in, outAlpha);
    }
    return MStatus::kSuccess;
  }
  MStatus compute(const MPlug& plug, MDataBlock& data) override {
    // A request for one channel, such as outColorR, is turned into its parent, since the colour is
    // computed whole.
    MPlug top = plug.isChild() ? plug.parent() : plug;
    if (top != outColor && top != outAlpha) return MStatus::kUnknownParameter;
    float2& uv = data.inputValue(uvCoord).asFloat2();
    int n = data.inputValue(checks).asInt();
    // With 2 checks, uv (0.75, 0.25) gives floor(1.5) + floor(0.5) = 1, which is odd and picks
    // colorB. Using floor rather than a plain cast keeps the pattern going below zero: -0.1 * 2
    // falls in square -1, and -1 % 2 is -1, which also counts as odd.
    bool first = (static_cast<int>(std::floor(uv[0] * n)) + static_cast<int>(std::floor(uv[1] * n))) % 2 == 0;
    float3& c = data.inputValue(first ? colorA : colorB).asFloat3();
    data.outputValue(outColor).set(c[0], c[1], c[2]);
    data.outputValue(outAlpha).set(first ? 1.0f : 0.5f);
    // One run sets both outputs, so both are marked clean and a request for the other needs no
    // second run.
    data.setClean(outColor);
    data.setClean(outAlpha);
    return MStatus::kSuccess;
  }
};
const MTypeId CheckerNode::id(0x7F010);
MObject CheckerNode::colorA, CheckerNode::colorB, CheckerNode::checks, CheckerNode::textureSize,
    CheckerNode::pointFilter, CheckerNode::uvCoord, CheckerNode::outColor, CheckerNode::outAlpha;

class CheckerOverride : public MHWRender::MPxShadingNodeOverride {
 public:
  static MHWRender::MPxShadingNodeOverride* creator(const MObject& node) { return new CheckerOverride(node); }
  explicit CheckerOverride(const MObject& node) : MPxShadingNodeOverride(node), mNode(node) {
    gEvents.append("create " + MFnDependencyNode(node).name());
  }
  ~CheckerOverride() override {
    gEvents.append("destroy");
    if (mSampler) MHWRender::MStateManager::releaseSamplerState(mSampler);
    releaseTexture();
  }
  MHWRender::DrawAPI supportedDrawAPIs() const override { return MHWRender::kAllDevices; }
  // The name must match the graph that initializePlugin loads.
  MString fragmentName() const override {
    gEvents.append("fragmentName");
    return "testCheckerGraph";
  }
  void getCustomMappings(MHWRender::MAttributeParameterMappingList& mappings) override {
    gEvents.append("getCustomMappings");
    // Renaming is allowed for both parameters, so updateShader has to look up the resolved names
    // instead of using these directly.
    mappings.append(MHWRender::MAttributeParameterMapping("map", "", false, true));
    mappings.append(MHWRender::MAttributeParameterMapping("textureSampler", "", false, true));
  }
  // Bakes the node again when the texture size changed or the node is dirty.
  void updateDG() override {
    // Only the plug values are copied here; the baking itself is done by updateShader.
    gEvents.append("updateDG");
    MFnDependencyNode fn(mNode);
    mSize = fn.findPlug("textureSize").asInt();
    mPoint = fn.findPlug("pointFilter").asBool();
  }
  void updateShader(MHWRender::MShaderInstance& shader,
                    const MHWRender::MAttributeParameterMappingList& mappings) override {
    gEvents.append("updateShader");
    const MHWRender::MAttributeParameterMapping* map = mappings.findByParameterName("map");
    const MHWRender::MAttributeParameterMapping* sampler = mappings.findByParameterName("textureSampler");
    MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
    // Returning before anything is released keeps the previous texture and sampler in the members.
    if (!map || !sampler || !renderer) return;
    releaseTexture();
    MPlug color = MFnDependencyNode(mNode).findPlug("outColor");
    mTexture = renderer->getTextureManager()->acquireTexture("", color, mSize, mSize, true);
    MHWRender::MTextureAssignment assignment;
    assignment.texture = mTexture;
    if (!shader.setParameter(map->resolvedParameterName(), assignment)) gEvents.append("texture refused");
    // A sampler state cannot be changed once made, so a new pointFilter value needs a new one; the
    // old reference is given back first.
    if (mSampler) MHWRender::MStateManager::releaseSamplerState(mSampler);
    MHWRender::MSamplerStateDesc desc;
    desc.filter = mPoint ? MHWRender::MSamplerState::kMinMagMipPoint : MHWRender::MSamplerState::kAnisotropic;
    desc.maxAnisotropy = 16;
    mSampler = MHWRender::MStateManager::acquireSamplerState(desc);
    if (mSampler && !shader.setParameter(sampler->resolvedParameterName(), *mSampler)) gEvents.append("sampler refused");
  }

 private:
  // Clearing the pointer keeps a second call from releasing the same texture twice. A null texture
  // or a renderer that is already gone is passed over.
  void releaseTexture() {
    MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
    if (mTexture && renderer) renderer->getTextureManager()->releaseTexture(mTexture);
    mTexture = nullptr;
  }
  MObject mNode;
  int mSize = 8;
  bool mPoint = true;
  MHWRender::MTexture* mTexture = nullptr;
  const MHWRender::MSamplerState* mSampler = nullptr;
};

// testShadingEvents: the override calls recorded so far; -clear empties the record.
class EventsCommand : public MPxCommand {
 public:
  static void* creator() { return new EventsCommand; }
  MStatus doIt(const MArgList& args) override {
    // The result is set before the clear, so the caller still gets the events that are being
    // dropped. Any argument clears the record, as only the count is looked at.
    setResult(gEvents);
    if (args.length() > 0) gEvents.clear();
    return MStatus::kSuccess;
  }
};

}  // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
  MFnPlugin plugin(obj, "Tests", "1.0");
  const MString classification = "texture/2d:" + kClassification;
  plugin.registerNode("testChecker", CheckerNode::id, CheckerNode::creator, CheckerNode::initialize,
                      MPxNode::kDependNode, &classification);
  plugin.registerCommand("testShadingEvents", EventsCommand::creator);
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  // A graph that is already registered is left alone. Otherwise the shade fragments go in before
  // the graph, which can only refer to fragments the manager knows.
  if (renderer && !renderer->getFragmentManager()->hasFragment("testCheckerGraph")) {
    MString folder = TEST_FRAGMENT_DIR "/";
    MHWRender::MFragmentManager* fragments = renderer->getFragmentManager();
    fragments->addShadeFragmentFromFile(folder + "testCheckerBody.xml", false);
    fragments->addShadeFragmentFromFile(folder + "testCheckerOutput.xml", false);
    fragments->addFragmentGraphFromFile(folder + "testCheckerGraph.xml");
  }
  return MHWRender::MDrawRegistry::registerShadingNodeOverrideCreator(kClassification, kRegistrant,
                                                                      CheckerOverride::creator);
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
  MFnPlugin plugin(obj);
  // The override creator goes first, while the node type and the fragments its overrides use still
  // exist.
  MHWRender::MDrawRegistry::deregisterShadingNodeOverrideCreator(kClassification, kRegistrant);
  if (MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer())
    for (const char* name : {"testCheckerGraph", "testCheckerBody", "testCheckerOutput"})
      renderer->getFragmentManager()->removeFragment(name);
  plugin.deregisterCommand("testShadingEvents");
  return plugin.deregisterNode(CheckerNode::id);
}
