// The drop callback behind the host's simulateDrop: which dropped URLs reach morvaneUtilityCreateAndLoad,
// and the exact path each one hands it once MEL has read the command text back.
#include "core/melstring.h"
#include "system/session.h"
#include "ui/externaldropcallback.h"
#include "ui/uisupport.h"

#include <maya/MArgList.h>
#include <maya/MExternalDropCallback.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const NodeEditor =
    "hyperShadePanel1dockStation||nodeEditorForm|mainPane|hyperShadePrimaryNodeEditor||";

// Stands in for the plug-in's command: keeps every path it is given.
class RecordedCreateAndLoad : public MPxCommand {
 public:
  static std::vector<std::string> paths;
  static void* creator() { return new RecordedCreateAndLoad; }
  static MSyntax syntax() {
    MSyntax syntax;
    syntax.addArg(MSyntax::kString);
    return syntax;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    const MString path = args.asString(0, &status);
    if (!status) return status;
    int length = 0;
    const char* chars = path.asChar(length);
    paths.emplace_back(chars, static_cast<std::size_t>(length));
    return MStatus::kSuccess;
  }
};
std::vector<std::string> RecordedCreateAndLoad::paths;

class DropCallbackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mimpl::ui::installUiSupport();
    mimpl::Session::get().log.setEcho(false);
    mimpl::Session::get().commands.add(
        {"morvaneUtilityCreateAndLoad", &RecordedCreateAndLoad::creator, &RecordedCreateAndLoad::syntax, ""});
    MExternalDropCallback::addCallback(&callback);
  }
  static void TearDownTestSuite() {
    MExternalDropCallback::removeCallback(&callback);
    mimpl::Session::get().commands.remove("morvaneUtilityCreateAndLoad");
  }
  void SetUp() override { RecordedCreateAndLoad::paths.clear(); }

  // A file URL "file://" + folder + name, for a file that exists (the host refuses others).
  std::string fileUrl(const std::string& name, const std::string& escaped) {
    std::ofstream(folder + "/" + name) << "x";
    return "file://" + folder + "/" + escaped;
  }
  // The paths that one drop of these URLs onto the control hands to the command.
  static std::vector<std::string> drop(const std::vector<std::string>& urls,
                                       const char* control = NodeEditor) {
    RecordedCreateAndLoad::paths.clear();
    std::string command =
        "simulateDrop -control " + std::string(Qor::Maya::Core::melStringLiteral(control).asChar());
    for (const std::string& url : urls)
      command += " -url " + std::string(Qor::Maya::Core::melStringLiteral(url.c_str()).asChar());
    mimpl::Session& session = mimpl::Session::get();
    session.log.clear();
    EXPECT_TRUE(session.execute(command + ";")) << command;
    for (const std::string& error : session.log.texts(mimpl::MessageLog::Error)) ADD_FAILURE() << error;
    return RecordedCreateAndLoad::paths;
  }

  static Qor::Maya::UI::ExternalDropCallback callback;
  QTemporaryDir scratch;
  const std::string folder = scratch.path().toStdString();
};
Qor::Maya::UI::ExternalDropCallback DropCallbackTest::callback;

using Paths = std::vector<std::string>;

TEST_F(DropCallbackTest, DecodesEscapesAndKeepsEveryCharacterOfThePath) {
  struct Case {
    std::string name, escaped;
  } const cases[] = {
      {"plain.mvnar", "plain.mvnar"},
      {"my archive.mvnar", "my%20archive.mvnar"},
      {"my archive.mvnar", "my archive.mvnar"},
      {"q\"uote.mvnar", "q%22uote.mvnar"},
      {"q\"uote.mvnar", "q\"uote.mvnar"},
      {"back\\slash.mvnar", "back%5Cslash.mvnar"},
      {"new\nline\ttab\rreturn.mvnar", "new%0Aline%09tab%0Dreturn.mvnar"},
      {"bell\x07.mvnar", "bell%07.mvnar"},
      {"$HOME`ls`;.mvnar", "$HOME`ls`;.mvnar"},
      {"100%.mvnar", "100%25.mvnar"},
      // A "%" without two hexadecimal digits is no escape: the file keeps its name.
      {"100%.mvnar", "100%.mvnar"},
      {"%zz%4.mvnar", "%zz%4.mvnar"},
      {"\xC3\xA9t\xC3\xA9.mvnar", "%C3%A9t%c3%a9.mvnar"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drop({fileUrl(c.name, c.escaped)}), Paths{folder + "/" + c.name}) << c.escaped;
  // The path is everything after the first "//", whatever the scheme.
  EXPECT_EQ(drop({"http://example.com/x.mvnar"}), Paths{"example.com/x.mvnar"});
}

TEST_F(DropCallbackTest, SkipsOtherFilesUrlsWithoutSlashesAndPathsThatAreNotText) {
  const std::string archive = fileUrl("a.mvnar", "a.mvnar");
  const std::string skipped[] = {
      fileUrl("upper.MVNAR", "upper.MVNAR"),
      fileUrl("notes.txt", "notes.txt"),
      fileUrl("a.mvnar.bak", "a.mvnar.bak"),
      "file:" + folder + "/a.mvnar",
      "x:.mvnar",
      // Decoded, these are not UTF-8 (Latin-1, stray bytes, an overlong ".", a surrogate) or hold a NUL byte.
      "http://host/%E9.mvnar",
      "http://host/%FF%FE.mvnar",
      "http://host/%C0%AE.mvnar",
      "http://host/%ED%A0%80.mvnar",
      "http://host/a%00.mvnar",
  };
  for (const std::string& url : skipped) EXPECT_EQ(drop({url}), Paths{}) << url;
  EXPECT_EQ(drop({archive}, "outlinerPanel1"), Paths{}) << "dropped elsewhere";
  EXPECT_EQ(drop({archive}), Paths{folder + "/a.mvnar"}) << "once: the drag before the drop does nothing";
}

TEST_F(DropCallbackTest, ManyUrlsInOneDropLoadEachArchiveInUrlOrder) {
  std::vector<std::string> urls;
  Paths expected;
  for (int k = 0; k < 60; ++k) {
    const std::string name = "archive" + std::to_string(k);
    urls.push_back(fileUrl(name + ".mvnar", name + ".mvnar"));
    urls.push_back(fileUrl(name + ".png", name + ".png"));
    expected.push_back(folder + "/" + name + ".mvnar");
  }
  EXPECT_EQ(drop(urls), expected);
}

}  // namespace
