// The settings commands: each reads or writes one field of the global settings record. Setters keep the
// value before and after so that Maya's undo and redo can restore either; numeric arguments pass through
// a fixed clamp or transform first. Nothing else happens: nodes are not told, the engine is not reloaded
// and the configuration file is written only when the plug-in unloads or Maya quits.
#pragma once

#include "core/settings.h"

#include <maya/MArgDatabase.h>
#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

// The argument converted to Compare and limited to Low..High. A 64-bit unsigned Compare sign-extends a
// negative argument, which therefore lands above High.
template <typename Result, typename Compare, Compare Low, Compare High> Result clampInteger(int argument) {
  const Compare value = static_cast<Compare>(argument);
  if (value < Low) return static_cast<Result>(Low);
  if (value > High) return static_cast<Result>(High);
  return static_cast<Result>(value);
}

// Argument 0 of a plain setter, read as Maya reads that type; false when it is missing or does not convert.
bool readSettingArgument(const MArgDatabase& arguments, bool& value);
bool readSettingArgument(const MArgDatabase& arguments, MString& value);

// Getter: the field handed to Maya as a Result.
template <typename Result, typename Field, Field Core::Settings::*Member>
class CmdAcquireSetting : public MPxCommand {
public:
  static void* creator() { return new CmdAcquireSetting; }
  ~CmdAcquireSetting() override = default;

  MStatus doIt(const MArgList&) override {
    setResult(static_cast<Result>(Core::Settings::instance().*Member));
    return MStatus::kSuccess;
  }
  bool isUndoable() const override { return true; }
};

// Setter storing its argument unchanged.
template <typename Field, Field Core::Settings::*Member> class CmdSetSetting : public MPxCommand {
public:
  static void* creator() { return new CmdSetSetting; }
  ~CmdSetSetting() override = default;

  MStatus doIt(const MArgList& argumentList) override {
    const MArgDatabase arguments(syntax(), argumentList);
    Field value{};
    if (!readSettingArgument(arguments, value)) return MStatus::kFailure;
    Field& field = Core::Settings::instance().*Member;
    mBefore = field;
    mAfter = value;
    field = mAfter;
    return MStatus::kSuccess;
  }
  MStatus undoIt() override {
    Core::Settings::instance().*Member = mBefore;
    return MStatus::kSuccess;
  }
  MStatus redoIt() override {
    Core::Settings::instance().*Member = mAfter;
    return MStatus::kSuccess;
  }
  bool isUndoable() const override { return true; }

private:
  Field mBefore{};
  Field mAfter{};
};

// Setter storing its integer argument passed through Transform.
template <typename Field, Field Core::Settings::*Member, Field (*Transform)(int)>
class CmdSetTransformedSetting : public MPxCommand {
public:
  static void* creator() { return new CmdSetTransformedSetting; }
  ~CmdSetTransformedSetting() override = default;

  MStatus doIt(const MArgList& argumentList) override {
    const MArgDatabase arguments(syntax(), argumentList);
    MStatus status;
    const int argument = arguments.commandArgumentInt(0, &status);
    if (status != MStatus::kSuccess) return MStatus::kFailure;
    Field& field = Core::Settings::instance().*Member;
    mBefore = field;
    mAfter = Transform(argument);
    field = mAfter;
    return MStatus::kSuccess;
  }
  MStatus undoIt() override {
    Core::Settings::instance().*Member = mBefore;
    return MStatus::kSuccess;
  }
  MStatus redoIt() override {
    Core::Settings::instance().*Member = mAfter;
    return MStatus::kSuccess;
  }
  bool isUndoable() const override { return true; }

private:
  Field mBefore{};
  Field mAfter{};
};

// morvaneGetEngineType: "CPU" or "GPU" for the engine the next load uses.
class CmdGetEngineType : public MPxCommand {
public:
  static void* creator();
  ~CmdGetEngineType() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
};

// morvaneGetLoadedEngine: "CPU" or "GPU" for the engine chosen at load.
class CmdGetLoadedEngine : public MPxCommand {
public:
  static void* creator();
  ~CmdGetLoadedEngine() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
};

// morvaneGetLoadedBlockingRendering: the blocking-render switch in effect since load.
class CmdGetLoadedBlockingRendering : public MPxCommand {
public:
  static void* creator();
  ~CmdGetLoadedBlockingRendering() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
};

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
