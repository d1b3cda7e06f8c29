// The "file" texture node: sampling its image with placement, alpha settings, reloads and bad files.
#include "hostfixture.h"
#include "imagefiles.h"
#include "scratch.h"

#include <maya/MGlobal.h>
#include <maya/MImage.h>
#include <maya/MSelectionList.h>

namespace {

// 2 x 2, top row red and green, bottom row blue and white with alpha 0.5.
const std::vector<float> kQuadrants = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0.5f};

// Gives the tests a node named tex whose image is the quadrant file in a scratch folder. The four
// pixels differ in colour, so a sample tells which quadrant it came from and a flip or a shift
// shows up as a wrong colour.
class FileTexture : public HostTest {
 protected:
  // The base class opens a new scene first, which leaves the name tex free for createNode. A
  // failed assertion here keeps the test body from running against a node without its image.
  void SetUp() override {
    HostTest::SetUp();
    folder = scratchFolder();
    path = folder + "/quadrants.png";
    ASSERT_TRUE(writeTestImage(path, 2, 2, 4, kQuadrants));
    ASSERT_TRUE(run("createNode file -n tex; setAttr -type \"string\" tex.fileTextureName \"" + path + "\";"));
  }
  // Sets the coordinate on the node and then pulls both outputs. A channel that cannot be read
  // comes back as -1, which no test expects, so a failed query cannot pass for black or for zero
  // alpha. The result has four entries in every case, so callers may index it freely.
  static std::vector<double> colorAt(double u, double v) {
    run("setAttr tex.uvCoord " + std::to_string(u) + " " + std::to_string(v) + ";");
    MDoubleArray c;
    MGlobal::executeCommand("getAttr tex.outColor", c);
    double a = -1;
    MGlobal::executeCommand("getAttr tex.outAlpha", a);
    return {c.length() > 0 ? c[0] : -1, c.length() > 1 ? c[1] : -1, c.length() > 2 ? c[2] : -1, a};
  }
  std::string folder, path;
};

using Rgba = std::vector<double>;

