// Drops from outside delivered by simulateDrop to the registered drop callbacks.
#include "hostfixture.h"
#include "scratch.h"
#include "ui/uisupport.h"

#include <maya/MExternalDropCallback.h>
#include <maya/MGlobal.h>

#include <fstream>

namespace {

// A full control path with empty parts and mixed separators; it must reach the callback unchanged.
const std::string kNodeEditor = "hyperShadePanel1dockStation||nodeEditorForm|mainPane|hyperShadePrimaryNodeEditor||";

// Loads the plug-in that registers the drop callback and prepares files with a plain name, a space
// and a quote.
class Drops : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    mimpl::ui::installUiSupport();
    ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/testfileplugin.so\";")) << errors();
    folder = scratchFolder();
    std::ofstream(folder + "/a.mvnar") << "a";
    std::ofstream(folder + "/b c.mvnar") << "b";
    std::ofstream(folder + "/q\"uote.mvnar") << "q";
    // Discards whatever is in the plug-in's log, so a test starts with an empty one.
    log();
  }
  void TearDown() override { run("unloadPlugin testfileplugin;"); }
  // Fetches and clears the log in one command, so each call returns just the entries since the
  // last one.
  static std::vector<std::string> log() {
    MStringArray list;
    MGlobal::executeCommand("testFileLog -clear", list);
    std::vector<std::string> out;
    for (unsigned int i = 0; i < list.length(); ++i) out.push_back(list[i].asChar());
    return out;
  }
  // Returns the command's answer, or "failed" if the command itself failed, which keeps an error
  // apart from a "refused" drop.
  static std::string drop(const std::string& flags) {
    MString result;
    MStatus status = MGlobal::executeCommand(("simulateDrop " + flags).c_str(), result);
    return status ? result.asChar() : "failed";
  }
  std::string folder;
};

TEST_F(Drops, TheCallbackSeesTheDragThenTheDropAndItsAnswerCounts) {
  // %20 stands for the space in "b c.mvnar": the file is found under its decoded name, while the
  // callback sees the URL still encoded.
  std::string a = "file://" + folder + "/a.mvnar", b = "file://" + folder + "/b%20c.mvnar";
  EXPECT_EQ(drop("-control \"" + kNodeEditor + "\" -url \"" + a + "\" -url \"" + b + "\""), "default");
  EXPECT_EQ(log(), (std::vector<std::string>{"drag " + kNodeEditor + " " + a + " " + b,
                                             "drop " + kNodeEditor + " " + a + " " + b}));
  EXPECT_EQ(drop("-control outlinerPanel1 -url \"" + a + "\" -text \"hello\""), "accepted");
  EXPECT_EQ(log(), (std::vector<std::string>{"drag outlinerPanel1 " + a + " text:hello",
                                             "drop outlinerPanel1 " + a + " text:hello"}));
  EXPECT_EQ(drop("-control scriptEditorPanel1 -text \"print 1\""), "refused");
  // The log holds the drag alone: after a refusal there, no drop is delivered.
  EXPECT_EQ(log(), std::vector<std::string>{"drag scriptEditorPanel1 text:print 1"}) << "refused during the drag";
  // A web address has no local file to look for, so it is accepted as it is.
  EXPECT_EQ(drop("-control MayaWindow -url \"https://example.org/x.mvnar\""), "default");
  // Spaces and quotes reach the callback as written.
  std::string quoted = "file://" + folder + "/q\\\"uote.mvnar", spaced = "file://" + folder + "/b c.mvnar";
  EXPECT_EQ(drop("-control MayaWindow -url \"" + quoted + "\" -url \"" + spaced + "\""), "default") << errors();
  // The backslash escapes the quote for the command language and is gone when the callback sees
  // it. Only the last entry is compared, because the web address drop left its own entries unread.
  EXPECT_EQ(log().back(), "drop MayaWindow file://" + folder + "/q\"uote.mvnar " + spaced);
}

// Each case breaks one requirement, and the message must name the offending control, URL or path.
TEST_F(Drops, UnknownControlsAndBadUrlsFailWithAMessage) {
  struct Case {
    std::string flags, error;
  } cases[] = {
      {"-control noSuchPanel -url \"file://" + folder + "/a.mvnar\"", "there is no control \"noSuchPanel\""},
      {"-url \"file://" + folder + "/a.mvnar\"", "-control is required"},
      {"-control MayaWindow -url \"no scheme here\"", "\"no scheme here\" is not a URL"},
      {"-control MayaWindow -url \"file://" + folder + "/gone.mvnar\"", "no file at \"" + folder + "/gone.mvnar\""},
      {"-control MayaWindow", "nothing to drop"},
  };
  for (auto& c : cases) {
    // Clears earlier messages, so the text searched for must come from this case.
    mimpl::Session::get().log.clear();
    EXPECT_EQ(drop(c.flags), "failed") << c.flags;
    EXPECT_NE(errors().find(c.error), std::string::npos) << c.flags << "\n" << errors();
  }
  EXPECT_TRUE(log().empty()) << "no callback saw a failed drop";
}

// Unloading a plug-in that leaves a callback behind must remove it with a warning, since its code
// is no longer there to be called.
TEST_F(Drops, ACallbackLeftByAnUnloadedPluginIsRemoved) {
  unsigned int before = MExternalDropCallback::callbackCount();
  ASSERT_TRUE(run("testFileLeaveDropCallback; unloadPlugin testfileplugin;"));
  EXPECT_NE(warnings().find("left 1 drop callback(s) registered"), std::string::npos) << warnings();
  // The first count was taken with the plug-in loaded, so one fewer means that nothing of it
  // remains registered.
  EXPECT_EQ(MExternalDropCallback::callbackCount(), before - 1);
  EXPECT_EQ(drop("-control MayaWindow -text \"x\""), "default") << "nothing calls into the unloaded library";
  // Loads the plug-in again so that the unload in TearDown has something to unload.
  ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/testfileplugin.so\";"));
}

}  // namespace
