// The loaded plug-in in the stand-in's viewport: its three fragments come and go with it, an already
// registered fragment graph is kept without reading any file, and the override of an output node
// binds the node's current texture and an anisotropic sampler at every update.
#include "commands/helpers.h"
#include "system/session.h"
#include "render/shaderdata.h"
#include "render/viewport.h"
#include "render/viewportsupport.h"

#include <maya/MFragmentManager.h>
#include <maya/MGlobal.h>
#include <maya/MShaderManager.h>
#include <maya/MStateManager.h>
#include <maya/MString.h>
#include <maya/MTextureManager.h>
#include <maya/MViewport2Renderer.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const char* const Fragments[] = {"morvaneOutputFragmentBody", "morvaneOutputFragmentOutput",
                                 "morvaneOutputFragmentGraph"};

MHWRender::MFragmentManager& fragments() { return *MHWRender::MRenderer::theRenderer()->getFragmentManager(); }
MHWRender::MTextureManager& textures() { return *MHWRender::MRenderer::theRenderer()->getTextureManager(); }

bool run(const std::string& mel) { return MGlobal::executeCommand(mel.c_str()); }

class ShadingRegistration : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/morvane-shading-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    ::setenv("MAYA_APP_DIR", pattern, 1);
    mimpl::render::installViewportSupport(true);
    run("scriptEditorInfo -e -suppressInfo true");
  }
  void SetUp() override { ASSERT_TRUE(run("loadPlugin \"" MORVANE_PLUGIN_FILE "\"")); }
  void TearDown() override {
    run("file -f -new");
    run("if (`pluginInfo -q -loaded morvanemaya`) unloadPlugin morvanemaya");
  }
  static unsigned int registeredFragments() {
    unsigned int count = 0;
    for (const char* name : Fragments) count += fragments().hasFragment(name) ? 1 : 0;
    return count;
  }
};

TEST_F(ShadingRegistration, FragmentsComeAndGoWithThePlugin) {
  EXPECT_EQ(registeredFragments(), 3u);
  ASSERT_TRUE(run("unloadPlugin morvanemaya"));
  EXPECT_EQ(registeredFragments(), 0u);
  ASSERT_TRUE(run("loadPlugin \"" MORVANE_PLUGIN_FILE "\""));
  EXPECT_EQ(registeredFragments(), 3u);
}

TEST_F(ShadingRegistration, AnAlreadyRegisteredGraphIsKept) {
  ASSERT_TRUE(run("unloadPlugin morvanemaya"));
  const MString other = fragments().addShadeFragmentFromBuffer(
      "<fragment name=\"otherBody\" class=\"ShadeFragment\"><properties><texture2 name=\"map\" /></properties>"
      "<outputs><float4 name=\"output\" /></outputs><implementation /></fragment>",
      false);
  ASSERT_EQ(other, "otherBody");
  ASSERT_EQ(fragments().addFragmentGraphFromBuffer(
                "<fragment_graph name=\"morvaneOutputFragmentGraph\" class=\"FragmentGraph\"><fragments>"
                "<fragment_ref name=\"b\" ref=\"otherBody\" /></fragments><properties>"
                "<texture2 name=\"map\" ref=\"b.map\" /></properties><outputs>"
                "<float4 name=\"output\" ref=\"b.output\" /></outputs></fragment_graph>"),
            "morvaneOutputFragmentGraph");

  ASSERT_TRUE(run("loadPlugin \"" MORVANE_PLUGIN_FILE "\""));
  EXPECT_FALSE(fragments().hasFragment("morvaneOutputFragmentBody")) << "no fragment file is read";
  EXPECT_FALSE(fragments().hasFragment("morvaneOutputFragmentOutput"));
  // Unloading removes the graph; the fragments it lacks are skipped.
  ASSERT_TRUE(run("unloadPlugin morvanemaya"));
  EXPECT_EQ(registeredFragments(), 0u);
  EXPECT_TRUE(fragments().removeFragment("otherBody"));
  ASSERT_TRUE(run("loadPlugin \"" MORVANE_PLUGIN_FILE "\""));
  EXPECT_EQ(registeredFragments(), 3u);
}

