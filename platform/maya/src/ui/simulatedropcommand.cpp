/*
 * Implements a command that builds a drop from its flags and delivers it to the registered
 * callbacks. The control and every URL are checked before delivery, so a bad argument means that
 * no callback is called. Errors go to the session log and the command fails; a drop that was
 * refused is still a success, with the outcome as the command's result.
 */
#include "ui/simulatedropcommand.h"

#include "system/session.h"
#include "ui/controls.h"
#include "ui/dropcontent.h"

#include <maya/MArgDatabase.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

#include <QFileInfo>
#include <QUrl>

namespace mimpl {
namespace ui {

namespace {

class SimulateDropCommand : public MPxCommand {
 public:
  static void* creator() { return new SimulateDropCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-c", "-control", MSyntax::kString);
    s.addFlag("-u", "-url", MSyntax::kString);
    // Each use of the flag adds one URL, and the uses are read back by index in doIt.
    s.makeFlagMultiUse("-u");
    s.addFlag("-t", "-text", MSyntax::kString);
    s.addFlag("-h", "-html", MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MString control;
    // The status is not needed: a missing flag leaves the string empty, which the next test
    // reports together with an empty name.
    db.getFlagArgument("-c", 0, control);
    if (control.length() == 0) {
      session.log.error("simulateDrop: -control is required.");
      return MStatus::kFailure;
    }
    if (!isKnownControl(control.asChar())) {
      session.log.error(std::string("simulateDrop: there is no control \"") + control.asChar() + "\".");
      return MStatus::kFailure;
    }
    DropContent content;
    for (unsigned int i = 0; i < db.numberOfFlagUses("-u"); ++i) {
      MArgList use;
      db.getFlagArgumentList("-u", i, use);
      std::string text = use.asString(0).asChar();
      if (!checkUrl(text)) return MStatus::kFailure;
      // The text is passed on as it was typed, not in the form QUrl parsed it to.
      content.urls.push_back(text);
    }
    MString text, html;
    // The status tells whether the flag was given, so -text "" is a drop with an empty text and
    // not a drop without text.
    content.hasText = db.getFlagArgument("-t", 0, text) == MStatus::kSuccess;
    content.hasHtml = db.getFlagArgument("-h", 0, html) == MStatus::kSuccess;
    content.text = text.asChar();
    content.html = html.asChar();
    if (content.urls.empty() && !content.hasText && !content.hasHtml) {
      session.log.error("simulateDrop: nothing to drop; give -url, -text or -html.");
      return MStatus::kFailure;
    }
    // Indexed by DropOutcome, so the order must follow Accepted, Refused, Default in that enum.
    const char* outcomes[] = {"accepted", "refused", "default"};
    setResult(MString(outcomes[static_cast<int>(deliverDrop(control.asChar(), content))]));
    return MStatus::kSuccess;
  }

 private:
  // A URL with a scheme; a file URL must name an existing file, as a drop from the desktop does.
  // Parsing is tolerant: file managers hand over paths with spaces and quotes as they are.
  static bool checkUrl(const std::string& text) {
    Session& session = Session::get();
    QUrl url(QString::fromStdString(text), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
      session.log.error("simulateDrop: \"" + text + "\" is not a URL.");
      return false;
    }
    // Only file URLs are looked up; an http URL passes without any access to the network.
    // QFileInfo::exists also accepts a directory.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
      session.log.error("simulateDrop: no file at \"" + url.toLocalFile().toStdString() + "\".");
      return false;
    }
    return true;
  }
};

}  // namespace

// The syntax is given to the registry here and used again by doIt to parse, so both see the same
// flags.
void registerSimulateDropCommand(CommandRegistry& registry) {
  registry.add({"simulateDrop", SimulateDropCommand::creator, SimulateDropCommand::syntax, ""});
}

}  // namespace ui
}  // namespace mimpl
