// The About dialog in-process: its form, the texts it fills in (with and without an engine), its links
// when clicked, the credits toggle, the clipboard text, the credits' links, and missing icon and credits.
#include "core/settings.h"
#include "ui/aboutdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using Qor::Maya::Core::Settings;
using Qor::Maya::UI::Qt::AboutDialog;

// Builds a fresh dialog per test inside one offscreen Qt application and inspects it through the
// object names of its widgets. The dialog takes its icon, credits and engine details by way of the
// Settings singleton, which all tests share, so SetUp points it at the built module again before
// each one. Clicks are sent as events or signals, and URL handlers divert the resulting links to a
// recorder so that no browser opens. A test that loads the engine has to release it again, because
// others expect none.
const char* const ModulePlugins = MORVANE_BUILD_DIR "/module/plug-ins";

// One offscreen application per process; the settings' exit handler writes into a temporary folder.
void ensureApplication() {
  // Static so that the folder outlives the tests and is still there while the process exits.
  static QTemporaryDir applicationFolder;
  // QApplication keeps references to argc and argv for its whole life, so they are static too, and
  // the name is a writable array.
  static int argc = 1;
  static char name[] = "about_dialog_test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = nullptr;
  if (application != nullptr) return;
  ::setenv("MAYA_APP_DIR", applicationFolder.path().toLocal8Bit().constData(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The environment is set before this because Qt picks its platform while the application is
  // constructed. The object is never deleted; later calls return early on the pointer.
  application = new QApplication(argc, argv);
}

class AboutDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Comes before the settings are touched, so that MAYA_APP_DIR already names the temporary
    // folder by then.
    ensureApplication();
    // Set for every test because the one about missing files points it at an empty folder.
    Settings::instance().mPluginPath = ModulePlugins;
  }
  template <typename Widget> Widget* child(const AboutDialog& dialog, const char* name) {
    // Searches all descendants, and both name and type must match. ASSERT cannot be used in a
    // function that returns a value, so a missing widget is recorded as a failure and null is
    // returned.
    Widget* widget = dialog.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
};

// Records the URLs that the desktop services hand to it.
class UrlRecorder : public QObject {
  Q_OBJECT

public:
  // In order of arrival with repeats kept, so a test can tell one opening from two.
  QList<QUrl> opened;

public slots:
  // Called by its name, "open", through Qt's meta-object system; that is why the class needs
  // Q_OBJECT and the moc output included at the end.
  void open(const QUrl& url) { opened.append(url); }
};

QPixmap labelPixmap(const QLabel* label) {
#if QT_VERSION >= QT_VERSION_CHECK(5, 15, 0)
  return label->pixmap(Qt::ReturnByValue);
#else
  // Here pixmap() returns a pointer that is null when the label has none; turning that into a null
  // QPixmap makes both branches behave alike.
  return label->pixmap() == nullptr ? QPixmap() : *label->pixmap();
#endif
}

// The layout of `layout` at position `index`, or null.
QLayout* layoutAt(QLayout* layout, int index) {
  // Null is accepted and passed on, so calls can be nested, and a position past the end or one
  // holding a widget or spacer gives null too. The caller's single ASSERT after the cast covers
  // all of these.
  QLayoutItem* item = layout == nullptr ? nullptr : layout->itemAt(index);
  return item == nullptr ? nullptr : item->layout();
}

TEST_F(AboutDialogTest, FormHoldsTheNamedWidgetsInTheirLayouts) {
  AboutDialog dialog(nullptr);
  EXPECT_EQ(dialog.objectName(), "AboutDialog");
  EXPECT_EQ(dialog.minimumSize(), QSize(500, 300));
  EXPECT_GE(dialog.width(), 500);
  EXPECT_GE(dialog.height(), 306);
  EXPECT_FALSE(dialog.isSizeGripEnabled());
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);

  auto* outer = qobject_cast<QVBoxLayout*>(dialog.layout());
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->objectName(), "verticalLayout_2");
  auto* top = qobject_cast<QHBoxLayout*>(layoutAt(outer, 0));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->objectName(), "horizontalLayout_2");
  EXPECT_EQ(top->spacing(), 6);
  EXPECT_EQ(top->stretch(1), 1);
  EXPECT_EQ(top->itemAt(0)->widget(), child<QLabel>(dialog, "appIcon"));
  auto* texts = qobject_cast<QVBoxLayout*>(layoutAt(top, 1));
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->objectName(), "verticalLayout");
  // A spacer, the four labels, the button row and a second spacer; the indices 1 to 4 and 5 used
  // below follow from this order.
  ASSERT_EQ(texts->count(), 7);
  EXPECT_NE(texts->itemAt(0)->spacerItem(), nullptr);
  EXPECT_NE(texts->itemAt(6)->spacerItem(), nullptr);
  // Equal stretch at both ends shares out spare height evenly, which keeps the texts vertically
  // centred beside the icon.
  EXPECT_EQ(texts->stretch(0), 1);
  EXPECT_EQ(texts->stretch(6), 1);
  const char* const labels[] = {"appName", "appVersion", "buildNumber", "engineVersion"};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(texts->itemAt(k + 1)->widget(), child<QLabel>(dialog, labels[k])) << k;
  auto* buttons = qobject_cast<QHBoxLayout*>(layoutAt(texts, 5));
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->objectName(), "horizontalLayout_3");
  EXPECT_EQ(buttons->itemAt(0)->widget(), child<QPushButton>(dialog, "copyVersionButton"));
  EXPECT_NE(buttons->itemAt(1)->spacerItem(), nullptr);
  // The stretching spacer takes all spare width, so the copy button stays at the left at its own
  // size.
  EXPECT_EQ(buttons->stretch(1), 1);

  const char* const below[] = {"creditsButton", "credits", "halvex", "buttonBox"};
  // Position 0 is the row with the icon and texts, hence k + 1.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(outer->itemAt(k + 1)->widget()->objectName(), below[k]) << k;
  EXPECT_EQ(child<QPushButton>(dialog, "copyVersionButton")->text(), "Copy to clipboard");
  EXPECT_EQ(child<QPushButton>(dialog, "creditsButton")->text(), "Credits");
  auto* box = child<QDialogButtonBox>(dialog, "buttonBox");
  EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok);
  EXPECT_EQ(box->orientation(), Qt::Horizontal);
  auto* credits = child<QTextBrowser>(dialog, "credits");
  // With both flags off the browser neither navigates nor opens anything itself and only emits
  // anchorClicked, leaving the opening to the dialog. The label with the product links has no such
  // step and opens them itself.
  EXPECT_FALSE(credits->openLinks());
  EXPECT_FALSE(credits->openExternalLinks());
  EXPECT_TRUE(child<QLabel>(dialog, "halvex")->openExternalLinks());
}