TEST_F(FileTexture, SamplesTheImageWithItsPlacement) {
  struct Case {
    const char* setup;
    double u, v;
    Rgba expected;
  } cases[] = {
      {"", 0.25, 0.25, {0, 0, 1, 1}},   // v = 0 is the bottom row
      {"", 0.75, 0.75, {0, 1, 0, 1}},
      {"", 0.75, 0.25, {1, 1, 1, 0.5}},
      {"", 1.25, -0.75, {0, 0, 1, 1}},  // wrapping repeats the image
      {"setAttr tex.repeatUV 2 2;", 0.3, 0.1, {1, 1, 1, 0.5}},
      {"setAttr tex.offsetU 0.5;", 0.25, 0.75, {0, 1, 0, 1}},
      {"setAttr tex.rotateUV 180;", 0.25, 0.25, {0, 1, 0, 1}},
      {"setAttr tex.wrapU 0;", 1.5, 0.25, {0.5, 0.5, 0.5, 0}},  // outside: the default colour
      {"setAttr tex.wrapU 0; setAttr tex.defaultColor 0 0 0;", -0.5, 0.25, {0, 0, 0, 0}},
      {"setAttr tex.alphaIsLuminance 1;", 0.25, 0.75, {1, 0, 0, 0.3}},
      {"setAttr tex.alphaOffset 0.25;", 0.75, 0.25, {1, 1, 1, 0.75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " at " + std::to_string(c.u) + ", " + std::to_string(c.v));
    // The cases share one node, so the placement and alpha settings go back to neutral first. The
    // case's own setup comes last in the string and so overrides the reset.
    ASSERT_TRUE(run(std::string("setAttr tex.repeatUV 1 1; setAttr tex.offset 0 0; setAttr tex.rotateUV 0;"
                                "setAttr tex.wrapU 1; setAttr tex.defaultColor 0.5 0.5 0.5;"
                                "setAttr tex.alphaIsLuminance 0; setAttr tex.alphaOffset 0;") +
                    c.setup));
    Rgba got = colorAt(c.u, c.v);
    // The image is stored in 8 bits, where 0.5 becomes a neighbour such as 128 / 255 = 0.502. The
    // tolerance covers that rounding step.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 0.003) << "channel " << i;
  }
}

TEST_F(FileTexture, ReloadsWhenTheNameChangesOrTheReloadHookNamesItsFile) {
  EXPECT_NEAR(colorAt(0.25, 0.75)[0], 1.0, 0.003);
  // The same path now holds a single pixel with no red, so the red channel alone tells the old
  // image (1.0) from the new one (0.0).
  ASSERT_TRUE(writeTestImage(path, 1, 1, 3, {0, 0.5f, 0}));
  EXPECT_NEAR(colorAt(0.25, 0.75)[0], 1.0, 0.003) << "the loaded image stays until a reload";

  // The hook carries a file name, and a name other than the node's own must leave its loaded image
  // in place.
  ASSERT_TRUE(run("callbacks -executeCallbacks -hook textureReload \"" + folder + "/other.png\";"));
  EXPECT_NEAR(colorAt(0.25, 0.75)[0], 1.0, 0.003) << "a reload of another file changes nothing";
  ASSERT_TRUE(run("callbacks -executeCallbacks -hook textureReload \"" + path + "\";"));
  Rgba reloaded = colorAt(0.25, 0.75);
  EXPECT_NEAR(reloaded[0], 0.0, 0.003);
  EXPECT_NEAR(reloaded[1], 0.5, 0.003);

  // A changed name is enough to load the new image, with no hook call in between.
  std::string second = folder + "/second.tif";
  ASSERT_TRUE(writeTestImage(second, 1, 1, 3, {0.25f, 0, 0}));
  ASSERT_TRUE(run("setAttr -type \"string\" tex.fileTextureName \"" + second + "\";"));
  EXPECT_NEAR(colorAt(0.5, 0.5)[0], 0.25, 0.003);
}

TEST_F(FileTexture, ReadFromTextureNodeGivesTheNodesImageBottomRowFirst) {
  MSelectionList list;
  list.add("tex");
  MObject node;
  list.getDependNode(0, node);
  MImage image;
  ASSERT_TRUE(image.readFromTextureNode(node, MImage::kByte));
  unsigned int w = 0, h = 0;
  image.getSize(w, h);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(h, 2u);
  // Byte pixels begin with the bottom row, which is the last row in the file, so blue comes first.
  const unsigned char bottomLeftBlue[4] = {0, 0, 255, 255};
  EXPECT_EQ(std::vector<unsigned char>(image.pixels(), image.pixels() + 4),
            std::vector<unsigned char>(bottomLeftBlue, bottomLeftBlue + 4));
  ASSERT_TRUE(image.readFromTextureNode(node, MImage::kFloat));
  // Index 8 skips the two pixels of the bottom row, four floats each, and lands on the red of the
  // pixel above blue.
  EXPECT_FLOAT_EQ(image.floatPixels()[2 * 4 + 0], 1.0f) << "top-left red is in the second row";

  // A placement node exists but has no image to give, which is reported as a bad parameter and not
  // as a failed read.
  ASSERT_TRUE(run("createNode place2dTexture -n p;"));
  list.clear();
  list.add("p");
  MObject place;
  list.getDependNode(0, place);
  EXPECT_EQ(image.readFromTextureNode(place), MStatus::kInvalidParameter);
}

TEST_F(FileTexture, MissingOrDamagedFilesShowTheDefaultColourAndReportOnce) {
  ASSERT_TRUE(run("setAttr -type \"string\" tex.fileTextureName \"" + folder + "/missing.png\";"));
  // Clearing here leaves only what the sampling itself reports, so the exact comparison below also
  // proves that the second sample adds no second message.
  mimpl::Session::get().log.clear();
  EXPECT_EQ(colorAt(0.5, 0.5), (Rgba{0.5, 0.5, 0.5, 0}));
  colorAt(0.25, 0.25);
  EXPECT_EQ(errors(), "the texture file \"" + folder + "/missing.png\" of tex does not exist\n");

  // The file starts with the PNG signature, so it exists and looks like an image until it is
  // decoded. The temporary stream closes at the end of the statement, before the node opens the
  // file.
  std::ofstream(folder + "/broken.png") << "\x89PNG\r\n\x1a\n garbage";
  ASSERT_TRUE(run("setAttr -type \"string\" tex.fileTextureName \"" + folder + "/broken.png\";"));
  mimpl::Session::get().log.clear();
  EXPECT_EQ(colorAt(0.5, 0.5), (Rgba{0.5, 0.5, 0.5, 0}));
  EXPECT_NE(errors().find("broken.png\" of tex cannot be read"), std::string::npos) << errors();

  MSelectionList list;
  list.add("tex");
  MObject node;
  list.getDependNode(0, node);
  MImage image;
  // Reading through the API gives the reason in the status, which must name the file as the logged
  // message does.
  MStatus status = image.readFromTextureNode(node);
  EXPECT_EQ(status, MStatus::kFailure);
  EXPECT_NE(std::string(status.errorString().asChar()).find("broken.png"), std::string::npos);
}

}  // namespace
