// A shading-node override driven by the host's drawing: viewportSnapshot and refresh.
#include "imagefiles.h"
#include "scratch.h"
#include "viewportfixture.h"

#include <maya/MGlobal.h>

namespace {

// Draws checker nodes through viewportSnapshot and refresh, then checks both the pixels and the
// exact sequence of override calls. This helper empties the plug-in's record each time it reads
// it, so a result holds only the calls made since the previous read, and tests must call it
// between steps they want to tell apart. The fixture loads the plug-in for each test and unloads
// it afterwards. Texture counts show whether an override gave back what it held.
std::vector<std::string> events() {
  MStringArray list;
  MGlobal::executeCommand("testShadingEvents -clear", list);
  std::vector<std::string> out;
  for (unsigned int i = 0; i < list.length(); ++i) out.push_back(list[i].asChar());
  return out;
}

class ShadingOverride : public ViewportTest {
 protected:
  void SetUp() override {
    ViewportTest::SetUp();
    ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/testshadingplugin.so\";")) << errors();
    // Throws away anything recorded before the test body starts.
    events();
    folder = scratchFolder();
  }
  // The scene is emptied first so that no checker node is in use when its plug-in is unloaded.
  void TearDown() override { run("file -f -new; unloadPlugin testshadingplugin;"); }
  // The checks are EXPECT and not ASSERT because ASSERT returns without a value, which a function
  // with a result cannot do. A second call with the same name overwrites the first image.
  std::vector<float> snapshot(const std::string& node, int size, const std::string& name = "shot.png") {
    std::string path = folder + "/" + name;
    EXPECT_TRUE(run("viewportSnapshot -node " + node + " -file \"" + path + "\" -size " + std::to_string(size) + ";"))
        << errors();
    int w = 0, h = 0;
    std::vector<float> image = readTestImage(path, w, h);
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    return image;
  }
  std::string folder;
};

// Rows run from the top with four floats per pixel, so at size 8 the bottom-left pixel (0, 7)
// starts at (7 * 8 + 0) * 4 = 224.
const float* pixel(const std::vector<float>& image, int size, int x, int y) { return &image[(y * size + x) * 4]; }

TEST_F(ShadingOverride, SnapshotCreatesTheOverrideOnceAndShowsItsTexture) {
  ASSERT_TRUE(run("createNode testChecker -n checker;"));
  std::vector<float> image = snapshot("checker", 8);
  ASSERT_EQ(image.size(), 8u * 8u * 4u);
  // colorA (red) at uv (0, 0), the bottom-left square; colorB (blue, alpha 0.5) beside it.
  EXPECT_NEAR(pixel(image, 8, 0, 7)[0], 1.0f, 0.003f);
  EXPECT_NEAR(pixel(image, 8, 0, 7)[2], 0.0f, 0.003f);
  // Pixel (7, 7) has its centre at uv (0.9375, 0.0625). Times 2 checks that is square 1 + 0, which
  // is odd and so colorB.
  EXPECT_NEAR(pixel(image, 8, 7, 7)[2], 1.0f, 0.003f);
  EXPECT_NEAR(pixel(image, 8, 7, 7)[3], 0.5f, 0.003f);
  EXPECT_NEAR(pixel(image, 8, 0, 0)[2], 1.0f, 0.003f) << "top-left is the other colour";
  EXPECT_EQ(events(), (std::vector<std::string>{"create checker", "fragmentName", "getCustomMappings", "updateDG",
                                                "updateShader"}));

  ASSERT_TRUE(run("setAttr checker.colorA 0 1 0;"));
  image = snapshot("checker", 8);
  EXPECT_NEAR(pixel(image, 8, 0, 7)[1], 1.0f, 0.003f) << "the next update bakes the new colour";
  // No create, fragmentName or getCustomMappings appears, so the second drawing used the existing
  // override.
  EXPECT_EQ(events(), (std::vector<std::string>{"updateDG", "updateShader"})) << "the override is kept";
}

