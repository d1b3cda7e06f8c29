/*
 * Shows the About dialog, opens the plug-in's web pages and registers the commands that do so. One
 * table drives registration and deregistration, both in table order. The page commands share one
 * address object defined here and differ only in the getter they call on it; the About command
 * blocks until its dialog is closed.
 */
#include "commands/uicommands.h"

#include "commands/commandgroups.h"
#include "commands/commandsyntaxes.h"
#include "commands/commandtable.h"
#include "ui/aboutdialog.h"

#include <maya/MGlobal.h>
#include <maya/MQtUtil.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

// A const object at namespace scope is local to its file unless declared extern first. The
// header's declaration makes this one visible to every file that uses CmdOpenHyperlink.
const UI::UrlStrings urlStrings;

void* CmdOpenAboutWindow::creator() { return new CmdOpenAboutWindow; }
CmdOpenAboutWindow::~CmdOpenAboutWindow() = default;
bool CmdOpenAboutWindow::isUndoable() const { return true; }

MStatus CmdOpenAboutWindow::doIt(const MArgList&) {
  // Batch mode has no widgets to show a dialog with.
  if (MGlobal::mayaState() == MGlobal::kBatch) {
    // A warning and success, so that a batch script calling the command carries on.
    MGlobal::displayWarning("Morvane - The About window needs Maya's interface; not shown in batch mode.");
    return MStatus::kSuccess;
  }
  UI::Qt::AboutDialog dialog(MQtUtil::mainWindow());
  // Returns only once the dialog is closed, so a local object lives long enough.
  dialog.exec();
  return MStatus::kSuccess;
}

namespace {

const CommandEntry UiCommands[] = {
    {"morvaneUiOpenAboutWindow", CmdOpenAboutWindow::creator, noArgumentSyntax},
    {"morvaneUiOpenDocumentation",
     CmdOpenHyperlink<const char*, &UI::UrlStrings::getDocumentationUrl>::creator, noArgumentSyntax},
    {"morvaneUiOpenSourceWebsite", CmdOpenHyperlink<const char*, &UI::UrlStrings::getSourceUrl>::creator,
     noArgumentSyntax},
    {"morvaneUiOpenShareWebsite", CmdOpenHyperlink<const char*, &UI::UrlStrings::getShareUrl>::creator,
     noArgumentSyntax},
};

}  // namespace

}  // namespace Details

// Unlike the other groups, these stop at the first command that does not register (or deregister).
MStatus registerUiCommands(MFnPlugin& plugin) {
  // If the third command fails, the first two stay registered and the fourth is not tried; the
  // caller gets Maya's own status.
  for (const Details::CommandEntry& entry : Details::UiCommands) {
    const MStatus status = plugin.registerCommand(entry.name, entry.creator, entry.syntax);
    if (status != MStatus::kSuccess) return status;
  }
  return MStatus::kSuccess;
}

MStatus deregisterUiCommands(MFnPlugin& plugin) {
  // Deregistration needs the name alone.
  for (const Details::CommandEntry& entry : Details::UiCommands) {
    const MStatus status = plugin.deregisterCommand(entry.name);
    if (status != MStatus::kSuccess) return status;
  }
  return MStatus::kSuccess;
}

}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