TEST_F(ShadingRegistration, WithoutItsResourcesTheOverrideIsStillRegistered) {
  // The plug-in alone in another module folder, its engine beside it and no resources folder.
  ASSERT_TRUE(run("unloadPlugin morvanemaya"));
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/morvane-noresources-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path module = pattern;
  const fs::path plugin = fs::path(MORVANE_PLUGIN_FILE);
  fs::create_directory(module / "plug-ins");
  fs::copy_file(plugin, module / "plug-ins" / plugin.filename());
  fs::create_directory_symlink(plugin.parent_path().parent_path() / "bin", module / "bin");

  ASSERT_TRUE(run("loadPlugin \"" + (module / "plug-ins" / plugin.filename()).string() + "\""));
  EXPECT_EQ(registeredFragments(), 0u);
  // The override is found for output nodes; only its fragment is missing.
  ASSERT_TRUE(run("createNode morvaneOutputNode -n o"));
  mimpl::Session::get().log.clear();
  EXPECT_FALSE(run("viewportSnapshot -node o -file \"" + (module / "o.png").string() + "\""));
  const std::vector<std::string> errors = mimpl::Session::get().log.texts(mimpl::MessageLog::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("the fragment \"morvaneOutputFragmentGraph\" that draws o is not registered"),
            std::string::npos)
      << errors[0];
  run("file -f -new");
  ASSERT_TRUE(run("unloadPlugin morvanemaya"));
  fs::remove_all(module);
}

// The shader parameter bound under `name`'s resolved name in the node's draw.
const mimpl::render::ShaderParameter* drawnParameter(const std::string& node, const std::string& name) {
  mimpl::render::Viewport* view = mimpl::render::viewport();
  std::string error;
  mimpl::render::ShadingNodeDraw* draw =
      view->draws().prepare(mimpl::findNode(node), view->drawAPI(), view->fragments(), error);
  if (draw == nullptr) return nullptr;
  const MHWRender::MAttributeParameterMapping* mapping = draw->mappings.findByParameterName(name.c_str());
  return mapping != nullptr ? draw->shader->data().find(mapping->resolvedParameterName().asChar()) : nullptr;
}

// The texture the texture manager holds under `name`, or null; no reference is kept.
MHWRender::MTexture* textureNamed(const std::string& name) {
  MHWRender::MTexture* texture = textures().findTexture(name.c_str());
  if (texture != nullptr) textures().releaseTexture(texture);
  return texture;
}

TEST_F(ShadingRegistration, OverrideBindsTheNodesCurrentTexture) {
  ASSERT_TRUE(run("createNode morvaneNode -n g"));
  ASSERT_TRUE(run("createNode place2dTexture -n p"));
  ASSERT_TRUE(run("connectAttr p.outUV g.uvCoord"));
  ASSERT_TRUE(run("morvaneNodeLoadMorvane g \"" MORVANE_EXAMPLES "/bricks.mvnar\""));
  ASSERT_TRUE(run("setAttr g.outputsize 5 5"));
  ASSERT_TRUE(run("morvaneNodeActivateOutput g 0 1"));
  MString out;
  ASSERT_TRUE(MGlobal::executeCommand("morvaneNodeGetOutputNodeName g 0", out));
  const std::string node = out.asChar();
  ASSERT_TRUE(run("hostWait -timeout 30 -condition \"`getAttr " + node + ".outSizeX` == 32\""));
  ASSERT_TRUE(run("refresh"));

  const mimpl::render::ShaderParameter* map = drawnParameter(node, "map");
  const mimpl::render::ShaderParameter* sampler = drawnParameter(node, "textureSampler");
  ASSERT_TRUE(map != nullptr && sampler != nullptr);
  EXPECT_EQ(map->name, "map_" + node) << "bound under the resolved name";
  EXPECT_NE(map->texture, nullptr);
  // The first texture takes the second name of the cycle.
  EXPECT_EQ(map->texture, textureNamed("morvaneOutput_" + node + "Second"));
  ASSERT_NE(sampler->sampler, nullptr);
  MHWRender::MSamplerStateDesc description;
  sampler->sampler->desc(description);
  EXPECT_EQ(description.filter, MHWRender::MSamplerState::kAnisotropic);
  EXPECT_EQ(description.maxAnisotropy, 16);

  // A new size replaces the node's texture; the next update binds the new one and lets the old one go.
  ASSERT_TRUE(run("setAttr g.outputsize 4 4"));
  ASSERT_TRUE(run("hostWait -timeout 30 -condition \"`getAttr " + node + ".outSizeX` == 16 && `getAttr " + node +
                  ".outSizeY` == 16\""));
  ASSERT_TRUE(run("refresh"));
  // (A result of 16 x 32 pixels may come first, so the name reached in the cycle is not known.)
  map = drawnParameter(node, "map");
  ASSERT_TRUE(map != nullptr && map->texture != nullptr);
  MHWRender::MTextureDescription size;
  map->texture->textureDescription(size);
  EXPECT_EQ(size.fWidth, 16u);
  EXPECT_EQ(size.fHeight, 16u);
  unsigned int alive = 0;
  for (const char* suffix : {"First", "Second", "Third"}) {
    MHWRender::MTexture* texture = textureNamed("morvaneOutput_" + node + suffix);
    if (texture == nullptr) continue;
    ++alive;
    EXPECT_EQ(texture, map->texture) << suffix;
  }
  EXPECT_EQ(alive, 1u) << "replaced textures are released once no shader holds them";
}

}  // namespace
