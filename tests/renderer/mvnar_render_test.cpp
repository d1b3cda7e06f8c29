// mvnar render: images and values of an archive's graphs, and clear errors for what does not exist.
#include "mvnar/render_command.h"

#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

struct Invocation {
  int status;
  std::string out;
  std::string err;
};

// Runs the command inside the test process with string streams, so its status and both texts can
// be checked. The arguments start after the program name.
Invocation render(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = mvn::mvnar::runRender(args, out, err);
  return {status, out.str(), err.str()};
}

class MvnarRender : public ::testing::Test {
protected:
  // Only composes the path, so the command has to create the folder. The process id keeps test
  // processes running at the same time apart.
  MvnarRender() : directory(std::filesystem::temp_directory_path() / ("mvnar-render-" + std::to_string(getpid()))) {}
  // Tests in one process share the path, so removing the folder keeps one test's images from
  // satisfying the next.
  ~MvnarRender() override { std::filesystem::remove_all(directory); }
  const std::string archive = MORVANE_BUILD_DIR "/examples/fabrics.mvnar";
  const std::filesystem::path directory;
};

TEST_F(MvnarRender, WritesImagesAtTheirDepth) {
  const Invocation run = render({archive, "--graph", "pkg://examples/fabrics/twill", "--output", "baseColor", "--output",
                                 "height", "--output", "average_color", "--size", "64x32", "-o", directory.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // Progress goes to the error stream, counted over the three requested outputs, while values go
  // to standard output.
  EXPECT_NE(run.err.find("rendered twill/baseColor (1/3)"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("twill_average_color = "), std::string::npos);
  auto png = OIIO::ImageInput::open((directory / "twill_baseColor.png").string());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->spec().width, 64);
  EXPECT_EQ(png->spec().height, 32);
  EXPECT_EQ(png->spec().format, OIIO::TypeDesc::UINT8);
  auto height = OIIO::ImageInput::open((directory / "twill_height.png").string());  // a 16-bit output
  ASSERT_TRUE(height);
  EXPECT_EQ(height->spec().width, 1024);  // an absolute size
  EXPECT_EQ(height->spec().nchannels, 1);
  EXPECT_EQ(height->spec().format, OIIO::TypeDesc::UINT16);
  // An output that was not requested must leave no file.
  EXPECT_FALSE(std::filesystem::exists(directory / "twill_normal.png"));
}

TEST_F(MvnarRender, ValuesAndPresetsChangeTheResult) {
  const std::vector<std::string> base = {archive, "--graph", "0", "--output", "weave_repeat", "--output", "baseColor",
                                         "--size", "16x16", "-o", directory.string()};
  // Reads the raw bytes of the image file, so results are compared without decoding.
  auto baseColor = [this] {
    std::ifstream file(directory / "plain_weave_baseColor.png", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  // more is a copy and base is inserted in front of it, so each run starts from the same arguments
  // and can add options after them.
  auto with = [&base](std::vector<std::string> more) {
    more.insert(more.begin(), base.begin(), base.end());
    return render(more);
  };
  EXPECT_NE(with({}).out.find("plain_weave_weave_repeat = 2,2,1"), std::string::npos);
  EXPECT_NE(with({"--set", "weave_repeat=3,4,1"}).out.find("plain_weave_weave_repeat = 3,4,1"), std::string::npos);
  // Renders the defaults again because each run overwrites the same file; the one there now came
  // from the run with --set.
  ASSERT_EQ(with({}).status, 0);
  const std::string plain = baseColor();
  const Invocation preset = with({"--preset", "Denim"});
  EXPECT_EQ(preset.status, 0) << preset.err;
  EXPECT_NE(baseColor(), plain);  // Denim sets the thread colours
}

TEST_F(MvnarRender, UnknownNamesAndBadValuesAreClearErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 marks a command line that cannot be accepted as written, and status 1 a well-formed
  // request that the archive or file cannot satisfy. The size 100x100 is refused, whereas 16x16
  // and 64x32 are accepted above.
  const std::vector<Case> cases = {
      {{archive, "--graph", "5"}, 1, "no graph 5"},
      {{archive, "--output", "nope"}, 1, "no output nope"},
      {{archive, "--set", "nope=1"}, 1, "no input nope"},
      {{archive, "--set", "fuzz=soft"}, 1, "\"soft\" is not a value of input fuzz"},
      {{archive, "--set", "fuzz"}, 2, "--set needs IDENTIFIER=VALUE"},
      {{archive, "--preset", "Velvet"}, 1, "no preset \"Velvet\""},
      {{archive, "--size", "100x100"}, 2, "--size needs WxH"},
      {{archive, "--bogus"}, 2, "unknown option --bogus"},
      {{}, 2, "no archive given"},
      {{"/nonexistent.mvnar"}, 1, "/nonexistent.mvnar"},
      {{MORVANE_SOURCE_DIR "/tests/renderer/fixtures/renderer_test.json"}, 1, "not a readable archive"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Appended to each case, so even a run that went further than expected would write only into
    // the test folder. The case without arguments therefore still passes an option, but no
    // archive.
    args.push_back("-o");
    args.push_back(directory.string());
    const Invocation run = render(args);
    // The expected message is printed on failure to show which case it was.
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
