// Loading and unloading plug-ins, and their commands' syntax.
#include "hostfixture.h"

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>

namespace {

class Plugins : public HostTest {};

TEST_F(Plugins, FailedInitialisationFailsTheLoadAndLeavesNothing) {
  EXPECT_FALSE(run("loadPlugin \"" TEST_PLUGIN_DIR "/failingplugin.so\";"));
  EXPECT_NE(errors().find("initializePlugin function failed (failingplugin)"), std::string::npos) << errors();
  EXPECT_TRUE(MFnPlugin::findPlugin("failingplugin").isNull());
  EXPECT_FALSE(run("failingNoop;"));
  EXPECT_FALSE(run("loadPlugin noSuchPlugin;"));
  EXPECT_NE(errors().find("was not found on MAYA_PLUG_IN_PATH"), std::string::npos);
}

TEST_F(Plugins, UnloadRemovesRegistrationsAndReportsLeftCallbacks) {
  ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/leakyplugin.so\";")) << errors();
  ASSERT_TRUE(run("unloadPlugin leakyplugin;"));
  EXPECT_NE(warnings().find("\"leakyplugin\" left 1 callback(s) registered"), std::string::npos) << warnings();
  // The removed callback is not called into the unloaded library.
  mimpl::Session::get().callbacks.fireEvent("quitApplication");

  loadTestPlugin();
  ASSERT_TRUE(run("createNode testNode -n inUse;"));
  EXPECT_FALSE(run("unloadPlugin testnodeplugin;")) << "nodes in use block a plain unload";
  ASSERT_TRUE(run("delete inUse; unloadPlugin testnodeplugin;")) << errors();
  EXPECT_FALSE(run("createNode testNode;"));
  EXPECT_FALSE(run("testAdd 1 2;"));
}

TEST_F(Plugins, CommandSyntaxIsCheckedAndResultsAreTyped) {
  loadTestPlugin();
  double sum = 0;
  ASSERT_TRUE(MGlobal::executeCommand("testAdd 1 2.5 -scale 2", sum));
  EXPECT_DOUBLE_EQ(sum, 7.0);
  struct Bad {
    const char* mel;
    const char* error;
  } bad[] = {{"testAdd 1;", "Not enough arguments. Expected 2, found 1."},
             {"testAdd 1 2 3;", "Too many arguments. Expected 2, found 3."},
             {"testAdd one 2;", "Invalid argument 1, 'one'. Expected argument of type double."},
             {"testAdd 1 2 -scale;", "Flag '-scale' must be passed a double argument."},
             {"testAdd 1 2 -s 1 -s 2;", "Flag '-s' can only be used once."},
             {"testAdd 1 2 -nope;", "Invalid flag '-nope'"},
             {"testComputeCount 3;", "Too many arguments. Expected 0, found 1."}};
  for (auto& b : bad) {
    mimpl::Session::get().log.clear();
    EXPECT_FALSE(run(b.mel)) << b.mel;
    EXPECT_NE(errors().find(b.error), std::string::npos) << b.mel << "\n" << errors();
  }
  MStringArray names;
  ASSERT_TRUE(MGlobal::executeCommand("ls -type testNode", names));
  EXPECT_EQ(names.length(), 0u);
}

}  // namespace
