#pragma once
// Closes modal dialogs a while after they open, so that a command that runs one (QDialog::exec)
// returns in a host nobody watches, and saves a screenshot of each first.
#include <QObject>
#include <QString>

namespace mimpl {
namespace qt {

// The delay is MAYAHOST_DIALOG_TIMEOUT milliseconds (200 on the offscreen platform when unset,
// never on a display); screenshots go to MAYAHOST_SCREENSHOT_DIR when it is set. Both are read
// when a dialog opens.
class ModalDialogCloser : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static int delayMs();
  static void closeDialog(QWidget* dialog);
};

}  // namespace qt
}  // namespace mimpl