TEST_F(AboutDialogTest, ShowsProductVersionsIconAndLinks) {
  AboutDialog dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), "About Morvane in Maya");
  EXPECT_EQ(labelPixmap(child<QLabel>(dialog, "appIcon")).size(), QSize(128, 128));
  auto* name = child<QLabel>(dialog, "appName");
  EXPECT_EQ(name->text(), "Morvane in Maya");
  EXPECT_EQ(name->font().pointSize(), 16);
  auto* version = child<QLabel>(dialog, "appVersion");
  EXPECT_EQ(version->text(), "Version 2.1.0");
  EXPECT_EQ(version->font().pointSize(), 14);
  EXPECT_TRUE(QRegularExpression("^Build 23 - [0-9a-f]{40}$").match(child<QLabel>(dialog, "buildNumber")->text()).hasMatch())
      << child<QLabel>(dialog, "buildNumber")->text().toStdString();
  // No engine is loaded in this process: both texts are empty.
  EXPECT_EQ(child<QLabel>(dialog, "engineVersion")->text(), "Engine Version  - ");

  const QString links = child<QLabel>(dialog, "halvex")->text();
  EXPECT_TRUE(links.startsWith("<a href=\"https://"));
  EXPECT_TRUE(links.contains(">Release Notes</a><br><br>Please report bugs or send ideas for improvements.<br><br>"
                             "<i>Morvane by Kalvo</i> - <a href=\"https://"));
  EXPECT_EQ(links.count("style=\"color : #1A8DFF\""), 2);
}

// Clicks the label at every few pixels, as a user clicking its links would, and returns the distinct
// URLs that reached the desktop services, sorted.
std::set<std::string> clickEverywhere(QLabel* label) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("https", &recorder, "open");
  // A step of 3 pixels hits any link at least 3 pixels wide and high, without the test knowing
  // where the text was laid out.
  for (int y = 1; y < label->height(); y += 3) {
    for (int x = 1; x < label->width(); x += 3) {
      const QPointF at(x, y);
      // A link in a label is activated by a release over the link that was pressed, so each point
      // needs both events at the same position.
      QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(label, &press);
      QApplication::sendEvent(label, &release);
    }
  }
  // The handler refers to the local recorder, so it is removed before the function returns.
  QDesktopServices::unsetUrlHandler("https");
  std::set<std::string> opened;
  // A link is hit at many points; the set reduces those openings to one entry per address.
  for (const QUrl& url : recorder.opened) opened.insert(url.toString().toStdString());
  return opened;
}

TEST_F(AboutDialogTest, LinksOpenTheReleaseNotesAndTheWebsiteNamedByItsHost) {
  AboutDialog dialog(nullptr);
  // Showing the dialog runs its layout; before that the label does not have the size that the
  // click grid is spread over.
  dialog.show();
  auto* label = child<QLabel>(dialog, "halvex");
  QRegularExpressionMatchIterator anchors =
      QRegularExpression("<a href=\"([^\"]*)\"[^>]*>([^<]*)</a>").globalMatch(label->text());
  QList<QUrl> targets;
  QStringList texts;
  std::set<std::string> addresses;
  while (anchors.hasNext()) {
    const QRegularExpressionMatch anchor = anchors.next();
    // Strict parsing makes a malformed address invalid instead of repairing it, so the validity
    // check below means something.
    targets.append(QUrl(anchor.captured(1), QUrl::StrictMode));
    addresses.insert(anchor.captured(1).toStdString());
    texts.append(anchor.captured(2));
  }
  ASSERT_EQ(targets.size(), 2) << label->text().toStdString();
  EXPECT_EQ(texts[0], "Release Notes");
  for (const QUrl& target : targets) {
    EXPECT_TRUE(target.isValid() && target.scheme() == "https" && !target.host().isEmpty())
        << target.toString().toStdString();
  }
  EXPECT_EQ(texts[1], targets[1].host());
  // Set equality works both ways: each link in the text can be clicked, and no click opens
  // anything else.
  EXPECT_EQ(clickEverywhere(label), addresses);
}

