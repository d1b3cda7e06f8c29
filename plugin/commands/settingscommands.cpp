// The settings commands and their registration, in this order.
#include "commands/settingscommands.h"

#include "commands/commandarguments.h"
#include "commands/commandgroups.h"
#include "commands/commandsyntaxes.h"
#include "commands/commandtable.h"
#include "core/resolution.h"

#include <maya/MSyntax.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

// The bool setters are registered with an unsigned argument, so a script passes 0 or 1 and the
// bool overload of getCommandArgument converts it.
bool readSettingArgument(const MArgDatabase& arguments, bool& value) {
  return arguments.getCommandArgument(0, value) == MStatus::kSuccess;
}

// An empty text passes here. Whether a setting may be empty is decided afterwards by
// acceptsSetting, which refuses it for the cache folder only.
bool readSettingArgument(const MArgDatabase& arguments, MString& value) {
  if (!readString(arguments, 0, value)) return false;
  // The configuration file holds one setting per line: a line break would cut the text there and let
  // what follows it read as other settings.
  const std::string text = value.asChar();
  // npos means that neither character occurs. A text such as "a", line feed, "b" gives position 1
  // and is refused whole, not shortened.
  return text.find_first_of("\r\n") == std::string::npos;
}

// The limit is itself a power of two, so taking the minimum keeps the result one. 3000 becomes
// 2048, 100 is raised to 256, and 100000 is rounded down to 65536 and then cut to 32768.
unsigned int globalResolution(int argument) {
  return std::min(Core::qorMayaConvertPowerOfTwo(argument), MaxGlobalResolution);
}

// Takes an int so that it serves both the EngineType field and the plain int field of the loaded
// engine. The names are string literals, so the caller may keep the pointer and must not free it.
// On null, CmdAcquireEngineName sets no result but still succeeds.
const char* engineTypeName(int type) {
  switch (type) {
    case Core::EngineType_CPU: return "CPU";
    case Core::EngineType_GPU: return "GPU";
    default: return nullptr;
  }
}

}  // namespace Details

