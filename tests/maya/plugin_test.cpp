// Loading and unloading plug-ins, and their commands' syntax.
#include "hostfixture.h"

#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>

#include "mel/interpreter.h"

namespace {

// Runs MEL through the host fixture to load and unload small plug-ins, then checks the text they
// print and the errors and warnings they leave in the log. Some tests reach into the shared
// mimpl::Session to switch between interactive and batch mode, fire an event or empty the log.
// Messages are matched by fragment against what the log holds, so a step that must see only fresh
// ones clears it first.
class Plugins : public HostTest {};

TEST_F(Plugins, FailedInitialisationFailsTheLoadAndKeepsWhatItRegistered) {
  EXPECT_FALSE(run("loadPlugin \"" TEST_PLUGIN_DIR "/failingplugin.so\";"));
  EXPECT_NE(errors().find("initializePlugin function failed (failingplugin)"), std::string::npos) << errors();
  // The library stays loaded: its command runs and its node type creates nodes.
  EXPECT_FALSE(MFnPlugin::findPlugin("failingplugin").isNull());
  // The 7 is the result failingNoop sets and failingNode is the created node's type; print adds no
  // newline, so the two run together.
  EXPECT_EQ(printed("print `failingNoop`; print `nodeType (`createNode failingNode -n fn`)`;"), "7failingNode") << errors();
  // The node goes first, because a plug-in whose nodes are in use refuses a plain unload.
  ASSERT_TRUE(run("delete fn; unloadPlugin failingplugin;")) << errors();
  EXPECT_TRUE(MFnPlugin::findPlugin("failingplugin").isNull());
  EXPECT_FALSE(run("failingNoop;"));
  EXPECT_FALSE(run("loadPlugin noSuchPlugin;"));
  EXPECT_NE(errors().find("was not found on MAYA_PLUG_IN_PATH"), std::string::npos);
}

TEST_F(Plugins, InterfaceProceduresRunAfterLoadAndBeforeUnloadForTheSessionsMode) {
  mimpl::Session& session = mimpl::Session::get();
  ASSERT_TRUE(run("global string $gUi; global proc uiPluginCreate() { global string $gUi; $gUi += \"create \"; }"
                  "global proc uiPluginDelete() { global string $gUi; $gUi += \"delete \"; }"
                  "global proc uiPluginCreateBatch() { global string $gUi; $gUi += \"createBatch \"; }"
                  "global proc uiPluginDeleteBatch() { global string $gUi; $gUi += \"deleteBatch \"; }"
                  "global proc uiPluginStrings() { global string $gUi; $gUi += \"stringsProc \"; }"));
  // One script both loads and unloads, so each run appends the create word and the delete word of
  // the mode in force.
  const char* load = "loadPlugin \"" TEST_PLUGIN_DIR "/uiplugin.so\"; unloadPlugin uiplugin;";
  MGlobal::MMayaState outer = session.state;
  session.state = MGlobal::kInteractive;
  ASSERT_TRUE(run(load)) << errors();
  session.state = MGlobal::kBatch;
  ASSERT_TRUE(run(load)) << errors();
  // The first four words come from the interactive run, the last four from the batch run. In both,
  // the strings procedure comes before the create procedure.
  EXPECT_EQ(printed("global string $gUi; print $gUi;"),
            "strings stringsProc create delete strings stringsProc createBatch deleteBatch ");

  // An unknown procedure is Maya's error; the plug-in still loads and unloads.
  session.state = MGlobal::kInteractive;
  session.interpreter->reset();  // forgets every procedure
  // Only uiPluginDelete is left out of the interactive set, so the load finds its procedures and
  // the unload meets the missing one.
  ASSERT_TRUE(run("global proc uiPluginCreate() {} global proc uiPluginStrings() {}"));
  mimpl::Session::get().log.clear();
  ASSERT_TRUE(run(load));
  EXPECT_NE(errors().find("Cannot find procedure \"uiPluginDelete\"."), std::string::npos) << errors();
  session.state = outer;
}

TEST_F(Plugins, UnloadRemovesRegistrationsAndReportsLeftCallbacks) {
  ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/leakyplugin.so\";")) << errors();
  ASSERT_TRUE(run("unloadPlugin leakyplugin;"));
  // The plug-in adds one callback and its uninitializePlugin removes none, hence the count of 1.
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
  // The scale applies to the whole sum: (1 + 2.5) * 2 is 7, while scaling just the second argument
  // would give 6.
  EXPECT_DOUBLE_EQ(sum, 7.0);
  // Each row pairs a command that must fail with a fragment of its error. The repeated -s is
  // refused because testAdd's syntax does not make that flag multi-use.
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
    // Without this, an error left by an earlier row could satisfy the search below.
    mimpl::Session::get().log.clear();
    EXPECT_FALSE(run(b.mel)) << b.mel;
    EXPECT_NE(errors().find(b.error), std::string::npos) << b.mel << "\n" << errors();
  }
  MStringArray names;
  ASSERT_TRUE(MGlobal::executeCommand("ls -type testNode", names));
  // No testNode exists here, and ls treats that as success with an empty array.
  EXPECT_EQ(names.length(), 0u);
}

}  // namespace
