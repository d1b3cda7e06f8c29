// A modal Qt dialog run by a plug-in command, closed by the host's timer with a screenshot.
#include "hostfixture.h"
#include "scratch.h"
#include "ui/uisupport.h"

#include <maya/MGlobal.h>
#include <maya/MQtUtil.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

class Dialogs : public HostTest {};

TEST_F(Dialogs, APluginNeedingQtGetsAnApplicationAndItsModalDialogClosesWithAScreenshot) {
  std::string folder = scratchFolder();
  // Qt reads the platform when the application object is created, so this has to be set before the
  // plug-in is loaded.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("MAYAHOST_DIALOG_TIMEOUT", "100", 1);
  setenv("MAYAHOST_SCREENSHOT_DIR", folder.c_str(), 1);
  mimpl::ui::installUiSupport();
  mimpl::Session& session = mimpl::Session::get();
  // The session is shared by the whole process, so its state is kept here and put back at the end.
  MGlobal::MMayaState outer = session.state;
  // The main window is available only outside batch mode, as the check near the end shows.
  session.state = MGlobal::kInteractive;

  ASSERT_TRUE(run("loadPlugin \"" TEST_PLUGIN_DIR "/testdialogplugin.so\";")) << errors();
  ASSERT_NE(QCoreApplication::instance(), nullptr) << "loading a plug-in linked to Qt starts the application";
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
  QWidget* main = MQtUtil::mainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->objectName(), "MayaWindow");
  EXPECT_FALSE(main->isVisible());

  auto start = std::chrono::steady_clock::now();
  MString result;
  ASSERT_TRUE(MGlobal::executeCommand("testShowDialog", result));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(result, MString("closed 0 parent MayaWindow")) << "rejected by the timer";
  // The timeout is 100 ms; the bound is slightly lower to allow for a timer that fires a little
  // early.
  EXPECT_GE(seconds, 0.09);
  QImage shot((folder + "/TestDialog.png").c_str());
  ASSERT_FALSE(shot.isNull());
  EXPECT_GE(shot.width(), 240);
  // The second run finds TestDialog.png already there and must choose a numbered name.
  ASSERT_TRUE(MGlobal::executeCommand("testShowDialog", result));
  EXPECT_TRUE(std::filesystem::exists(folder + "/TestDialog_2.png")) << "an earlier screenshot is kept";

  session.state = MGlobal::kBatch;
  EXPECT_EQ(MQtUtil::mainWindow(), nullptr) << "batch mode has no main window";
  session.state = outer;
  EXPECT_TRUE(run("unloadPlugin testdialogplugin;"));
}

TEST(QtStrings, ConvertBetweenMStringAndQStringAsUtf8) {
  // The text has 20 bytes but 18 characters, because the two non-ASCII letters take two bytes each
  // in UTF-8.
  MString text("gr\xC3\xBC\xC3\x9F dich \"quoted\"");
  QString q = MQtUtil::toQString(text);
  EXPECT_EQ(q.size(), 18);
  EXPECT_EQ(q.at(2), QChar(0xFC));
  EXPECT_EQ(MQtUtil::toMString(q), text);
  // A null QString becomes an empty MString.
  EXPECT_EQ(MQtUtil::toMString(QString()), MString(""));
}

}  // namespace
