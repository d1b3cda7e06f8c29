#include "qt/qtapplication.h"

#include "qt/modaldialogcloser.h"
#include "system/session.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>
#include <memory>

namespace mimpl {
namespace qt {

namespace {
struct QtState {
  int argc = 1;
  char name[9] = "mayahost";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
  std::unique_ptr<ModalDialogCloser> closer;
  std::unique_ptr<QMainWindow> mainWindow;
};

// Never destroyed at exit, when Qt's own globals may be gone already; shutdownApplication ends Qt.
QtState& state() {
  static QtState* s = new QtState;
  return *s;
}

bool hasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// Qt's warnings reach the user as the application's warnings; notices about what the headless
// platform cannot do, or about the environment the host was started in (no runtime folder), are no
// fault of the code that triggers them.
void forwardQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (text == "This plugin does not support propagateSizeHints()") return;
  if (text.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) return;
  Session::get().log.warning("Qt: " + text.toStdString());
}
}  // namespace

bool ensureApplication() {
  QtState& s = state();
  if (QCoreApplication::instance()) return true;
  if (!std::getenv("QT_QPA_PLATFORM") && !hasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(forwardQtMessage);
  s.application = std::make_unique<QApplication>(s.argc, s.argv);
  s.closer = std::make_unique<ModalDialogCloser>();
  s.application->installEventFilter(s.closer.get());
  return true;
}

void processEvents() {
  if (!state().application) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

QWidget* mainWindow() {
  QtState& s = state();
  if (Session::get().state == MGlobal::kBatch || !ensureApplication()) return nullptr;
  if (!s.mainWindow) {
    s.mainWindow = std::make_unique<QMainWindow>();
    s.mainWindow->setObjectName("MayaWindow");
    s.mainWindow->setWindowTitle("Autodesk Maya 2018");
  }
  return s.mainWindow.get();
}

void shutdownApplication() {
  QtState& s = state();
  s.mainWindow.reset();
  if (s.application) {
    s.application->removeEventFilter(s.closer.get());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  s.closer.reset();
  s.application.reset();
  qInstallMessageHandler(nullptr);
}

}  // namespace qt
}  // namespace mimpl
