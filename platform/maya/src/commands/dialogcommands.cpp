// Dialogs that wait for the user: confirmDialog, promptDialog and fileDialog2. Nobody sits at this
// host, so each takes the next answer that a script queued with hostDialogAnswer, and is dismissed
// when there is none (batch mode included): confirmDialog and promptDialog give their dismiss string,
// fileDialog2 an empty list. Every dialog is reported as an info line.
//   hostDialogAnswer [-text TEXT] BUTTON-OR-FILES (files separated by ";") | -clear | -query
#include "commands/builtins.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <sstream>

namespace mimpl {

namespace {

// The next scripted answer, if any.
bool takeAnswer(UiModel::Answer& answer) {
  // The queue belongs to the session, so all dialog commands draw from the same list, oldest
  // first, and each answer serves once: with "Yes" and then "No" queued, the first dialog gets
  // "Yes" and the second "No". On an empty queue the argument is left as it was, so a caller must
  // test the return value before reading it.
  auto& answers = Session::get().ui.answers;
  if (answers.empty()) return false;
  answer = answers.front();
  answers.erase(answers.begin());
  return true;
}

void report(const std::string& dialog, const std::string& title, const std::string& answer) {
  Session::get().log.info("mayahost: " + dialog + " \"" + title + "\" answered \"" + answer + "\"");
}

// Shared by confirmDialog and promptDialog. Of these flags the commands read only -title and
// -dismissString; the others are declared so that a script passing them still parses.
void addButtonFlags(MSyntax& s) {
  s.addFlag("-t", "-title", MSyntax::kString);
  s.addFlag("-m", "-message", MSyntax::kString);
  s.addFlag("-b", "-button", MSyntax::kString);
  // A dialog with several buttons repeats -button once for each, which needs the flag to be
  // multi-use.
  s.makeFlagMultiUse("-b");
  s.addFlag("-db", "-defaultButton", MSyntax::kString);
  s.addFlag("-cb", "-cancelButton", MSyntax::kString);
  s.addFlag("-ds", "-dismissString", MSyntax::kString);
  s.addFlag("-icn", "-icon", MSyntax::kString);
  s.addFlag("-p", "-parent", MSyntax::kString);
  s.addFlag("-ma", "-messageAlign", MSyntax::kString);
  s.addFlag("-bgc", "-backgroundColor", MSyntax::kString);
}

// The fallback applies only when the flag is absent. An empty string given explicitly counts as
// given, so -dismissString "" makes a dismissed dialog return "" and not "dismiss".
std::string flagText(const MArgDatabase& db, const char* flag, const std::string& fallback) {
  MString value;
  return db.getFlagArgument(flag, 0, value) ? std::string(value.asChar()) : fallback;
}

class ConfirmDialogCommand : public MPxCommand {
 public:
  static void* creator() { return new ConfirmDialogCommand; }
  static MSyntax syntax() {
    MSyntax s;
    addButtonFlags(s);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    // Parsing comes before takeAnswer, so a call with bad flags fails without using up the answer
    // meant for the next dialog.
    if (!status) return status;
    UiModel::Answer answer;
    // The answer is returned as queued, without comparing it to the -button labels, so the script
    // must queue the exact label that the caller tests for.
    std::string result = takeAnswer(answer) ? answer.button : flagText(db, "-ds", "dismiss");
    report("confirmDialog", flagText(db, "-t", "Confirm"), result);
    setResult(MString(result.c_str()));
    return MStatus::kSuccess;
  }
};

class PromptDialogCommand : public MPxCommand {
 public:
  static void* creator() { return new PromptDialogCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    addButtonFlags(s);
    s.addFlag("-tx", "-text", MSyntax::kString);
    s.addFlag("-st", "-style", MSyntax::kString);
    s.addFlag("-sf", "-scrollableField", MSyntax::kBoolean);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    Session& session = Session::get();
    // The query is found in the raw arguments and returns before an answer is taken, so reading
    // the text back after a dialog leaves the queue as it was.
    for (unsigned int i = 0; i < args.length(); ++i) {
      if (args.isFlag(i) && (args.itemText(i) == "-q" || args.itemText(i) == "-query")) {
        setResult(MString(session.ui.promptText.c_str()));
        return MStatus::kSuccess;
      }
    }
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    UiModel::Answer answer;
    bool answered = takeAnswer(answer);
    // Kept in the session until the next promptDialog, because the button and the text are fetched
    // by two separate calls. When dismissed, the text is the initial one: with -text "node1" and
    // nothing queued, the dialog returns "dismiss" and a later query gives "node1".
    session.ui.promptText = answered ? answer.text : flagText(db, "-tx", "");
    std::string result = answered ? answer.button : flagText(db, "-ds", "dismiss");
    report("promptDialog", flagText(db, "-t", "Prompt"), result);
    setResult(MString(result.c_str()));
    return MStatus::kSuccess;
  }
};

class FileDialog2Command : public MPxCommand {
 public:
  static void* creator() { return new FileDialog2Command; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-fm", "-fileMode", MSyntax::kLong);
    s.addFlag("-cap", "-caption", MSyntax::kString);
    s.addFlag("-ff", "-fileFilter", MSyntax::kString);
    s.addFlag("-sff", "-selectFileFilter", MSyntax::kString);
    s.addFlag("-dir", "-startingDirectory", MSyntax::kString);
    s.addFlag("-okc", "-okCaption", MSyntax::kString);
    s.addFlag("-cc", "-cancelCaption", MSyntax::kString);
    // Here -ds is the numeric dialog style, while in addButtonFlags it is the dismiss string, so
    // the two flag sets cannot be merged.
    s.addFlag("-ds", "-dialogStyle", MSyntax::kLong);
    s.addFlag("-rf", "-returnFilter", MSyntax::kBoolean);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    UiModel::Answer answer;
    MStringArray files;
    if (takeAnswer(answer)) {
      // Empty pieces are dropped: "a.ma;;b.ma" gives two files, and a queued "" gives an empty
      // list, the same result as a dismissed dialog.
      std::stringstream parts(answer.button);
      for (std::string file; std::getline(parts, file, ';');)
        if (!file.empty()) files.append(MString(file.c_str()));
    }
    report("fileDialog2", flagText(db, "-cap", "Open"), files.length() ? answer.button : "");
    setResult(files);
    return MStatus::kSuccess;
  }
};

class HostDialogAnswerCommand : public MPxCommand {
 public:
  static void* creator() { return new HostDialogAnswerCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-tx", "-text", MSyntax::kString);
    s.addFlag("-cl", "-clear");
    // No object at all is allowed so that -clear and -query parse; doIt insists on exactly one
    // when an answer is being queued.
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    auto& answers = Session::get().ui.answers;
    if (db.isQuery()) {
      // The number of answers still waiting, with which a script can check that its dialogs used
      // up what it queued.
      setResult(static_cast<int>(answers.size()));
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-cl")) {
      answers.clear();
      return MStatus::kSuccess;
    }
    MStringArray objects;
    db.getObjects(objects);
    if (objects.length() != 1) {
      Session::get().log.error("hostDialogAnswer: give the button (or the files) to answer with.");
      return MStatus::kFailure;
    }
    // Added at the back, while takeAnswer removes from the front. Only promptDialog looks at the
    // text part.
    answers.push_back({objects[0].asChar(), flagText(db, "-tx", "")});
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerDialogCommands(CommandRegistry& registry) {
  registry.add({"confirmDialog", ConfirmDialogCommand::creator, ConfirmDialogCommand::syntax, ""});
  registry.add({"promptDialog", PromptDialogCommand::creator, PromptDialogCommand::syntax, ""});
  registry.add({"fileDialog2", FileDialog2Command::creator, FileDialog2Command::syntax, ""});
  registry.add({"hostDialogAnswer", HostDialogAnswerCommand::creator, HostDialogAnswerCommand::syntax, ""});
}

}  // namespace mimpl
