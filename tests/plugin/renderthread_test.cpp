// The asynchronous render path of the loaded plug-in: results computed on the render thread come back
// through the idle queue; a burst of edits always ends with the last edit rendered; nodes deleted and
// the plug-in unloaded while renders are in flight.
#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class RenderThread : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/morvane-renderthread-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    ::setenv("MAYA_APP_DIR", pattern, 1);
    MGlobal::executeCommand("scriptEditorInfo -e -suppressInfo true");
    ASSERT_TRUE(MGlobal::executeCommand("loadPlugin \"" MORVANE_PLUGIN_FILE "\""));
  }
  // Unloaded before the process exits, as Maya does at quit.
  static void TearDownTestSuite() {
    MGlobal::executeCommand("file -f -new");
    MGlobal::executeCommand("unloadPlugin morvanemaya");
  }
  void SetUp() override {
    ASSERT_TRUE(MGlobal::executeCommand("file -f -new"));
    ASSERT_TRUE(MGlobal::executeCommand("createNode morvaneNode -n g"));
    ASSERT_TRUE(MGlobal::executeCommand("morvaneNodeLoadMorvane g \"" MORVANE_PLUGIN_TEST_ARCHIVE "\""));
  }
  // Waits (processing the idle queue) until the MEL condition holds.
  static bool waitFor(const std::string& condition) {
    return MGlobal::executeCommand(MString("hostWait -timeout 30 -condition \"") + condition.c_str() + "\"");
  }
  static double value(const char* mel) {
    double result = 0;
    MGlobal::executeCommand(mel, result);
    return result;
  }
};

TEST_F(RenderThread, BurstOfEditsEndsWithTheLastValue) {
  // A large image output keeps each run busy, so that edits arrive while the previous run is pending.
  ASSERT_TRUE(MGlobal::executeCommand("shadingNode place2dTexture -asUtility -n p"));
  ASSERT_TRUE(MGlobal::executeCommand("connectAttr p.outUV g.uvCoord"));
  ASSERT_TRUE(MGlobal::executeCommand("setAttr g.outputsize 10 10"));
  ASSERT_TRUE(MGlobal::executeCommand("morvaneNodeActivateOutput g 1 1"));
  // output_sum is f + f; every edit of f requests an asynchronous render.
  for (int i = 1; i <= 40; ++i)
    ASSERT_TRUE(MGlobal::executeCommand(MString("setAttr g.input_f ") + (i * 0.125)));
  ASSERT_TRUE(waitFor("`getAttr g.output_sum` == 10.0")) << value("getAttr g.output_sum");
  EXPECT_DOUBLE_EQ(value("getAttr g.output_sum"), 10.0);
}

TEST_F(RenderThread, DeletingTheNodeWithRendersInFlight) {
  for (int i = 1; i <= 10; ++i) MGlobal::executeCommand(MString("setAttr g.input_f ") + i);
  ASSERT_TRUE(MGlobal::executeCommand("delete g"));
  // Queued updates for the deleted node find no node and do nothing.
  EXPECT_TRUE(MGlobal::executeCommand("hostWait -timeout 30"));
  ASSERT_TRUE(MGlobal::executeCommand("createNode morvaneNode -n g2"));
  ASSERT_TRUE(MGlobal::executeCommand("morvaneNodeLoadMorvane g2 \"" MORVANE_PLUGIN_TEST_ARCHIVE "\""));
  MGlobal::executeCommand("setAttr g2.input_f 2");
  ASSERT_TRUE(waitFor("`getAttr g2.output_sum` == 4.0"));
}

TEST_F(RenderThread, UnloadingWithRendersInFlight) {
  for (int i = 1; i <= 10; ++i) MGlobal::executeCommand(MString("setAttr g.input_f ") + i);
  ASSERT_TRUE(MGlobal::executeCommand("file -f -new"));
  ASSERT_TRUE(MGlobal::executeCommand("unloadPlugin morvanemaya"));
  EXPECT_TRUE(MGlobal::executeCommand("hostWait -timeout 30"));
  ASSERT_TRUE(MGlobal::executeCommand("loadPlugin \"" MORVANE_PLUGIN_FILE "\""));
}

}  // namespace
