// file -import and -open through plug-in file translators chosen by identifyFile or -type.
#include "hostfixture.h"
#include "scratch.h"

#include <maya/MGlobal.h>
#include <maya/MPxFileTranslator.h>

#include <fstream>

namespace {

// Every test starts with the plug-in loaded, its log emptied and a scratch path in folder. log()
// hands back the entries and clears them, so each check on it sees only what was logged since the
// call before.
class Translators : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without the
    // translators.
    ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/testfileplugin.so\";")) << errors();
    folder = scratchFolder();
    log();
  }
  // The -f flag drops unsaved changes, so a modified scene cannot stop the cleanup.
  void TearDown() override { run("file -f -new; unloadPlugin testfileplugin;"); }
  std::string write(const std::string& name, const std::string& text) {
    std::string path = folder + "/" + name;
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before a command reads it.
    std::ofstream(path) << text;
    return path;
  }
  static std::vector<std::string> log() {
    MStringArray list;
    MGlobal::executeCommand("testFileLog -clear", list);
    std::vector<std::string> out;
    for (unsigned int i = 0; i < list.length(); ++i) out.push_back(list[i].asChar());
    return out;
  }
  static bool exists(const std::string& node) {
    // Stays 0 if the command fails, so a failed query counts as a missing node.
    int found = 0;
    MGlobal::executeCommand(("objExists " + node).c_str(), found);
    return found != 0;
  }
  std::string folder;
};

// The cases reach a translator by different routes: a .TST extension in capitals, a first line of
// TESTFORMAT under a .txt name, and -type for a file that shows neither sign. For testFormat the
// second line of the file names the node that reading creates.
TEST_F(Translators, ImportPicksTheTranslatorThatIdentifiesTheFile) {
  struct Case {
    std::string file, text, flags, logged;
  } cases[] = {
      {"nodes.TST", "x\nfromName\n", "", "read import import " + folder + "/nodes.TST [defaults=1]"},
      {"nodes.txt", "TESTFORMAT\nfromContent\n", "-options \"a=2\"", "read import import " + folder + "/nodes.txt [a=2]"},
      {"forced.dat", "anything\nfromType\n", "-type testFormat", "read import import " + folder + "/forced.dat [defaults=1]"},
      {"guess.maybe", "?", "", "maybe import " + folder + "/guess.maybe"},
  };
  for (auto& c : cases) {
    std::string path = write(c.file, c.text);
    ASSERT_TRUE(run("file " + c.flags + " -import \"" + path + "\";")) << c.file << "\n" << errors();
    // The whole list is compared, so a second translator reading the same file would fail the case
    // too.
    EXPECT_EQ(log(), std::vector<std::string>{c.logged}) << c.file;
  }
  EXPECT_TRUE(exists("fromName"));
  EXPECT_TRUE(exists("fromContent"));
  EXPECT_TRUE(exists("fromType"));
  EXPECT_EQ(MPxFileTranslator::fileAccessMode(), MPxFileTranslator::kUnknownAccessMode);

  // A Maya ASCII scene that no translator claims still goes to the scene reader.
  std::string scene = write("scene.ma", "//Maya ASCII 2018 scene\ncreateNode place2dTexture -n fromScene;\n");
  ASSERT_TRUE(run("file -import \"" + scene + "\";")) << errors();
  EXPECT_TRUE(exists("fromScene"));
  EXPECT_TRUE(log().empty());
}

TEST_F(Translators, OpenClearsTheSceneAndLeavesItUntitled) {
  // The scene gets a name first; otherwise the empty name checked after the open would prove
  // nothing.
  ASSERT_TRUE(run("createNode place2dTexture -n before; file -rename \"" + folder + "/old.ma\";"));
  std::string path = write("opened.tst", "x\nopened\n");
  ASSERT_TRUE(run("file -open \"" + path + "\";")) << errors();
  EXPECT_EQ(log(), std::vector<std::string>{"read open open " + path + " [defaults=1]"});
  EXPECT_TRUE(exists("opened"));
  EXPECT_FALSE(exists("before"));
  MString scene;
  MGlobal::executeCommand("file -q -sn", scene);
  EXPECT_EQ(scene, MString("")) << "saving must not write Maya ASCII over the opened file";
  // With no scene name the save has no target and fails, and the first line read back below is
  // still "x".
  EXPECT_FALSE(run("file -save;"));
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "x");
}

TEST_F(Translators, FailuresAreReportedAndUnloadingRemovesTheTranslators) {
  std::string failing = write("bad.tst", "x\nfail\n");
  EXPECT_FALSE(run("file -import \"" + failing + "\";"));
  EXPECT_NE(errors().find("the \"testFormat\" translator could not read \"" + failing + "\""), std::string::npos)
      << errors();
  mimpl::Session::get().log.clear();
  // The path ends in .tst, so this failure shows that an unknown -type is not passed over in
  // favour of identifying the file.
  EXPECT_FALSE(run("file -import -type noSuchType \"" + failing + "\";"));
  EXPECT_NE(errors().find("unknown file type \"noSuchType\""), std::string::npos) << errors();
  mimpl::Session::get().log.clear();
  EXPECT_FALSE(run("file -import \"" + folder + "/missing.tst\";"));
  EXPECT_NE(errors().find("File not found"), std::string::npos) << errors();

  std::string good = write("good.tst", "x\nlater\n");
  // With the plug-in gone nothing claims .tst, and the file falls through to the scene reader,
  // whose message is expected below.
  ASSERT_TRUE(run("unloadPlugin testfileplugin;"));
  mimpl::Session::get().log.clear();
  EXPECT_FALSE(run("file -import \"" + good + "\";"));
  EXPECT_NE(errors().find("is not a Maya ASCII scene"), std::string::npos) << errors();
  // TearDown unloads the plug-in again, so it has to be loaded when the test ends.
  ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/testfileplugin.so\";"));
}

}  // namespace
