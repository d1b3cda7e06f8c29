/*
 * Decides whether a name is a place a drop can land on, first from a fixed list that works without
 * a Qt application, then from the widgets of the running one.
 */
#include "ui/controls.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace mimpl {
namespace ui {

const std::vector<std::string>& standardControls() {
  static const std::vector<std::string> controls = {
      "MayaWindow",
      "MayaWindow|MainPane",
      "MayaWindow|MainPane|viewPanes|modelPanel4",
      "outlinerPanel1",
      "scriptEditorPanel1",
      "nodeEditorPanel1NodeEditorEd",
      "hyperShadePanel1dockStation||nodeEditorForm|mainPane|hyperShadePrimaryNodeEditor||",
  };
  return controls;
}

bool isKnownControl(const std::string& name) {
  const auto& controls = standardControls();
  if (std::find(controls.begin(), controls.end(), name) != controls.end()) return true;
  // Without an application there are no widgets to search. An empty name is refused because it
  // would match any widget that has no object name.
  if (!qApp || name.empty()) return false;
  const QString objectName = QString::fromStdString(name);
  const QWidgetList widgets = QApplication::allWidgets();
  // Compares the bare object name, so a path joined with "|" is not split to walk down the widget
  // tree.
  return std::any_of(widgets.begin(), widgets.end(), [&](QWidget* w) { return w->objectName() == objectName; });
}

}  // namespace ui
}  // namespace mimpl