namespace {

using namespace Details;
using Core::EngineType;
using Core::Settings;

// One unsigned number, for the numeric and the on/off setters. The text setters in the table use
// nodeSyntax instead, since they too read a single string as argument 0.
MSyntax unsignedArgumentSyntax() {
  MSyntax syntax;
  syntax.addArg(MSyntax::kUnsigned);
  return syntax;
}

// Setter and getter of a setting must name the same Settings member. The second argument of
// clampInteger is the type the limits are compared in, and it decides where a negative number ends
// up: for the core count, -1 widens to the largest 64-bit value and becomes 32, while for the bake
// type it is compared as int and becomes 0. A core count of 0 becomes 1. Memory and cores are
// 64-bit fields returned as unsigned int, which the setters' upper limits of 65536 and 32 fit
// easily. The version is a constant pointer, so it has a getter only.
const CommandEntry SettingsCommands[] = {
    {"morvaneGetVersion", CmdAcquireSetting<const char*, const char* const, &Settings::mVersion>::creator,
     noArgumentSyntax},
    {"morvaneGetEngineType", CmdGetEngineType::creator, noArgumentSyntax},
    {"morvaneGetLoadedEngine", CmdGetLoadedEngine::creator, noArgumentSyntax},
    {"morvaneGetLoadedBlockingRendering", CmdGetLoadedBlockingRendering::creator, noArgumentSyntax},
    {"morvaneSetEngineType",
     CmdSetTransformedSetting<EngineType, &Settings::mEngineType, &clampInteger<EngineType, int, 0, 1>>::creator,
     unsignedArgumentSyntax},
    {"morvaneGetMemoryAmount", CmdAcquireSetting<unsigned int, std::uint64_t, &Settings::mMemoryAmount>::creator,
     noArgumentSyntax},
    {"morvaneSetMemoryAmount",
     CmdSetTransformedSetting<std::uint64_t, &Settings::mMemoryAmount,
                              &clampInteger<std::uint64_t, std::uint64_t, 512, 65536>>::creator,
     unsignedArgumentSyntax},
    {"morvaneGetCoreCount", CmdAcquireSetting<unsigned int, std::uint64_t, &Settings::mCoreCount>::creator,
     noArgumentSyntax},
    {"morvaneSetCoreCount",
     CmdSetTransformedSetting<std::uint64_t, &Settings::mCoreCount,
                              &clampInteger<std::uint64_t, std::uint64_t, 1, 32>>::creator,
     unsignedArgumentSyntax},
    {"morvaneGetGlobalWidth",
     CmdAcquireSetting<unsigned int, std::uint32_t, &Settings::mGlobalResolutionW>::creator, noArgumentSyntax},
    {"morvaneSetGlobalWidth",
     CmdSetTransformedSetting<std::uint32_t, &Settings::mGlobalResolutionW, &globalResolution>::creator,
     unsignedArgumentSyntax},
    {"morvaneGetGlobalHeight",
     CmdAcquireSetting<unsigned int, std::uint32_t, &Settings::mGlobalResolutionH>::creator, noArgumentSyntax},
    {"morvaneSetGlobalHeight",
     CmdSetTransformedSetting<std::uint32_t, &Settings::mGlobalResolutionH, &globalResolution>::creator,
     unsignedArgumentSyntax},
    {"morvaneGetLockResolution", CmdAcquireSetting<bool, bool, &Settings::mLockResolution>::creator,
     noArgumentSyntax},
    {"morvaneSetLockResolution", CmdSetSetting<bool, &Settings::mLockResolution>::creator, unsignedArgumentSyntax},
    {"morvaneGetAutoBakeDefault", CmdAcquireSetting<bool, bool, &Settings::mAutoBake>::creator, noArgumentSyntax},
    {"morvaneSetAutoBakeDefault", CmdSetSetting<bool, &Settings::mAutoBake>::creator, unsignedArgumentSyntax},
    {"morvaneGetWorkflow", CmdAcquireSetting<MString, MString, &Settings::mWorkflow>::creator, noArgumentSyntax},
    {"morvaneSetWorkflow", CmdSetSetting<MString, &Settings::mWorkflow>::creator, nodeSyntax},
    {"morvaneGetBakeType", CmdAcquireSetting<unsigned int, std::uint32_t, &Settings::mFiletype>::creator,
     noArgumentSyntax},
    {"morvaneSetBakeType",
     CmdSetTransformedSetting<std::uint32_t, &Settings::mFiletype, &clampInteger<std::uint32_t, int, 0, 2>>::creator,
     unsignedArgumentSyntax},
    {"morvaneGetCacheFolder", CmdAcquireSetting<MString, MString, &Settings::mCacheFolder>::creator,
     noArgumentSyntax},
    {"morvaneSetCacheFolder", CmdSetSetting<MString, &Settings::mCacheFolder>::creator, nodeSyntax},
    {"morvaneGetBakeLocationDefault", CmdAcquireSetting<unsigned int, std::uint32_t, &Settings::mCacheType>::creator,
     noArgumentSyntax},
    {"morvaneSetBakeLocationDefault",
     CmdSetTransformedSetting<std::uint32_t, &Settings::mCacheType, &clampInteger<std::uint32_t, int, 0, 2>>::creator,
     unsignedArgumentSyntax},
    {"morvaneGetBlockingRendering", CmdAcquireSetting<bool, bool, &Settings::mBlockingRenders>::creator,
     noArgumentSyntax},
    {"morvaneSetBlockingRendering", CmdSetSetting<bool, &Settings::mBlockingRenders>::creator,
     unsignedArgumentSyntax},
};

}  // namespace

// Only makes the commands known to Maya; no setting is read or changed here. The status is success
// whatever happens to single entries.
MStatus registerSettingsCommands(MFnPlugin& plugin) {
  registerCommandTable(plugin, SettingsCommands);
  return MStatus::kSuccess;
}

// Uses the table that registration used, so both cover the same names.
MStatus deregisterSettingsCommands(MFnPlugin& plugin) {
  deregisterCommandTable(plugin, SettingsCommands);
  return MStatus::kSuccess;
}

}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
