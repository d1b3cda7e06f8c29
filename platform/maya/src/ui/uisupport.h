#pragma once
// What the host installs for its user interface: the simulateDrop command, a Qt application for
// plug-ins that need Qt, and the removal of drop callbacks that unloaded plug-ins leave behind.
namespace mimpl {
namespace ui {

void installUiSupport();
// Qt events and deferred work of the interface; the host calls it between commands.
void processUiEvents();
void shutdownUi();

}  // namespace ui
}  // namespace mimpl
