// Commands of the plug-in's menu: the About dialog and the web pages.
#pragma once

#include "ui/urlstrings.h"

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

// The one set of addresses the hyperlink commands open.
extern const UI::UrlStrings urlStrings;

// morvaneUiOpenAboutWindow: the About dialog, modal over Maya's main window.
class CmdOpenAboutWindow : public MPxCommand {
public:
  static void* creator();
  ~CmdOpenAboutWindow() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
};

// Opens the address that Getter returns with the desktop's handler; succeeds even when nothing opens it.
template <typename Text, Text (UI::UrlStrings::*Getter)() const> class CmdOpenHyperlink : public MPxCommand {
public:
  static void* creator() { return new CmdOpenHyperlink; }
  ~CmdOpenHyperlink() override = default;
  MStatus doIt(const MArgList&) override {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1((urlStrings.*Getter)()), QUrl::TolerantMode));
    return MStatus::kSuccess;
  }
  bool isUndoable() const override { return true; }
};

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
