// simulateControlChange NAME VALUE...: what a user does who enters VALUE in the control NAME. A control
// bound to a plug sets the plug (undoably, with setAttr); a field, slider or check box takes the value.
// Then the control's -changeCommand runs, as after a user's change. A disabled control takes nothing.
#include "commands/boundcontrols.h"
#include "commands/builtins.h"
#include "system/session.h"

#include <maya/MPxCommand.h>

#include <algorithm>

namespace mimpl {

namespace {

const char* const kValueControls[] = {"checkBox",     "intField",       "floatField",    "textField",
                                      "textFieldGrp", "intSliderGrp",   "floatSliderGrp"};

bool takesValue(const UiElement& control) {
  return std::any_of(std::begin(kValueControls), std::end(kValueControls),
                     [&](const char* kind) { return control.kind == kind; });
}

bool isOn(const std::string& text) {
  return text == "1" || text == "true" || text == "on" || text == "yes";
}

class SimulateControlChangeCommand : public MPxCommand {
 public:
  static void* creator() { return new SimulateControlChangeCommand; }
  MStatus doIt(const MArgList& args) override {
    Session& session = Session::get();
    if (session.state == MGlobal::kBatch) {
      session.log.error("simulateControlChange: there is no interface in batch mode.");
      return MStatus::kFailure;
    }
    if (args.length() < 2) {
      session.log.error("simulateControlChange: give a control and the value entered in it.");
      return MStatus::kFailure;
    }
    std::string name = args.asString(0).asChar();
    std::vector<std::string> values;
    for (unsigned int i = 1; i < args.length(); ++i) values.push_back(args.asString(i).asChar());
    UiElement* control = session.ui.find(name);
    if (!control) {
      session.log.error("simulateControlChange: Object '" + name + "' not found.");
      return MStatus::kFailure;
    }
    auto enabled = control->values.find("enable");
    if (enabled != control->values.end() && !enabled->second.truth()) {
      session.log.error("simulateControlChange: '" + name + "' is disabled.");
      return MStatus::kFailure;
    }
    // The control may be gone once the plug's jobs ran, so its command is read first.
    auto command = control->values.find("changeCommand");
    std::string changeCommand = command == control->values.end() ? "" : command->second.asString();
    if (!boundPlug(*control).empty()) {
      if (!enterValue(*control, values)) return MStatus::kFailure;
    } else if (control->kind == "checkBoxGrp") {
      for (size_t k = 0; k < values.size() && k < 4; ++k)
        control->values["value" + std::to_string(k + 1)] = mel::Value::ofInt(isOn(values[k]));
    } else if (takesValue(*control) && values.size() == 1) {
      control->values["value"] = mel::Value::ofString(values[0]);
    } else {
      session.log.error("simulateControlChange: '" + name + "' takes no such value.");
      return MStatus::kFailure;
    }
    if (changeCommand.empty()) return MStatus::kSuccess;
    return session.execute(changeCommand) ? MStatus::kSuccess : MStatus::kFailure;
  }
};

}  // namespace

void registerControlChangeCommand(CommandRegistry& registry) {
  registry.add({"simulateControlChange", SimulateControlChangeCommand::creator, nullptr, ""});
}

}  // namespace mimpl
