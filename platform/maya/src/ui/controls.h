#pragma once
// The controls of the host's (hidden) user interface that drops can land on, by full path name.
#include <string>
#include <vector>

namespace mimpl {
namespace ui {

// The main window, its panes and the standard panels.
const std::vector<std::string>& standardControls();
// A standard control, or a widget of the Qt application with that object name.
bool isKnownControl(const std::string& name);

}  // namespace ui
}  // namespace mimpl
