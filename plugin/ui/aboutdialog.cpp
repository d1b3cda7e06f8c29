/*
 * Fills the About dialog's form with version texts, links and credits, and serves its two buttons.
 * The constructor sets every label, loads the credits from the licences folder and then hides
 * them, so the first press of the credits button opens them. The version texts come from constants
 * here, the settings and the engine; the copy button builds its text from the same constants and
 * plug-in version as the labels.
 */
#include "ui/aboutdialog.h"

#include "core/settings.h"
#include "core/versions.h"

#include "ui_aboutdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPixmap>
#include <QUrl>

namespace Qor {
namespace Maya {
namespace UI {
namespace Qt {

namespace {

const char* const ProductName = "Morvane in Maya";
const char* const HostVersion = "2018";
const char* const BuildNumber = "23";
const char* const BuildHash = MORVANE_BUILD_HASH;
const char* const ReleaseNotesAddress = "morvane.example.com/release-notes";
const char* const WebsiteAddress = "morvane.example.com";
const char* const IconFile = "/../icons/Morvane_Icon_White_128.png";
const char* const LicensesFolder = "/../licenses/";
const char* const CreditsFile = "credits.html";

// The address comes without a scheme, since the https prefix is added here.
QString link(const QString& address, const QString& text) {
  return QString("<a href=\"https://%1\" style=\"color : #1A8DFF\">%2</a>").arg(address, text);
}

// The widget's font is returned as a value, so the changed copy has to be set back; family and
// style stay as they were.
void setPointSize(QWidget* widget, int size) {
  QFont font = widget->font();
  font.setPointSize(size);
  widget->setFont(font);
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), mForm(new ::Ui::AboutDialog) {
  mForm->setupUi(this);
  const QString productName = QString::fromLatin1(ProductName);
  setWindowTitle(QString("About %1").arg(productName));

  const QString pluginFolder = QString::fromStdString(Core::Settings::instance().mPluginPath);
  mForm->appIcon->setPixmap(QPixmap(pluginFolder + IconFile));

  mForm->appName->setText(productName);
  setPointSize(mForm->appName, 16);
  mForm->appVersion->setText(QString("Version %1").arg(Core::Settings::pluginVersion));
  setPointSize(mForm->appVersion, 14);
  mForm->buildNumber->setText(QString("Build %1 - %2").arg(BuildNumber, BuildHash));
  mForm->engineVersion->setText(QString("Engine Version %1 - %2")
                                    .arg(QString::fromStdString(Core::getMorvaneEngineVersion()),
                                         QString::fromStdString(Core::getMorvaneEngineHash())));

  mForm->halvex->setText(QString("%1<br><br>%2<br><br><i>%3</i> - %4")
                             .arg(link(ReleaseNotesAddress, "Release Notes"),
                                  tr("Please report bugs or send ideas for improvements."), "Morvane by Kalvo",
                                  link(WebsiteAddress, WebsiteAddress)));

  showCredits(pluginFolder + LicensesFolder);
  // Clicked links, licence files included, are handed to the desktop to open.
  connect(mForm->credits, &QTextBrowser::anchorClicked, &QDesktopServices::openUrl);

  mForm->credits->hide();
  // Removes the title bar's question-mark button and keeps the other window flags.
  setWindowFlags(windowFlags() & ~::Qt::WindowContextHelpButtonHint);
  // The form's size fits the host's usual fonts; larger ones (and a long build hash) get the room they need.
  resize(size().expandedTo(sizeHint()));
}

// Defined here because the header only declares the form's class, and the unique_ptr needs the
// complete type to delete it.
AboutDialog::~AboutDialog() = default;

// The credits name each library with a link to its licence text; "%1" in them stands for the
// licences folder as a file URL.
void AboutDialog::showCredits(const QString& licensesFolder) {
  QFile file(licensesFolder + CreditsFile);
  // Without a readable credits file the text stays empty and the rest of the dialog works as
  // usual.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  const QByteArray content = file.readAll();
  QString text = QString::fromUtf8(content.constData());
  text.replace("%1", QUrl::fromLocalFile(QDir::cleanPath(licensesFolder) + "/").toString());
  mForm->credits->setText(text);
  file.close();
}

// Qt connects the slot by its name when setupUi runs, so the name must keep matching the button's
// object name in the form.
void AboutDialog::on_copyVersionButton_pressed() {
  QApplication::clipboard()->setText(tr("%1 %2, version %3\nBuild %4 - %5")
                                         .arg(ProductName, HostVersion, Core::Settings::pluginVersion,
                                              BuildNumber, BuildHash));
}

void AboutDialog::on_creditsButton_pressed() {
  const int creditsHeight = 200;
  // Both branches use the same height, so two presses cancel out: 400 grows to 600 and returns to
  // 400, as far as the layout's minimum height allows.
  if (mForm->credits->isVisible()) {
    mForm->credits->hide();
    resize(width(), height() - creditsHeight);
  } else {
    resize(width(), height() + creditsHeight);
    mForm->credits->show();
  }
}

}  // namespace Qt
}  // namespace UI
}  // namespace Maya
}  // namespace Qor