TEST_F(ShadingOverride, TheSamplerAndMipmapsShapeWhatIsShown) {
  ASSERT_TRUE(run("createNode testChecker -n fine; setAttr fine.checks 8; setAttr fine.textureSize 64;"));
  // Drawn at a quarter of the texture's size with point sampling, each pixel reads one level-2
  // texel: a 4 x 4-texel average of one checker square.
  std::vector<float> point = snapshot("fine", 16, "point.png");
  // Eight squares over 16 pixels are two pixels each, so x = 0 lies in the first square and x = 2
  // in the second.
  EXPECT_NEAR(pixel(point, 16, 0, 15)[0], 1.0f, 0.003f);
  EXPECT_NEAR(pixel(point, 16, 2, 15)[2], 1.0f, 0.003f);
  // Drawn at 2 x 2 the squares average out to purple under any filter.
  std::vector<float> small = snapshot("fine", 2, "small.png");
  // Each pixel now covers 4 x 4 squares, half red and half blue.
  EXPECT_NEAR(pixel(small, 2, 0, 0)[0], 0.5f, 0.01f);
  EXPECT_NEAR(pixel(small, 2, 0, 0)[2], 0.5f, 0.01f);
  // Anisotropic filtering at full size blends neighbouring texels at square edges.
  ASSERT_TRUE(run("setAttr fine.pointFilter 0; setAttr fine.checks 2; setAttr fine.textureSize 4;"));
  std::vector<float> linear = snapshot("fine", 8, "linear.png");
  // Four texels are drawn over 8 pixels, so pixel 3 has its centre at 3.5 / 8 * 4 = 1.75 texels,
  // between the red centre at 1.5 and the blue one at 2.5. Blending across u alone gives 0.75 red,
  // where point sampling would give 1.
  EXPECT_GT(pixel(linear, 8, 3, 7)[0], 0.2f);
  EXPECT_LT(pixel(linear, 8, 3, 7)[0], 0.8f);
}

TEST_F(ShadingOverride, RefreshUpdatesEveryDrawnNodeAndDeletionDestroysItsOverride) {
  ASSERT_TRUE(run("createNode testChecker -n a; createNode testChecker -n b; createNode file -n f;"));
  ASSERT_TRUE(run("refresh;")) << errors();
  EXPECT_EQ(events(), (std::vector<std::string>{"create a", "fragmentName", "getCustomMappings", "updateDG",
                                                "updateShader", "create b", "fragmentName", "getCustomMappings",
                                                "updateDG", "updateShader"}));
  // Taken while both checkers hold a texture, so the later counts drop by one for each override
  // destroyed.
  size_t textures = liveTextures();
  ASSERT_TRUE(run("delete a; refresh;"));
  // The first event belongs to a, the other two to b, which is only updated.
  EXPECT_EQ(events(), (std::vector<std::string>{"destroy", "updateDG", "updateShader"}));
  EXPECT_EQ(liveTextures(), textures - 1) << "the destroyed override's texture is released";

  // Deregistering the creator (at unload) destroys the overrides it made.
  ASSERT_TRUE(run("file -f -new; unloadPlugin testshadingplugin;"));
  EXPECT_EQ(mimpl::render::viewport()->draws().size(), 0u);
  EXPECT_EQ(liveTextures(), textures - 2);
  // TearDown unloads the plug-in again, so it has to be loaded when the test ends.
  ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/testshadingplugin.so\";"));
}

TEST_F(ShadingOverride, NodesThatCannotBeDrawnFailWithAMessage) {
  ASSERT_TRUE(run("createNode file -n f; createNode testChecker -n c;"));
  struct Case {
    std::string mel, error;
  } cases[] = {
      {"viewportSnapshot -node f -file \"" + folder + "/f.png\";", "no shading node override draws f"},
      {"viewportSnapshot -node nobody -file \"" + folder + "/n.png\";", "No object matches name: nobody"},
      {"viewportSnapshot -node c;", "-node and -file are required"},
      {"viewportSnapshot -node c -file \"" + folder + "/c.png\" -size 0;", "the size must be from 1 to 4096"},
      {"viewportSnapshot -node c -file \"" + folder + "/missing/c.png\";", "cannot write"},
      {"viewportSnapshot -node c -file \"" + folder + "/c.nope\";", "cannot write"},
  };
  for (auto& c : cases) {
    mimpl::Session::get().log.clear();
    EXPECT_FALSE(run(c.mel)) << c.mel;
    EXPECT_NE(errors().find(c.error), std::string::npos) << c.mel << "\n" << errors();
  }

  // Without its fragment graph the override cannot be drawn; refresh only warns.
  ASSERT_TRUE(fragments().removeFragment("testCheckerGraph"));
  // A new node is used because c may already have an override from the cases above, made while the
  // graph was still there.
  ASSERT_TRUE(run("delete c; createNode testChecker -n d;"));
  mimpl::Session::get().log.clear();
  EXPECT_FALSE(run("viewportSnapshot -node d -file \"" + folder + "/d.png\";"));
  EXPECT_NE(errors().find("the fragment \"testCheckerGraph\" that draws d is not registered"), std::string::npos)
      << errors();
  EXPECT_TRUE(run("refresh;"));
  EXPECT_NE(warnings().find("is not registered"), std::string::npos);
}

}  // namespace
