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

// The largest output width or height: the renderer computes no node beyond 2^15 pixels a side.
constexpr unsigned int MaxGlobalResolution = 1u << 15;
// A default output width or height: the argument as unsigned, rounded down to a power of two, at least
// 256 and at most MaxGlobalResolution. Without the upper limit a negative argument would store 2^31, a
// size nothing renders and that MEL reads back as a negative number.
unsigned int globalResolution(int argument);

// "CPU" or "GPU"; null for a value that names no engine.
const char* engineTypeName(int type);

// Argument 0 of a plain setter, read as Maya reads that type; false when it is missing or does not convert,
// and for a text holding a line break, which the configuration file could not keep.
bool readSettingArgument(const MArgDatabase& arguments, bool& value);
bool readSettingArgument(const MArgDatabase& arguments, MString& value);

// Whether a plain setter stores the value it read; every value but an empty cache folder, under which
// the cache files would land at the file system's root.
template <typename Field, Field Core::Settings::*Member> bool acceptsSetting(const Field&) { return true; }
template <> inline bool acceptsSetting<MString, &Core::Settings::mCacheFolder>(const MString& folder) {
  return folder.length() > 0;
}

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

// What both kinds of setter share: the value before and after the last doIt, written back by undo and redo.
template <typename Field, Field Core::Settings::*Member> class SettingChange : public MPxCommand {
public:
  MStatus undoIt() override { return write(mBefore); }
  MStatus redoIt() override { return write(mAfter); }
  bool isUndoable() const override { return true; }

protected:
  // Stores the value, keeping the one it replaces.
  MStatus change(const Field& value) {
    mBefore = Core::Settings::instance().*Member;
    mAfter = value;
    return write(mAfter);
  }

private:
  static MStatus write(const Field& value) {
    Core::Settings::instance().*Member = value;
    return MStatus::kSuccess;
  }

  Field mBefore{};
  Field mAfter{};
};

// Setter storing its argument unchanged (when acceptsSetting takes it).
template <typename Field, Field Core::Settings::*Member> class CmdSetSetting : public SettingChange<Field, Member> {
public:
  static void* creator() { return new CmdSetSetting; }

  MStatus doIt(const MArgList& argumentList) override {
    const MArgDatabase arguments(this->syntax(), argumentList);
    Field value{};
    if (!readSettingArgument(arguments, value) || !acceptsSetting<Field, Member>(value))
      return MStatus::kFailure;
    return this->change(value);
  }
};

// Setter storing its integer argument passed through Transform.
template <typename Field, Field Core::Settings::*Member, Field (*Transform)(int)>
class CmdSetTransformedSetting : public SettingChange<Field, Member> {
public:
  static void* creator() { return new CmdSetTransformedSetting; }

  MStatus doIt(const MArgList& argumentList) override {
    const MArgDatabase arguments(this->syntax(), argumentList);
    MStatus status;
    const int argument = arguments.commandArgumentInt(0, &status);
    if (status != MStatus::kSuccess) return MStatus::kFailure;
    return this->change(Transform(argument));
  }
};

// The engine type's name as the settings interface shows it: "CPU" or "GPU", no result for another value.
template <typename Field, Field Core::Settings::*Member> class CmdAcquireEngineName : public MPxCommand {
public:
  static void* creator() { return new CmdAcquireEngineName; }

  MStatus doIt(const MArgList&) override {
    const char* name = engineTypeName(Core::Settings::instance().*Member);
    if (name != nullptr) setResult(name);
    return MStatus::kSuccess;
  }
  bool isUndoable() const override { return true; }
};

// morvaneGetEngineType: the engine the next load uses.
using CmdGetEngineType = CmdAcquireEngineName<Core::EngineType, &Core::Settings::mEngineType>;
// morvaneGetLoadedEngine: the engine chosen at load.
using CmdGetLoadedEngine = CmdAcquireEngineName<int, &Core::Settings::mLoadedEngineType>;
// morvaneGetLoadedBlockingRendering: the blocking-render switch in effect since load.
using CmdGetLoadedBlockingRendering = CmdAcquireSetting<bool, bool, &Core::Settings::mLoadedBlockingRenders>;

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
