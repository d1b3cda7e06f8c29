/*
 * Ends modal dialogs that nobody will answer. The event filter notices a modal window being shown
 * and starts a timer, and the timer hands the dialog to closeDialog if it is still open.
 */
#include "qt/modaldialogcloser.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace mimpl {
namespace qt {

int ModalDialogCloser::delayMs() {
  const char* delay = std::getenv("MAYAHOST_DIALOG_TIMEOUT");
  // A negative number turns closing off; text without a number counts as 0, which closes the
  // dialog as soon as events are processed.
  if (delay && *delay) return std::atoi(delay);
  QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal" ? 200 : -1;
}

bool ModalDialogCloser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    int delay = delayMs();
    if (delay >= 0 && widget->isWindow() && widget->isModal()) {
      // Turns null if the dialog is destroyed before the timer fires.
      QPointer<QWidget> dialog(widget);
      QTimer::singleShot(delay, this, [dialog] {
        if (dialog && dialog->isVisible()) closeDialog(dialog);
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

void ModalDialogCloser::closeDialog(QWidget* dialog) {
  const char* folderVariable = std::getenv("MAYAHOST_SCREENSHOT_DIR");
  QString folder = QString::fromLocal8Bit(folderVariable ? folderVariable : "");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    QString name = dialog->objectName().isEmpty() ? QString(dialog->metaObject()->className()) : dialog->objectName();
    QString path = QDir(folder).filePath(name + ".png");
    // Earlier pictures are kept: name.png is followed by name_2.png, then name_3.png.
    for (int n = 2; QFileInfo::exists(path); ++n) path = QDir(folder).filePath(name + "_" + QString::number(n) + ".png");
    dialog->grab().save(path, "PNG");
  }
  // reject() makes exec() return as if the user had cancelled.
  if (auto* box = qobject_cast<QDialog*>(dialog)) box->reject();
  else dialog->close();
}

}  // namespace qt
}  // namespace mimpl
