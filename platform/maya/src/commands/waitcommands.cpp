// pause, and hostWait: a script waits while events and the idle queue are processed, so results that
// other threads deliver through the idle queue arrive during the script.
#include "commands/builtins.h"
#include "mel/value.h"
#include "system/eventloop.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <chrono>
#include <cmath>

namespace mimpl {

namespace {

std::chrono::steady_clock::duration seconds(double value) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(value));
}

// pause -seconds N: waits N seconds, processing events and idle commands meanwhile.
class PauseCommand : public MPxCommand {
 public:
  static void* creator() { return new PauseCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-sec", "-seconds", MSyntax::kDouble);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    double wait = 0;
    db.getFlagArgument("-sec", 0, wait);
    if (!std::isfinite(wait) || wait < 0 || wait > kMaxWaitSeconds) {
      Session::get().log.error("pause: -seconds must be between 0 and " + mel::formatFloat(kMaxWaitSeconds) + ".");
      return MStatus::kFailure;
    }
    processEventsUntil([] { return false; }, seconds(wait));
    return MStatus::kSuccess;
  }
  static constexpr double kMaxWaitSeconds = 86400;
};

// hostWait [-timeout S] [-condition MEL | -idleCount N]: processes events and idle passes until the
// MEL expression gives a true value, until N idle commands have run since the session started, or
// (with neither) until the idle queue is empty; fails when the timeout passes first.
// hostWait -q -idleCount gives the number of idle commands run so far.
class HostWaitCommand : public MPxCommand {
 public:
  static void* creator() { return new HostWaitCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-t", "-timeout", MSyntax::kDouble);
    s.addFlag("-c", "-condition", MSyntax::kString);
    s.addFlag("-ic", "-idleCount", MSyntax::kLong);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    if (db.isQuery()) {
      setResult(static_cast<int>(session.idle.completed()));
      return MStatus::kSuccess;
    }
    double timeout = kDefaultTimeout;
    db.getFlagArgument("-t", 0, timeout);
    if (!std::isfinite(timeout) || timeout < 0 || timeout > kMaxTimeout) {
      session.log.error("hostWait: -timeout must be between 0 and " + mel::formatFloat(kMaxTimeout) + " seconds.");
      return MStatus::kFailure;
    }
    MString condition;
    db.getFlagArgument("-c", 0, condition);
    int idleCount = -1;
    db.getFlagArgument("-ic", 0, idleCount);
    bool failed = false;
    std::string awaited;
    std::function<bool()> done;
    if (db.isFlagSet("-c")) {
      awaited = condition.asChar();
      done = [&] {
        mel::Value value;
        if (!session.execute(awaited, &value, false)) failed = true;
        return failed || value.truth();
      };
    } else if (db.isFlagSet("-ic")) {
      awaited = std::to_string(idleCount) + " idle commands";
      done = [&] { return session.idle.completed() >= static_cast<uint64_t>(std::max(idleCount, 0)); };
    } else {
      awaited = "an empty idle queue";
      done = [&] { return session.idle.empty(); };
    }
    bool met = processEventsUntil(done, seconds(timeout));
    if (failed) {
      session.log.error("hostWait: the condition failed: " + awaited);
      return MStatus::kFailure;
    }
    if (!met) {
      if (!session.quitRequested)
        session.log.error("hostWait: timed out after " + mel::formatFloat(timeout) + " seconds waiting for " + awaited);
      return MStatus::kFailure;
    }
    setResult(true);
    return MStatus::kSuccess;
  }
  static constexpr double kDefaultTimeout = 30;
  static constexpr double kMaxTimeout = 86400;
};

}  // namespace

void registerWaitCommands(CommandRegistry& registry) {
  registry.add({"pause", PauseCommand::creator, PauseCommand::syntax, ""});
  registry.add({"hostWait", HostWaitCommand::creator, HostWaitCommand::syntax, ""});
}

}  // namespace mimpl
