// timerX [-startTime T]: seconds on a steady clock, or the seconds elapsed since T, for timing scripts.
#include "commands/builtins.h"

#include <maya/MArgDatabase.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

#include <chrono>

namespace mimpl {

namespace {

class TimerXCommand : public MPxCommand {
 public:
  static void* creator() { return new TimerXCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-st", "-startTime", MSyntax::kDouble);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    double start = 0;
    if (db.getFlagArgument("-st", 0, start)) now -= start;
    setResult(now);
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerTimerCommand(CommandRegistry& registry) {
  registry.add({"timerX", TimerXCommand::creator, TimerXCommand::syntax, ""});
}

}  // namespace mimpl