TEST_F(AboutDialogTest, CreditsLinkEveryShippedLicenceAndOpenThroughTheDesktop) {
  AboutDialog dialog(nullptr);
  auto* credits = child<QTextBrowser>(dialog, "credits");
  // isHidden reports the widget's own flag. isVisible would be false here in any case, because the
  // dialog has not been shown.
  EXPECT_TRUE(credits->isHidden());
  const QString html = credits->toHtml();
  // cleanPath folds "plug-ins/../licenses" into "licenses", since the links are compared as text
  // and not as resolved paths.
  const QString folder = QDir::cleanPath(QString(ModulePlugins) + "/../licenses");
  for (const char* licence : {"tinyxml", "qt", "openimageio", "libzip", "zlib"}) {
    const QString file = QString("%1_LICENSE.txt").arg(licence);
    const QUrl url = QUrl::fromLocalFile(folder + "/" + file);
    EXPECT_TRUE(html.contains("href=\"" + url.toString() + "\"")) << licence;
    EXPECT_TRUE(QFile::exists(url.toLocalFile())) << licence;
  }
  // No placeholder may be left over once the folder has been filled into the credits text.
  EXPECT_FALSE(html.contains("%1"));

  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("file", &recorder, "open");
  const QUrl licence = QUrl::fromLocalFile(folder + "/zlib_LICENSE.txt");
  // The signal is emitted directly because the browser is hidden and has no link on screen to
  // click.
  emit credits->anchorClicked(licence);
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(recorder.opened, QList<QUrl>{licence});
}

TEST_F(AboutDialogTest, CreditsButtonShowsAndHidesTheCreditsAndRestoresTheHeight) {
  AboutDialog dialog(nullptr);
  dialog.show();
  auto* credits = child<QTextBrowser>(dialog, "credits");
  // Measured after show, when the layout has settled, as it is the reference for both later
  // heights.
  const int height = dialog.height();
  child<QPushButton>(dialog, "creditsButton")->click();
  EXPECT_TRUE(credits->isVisible());
  EXPECT_EQ(dialog.height(), height + 200);
  child<QPushButton>(dialog, "creditsButton")->click();
  EXPECT_FALSE(credits->isVisible());
  EXPECT_EQ(dialog.height(), height);
}

TEST_F(AboutDialogTest, CopiesProductAndBuildAsTwoLines) {
  AboutDialog dialog(nullptr);
  // Cleared first so that whatever is found afterwards can only come from the button.
  QApplication::clipboard()->clear();
  child<QPushButton>(dialog, "copyVersionButton")->click();
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "Morvane in Maya 2018, version 2.1.0");
  EXPECT_TRUE(QRegularExpression("^Build 23 - [0-9a-f]{40}$").match(lines[1]).hasMatch()) << lines[1].toStdString();
}

TEST_F(AboutDialogTest, ShowsTheLoadedEngineVersionAndHash) {
  QTemporaryDir applicationFolder;
  // On failure the test ends here. After this point only EXPECT is used, so the release at the end
  // is reached even when a check fails.
  ASSERT_TRUE(Settings::instance().initialize(ModulePlugins, applicationFolder.path().toStdString()));
  {
    // The inner scope destroys the dialog before the engine is released.
    AboutDialog dialog(nullptr);
    const QString text = child<QLabel>(dialog, "engineVersion")->text();
    const QRegularExpression expected("^Engine Version [0-9]+\\.[0-9]+\\.[0-9]+ - 0x[0-9A-F]+$");
    EXPECT_TRUE(expected.match(text).hasMatch()) << text.toStdString();
  }
  // Saves while the temporary folder still exists, and unloads the engine for the tests that
  // expect an empty version text.
  Settings::instance().saveAndRelease();
}

TEST_F(AboutDialogTest, MissingIconAndCreditsLeaveThemEmpty) {
  QTemporaryDir empty;
  // The folder itself is not created, so both the icon and the credits are looked up where nothing
  // exists; construction must still succeed.
  Settings::instance().mPluginPath = (empty.path() + "/plug-ins").toStdString();
  AboutDialog dialog(nullptr);
  EXPECT_TRUE(labelPixmap(child<QLabel>(dialog, "appIcon")).isNull());
  EXPECT_TRUE(child<QTextBrowser>(dialog, "credits")->toPlainText().isEmpty());
}

}  // namespace

#include "about_dialog_test.moc"
