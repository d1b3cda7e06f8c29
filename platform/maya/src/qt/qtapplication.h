#pragma once
// The host's Qt application: created when a plug-in needs Qt (with the offscreen platform unless a
// display is set), its events processed between commands, destroyed at shutdown. Modal dialogs
// are closed after a delay (see ModalDialogCloser).
class QWidget;

namespace mimpl {
namespace qt {

// Creates the application when there is none; true when one exists afterwards.
bool ensureApplication();
void processEvents();
// The hidden main window (null in batch mode).
QWidget* mainWindow();
void shutdownApplication();

}  // namespace qt
}  // namespace mimpl
