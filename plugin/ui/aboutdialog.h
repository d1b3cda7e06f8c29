// The About dialog: product, plug-in, build and engine versions, links and the credits of the libraries used.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDialog;
}

namespace Qor {
namespace Maya {
namespace UI {
namespace Qt {

class AboutDialog : public QDialog {
  Q_OBJECT

public:
  explicit AboutDialog(QWidget* parent);
  ~AboutDialog() override;

private slots:
  // Puts the product, host and plug-in versions and the build on the clipboard, as two lines.
  void on_copyVersionButton_pressed();
  // Shows or hides the credits, growing or shrinking the dialog by their height.
  void on_creditsButton_pressed();

private:
  void showCredits(const QString& licensesFolder);

  std::unique_ptr<::Ui::AboutDialog> mForm;
};

}  // namespace Qt
}  // namespace UI
}  // namespace Maya
}  // namespace Qor
