// Registration of the plug-in's MEL command groups; each group registers its commands in a fixed order.
#pragma once

#include <maya/MFnPlugin.h>
#include <maya/MStatus.h>

namespace Qor {
namespace Maya {
namespace Commands {

MStatus registerUtilityCommands(MFnPlugin& plugin);
MStatus deregisterUtilityCommands(MFnPlugin& plugin);

MStatus registerSettingsCommands(MFnPlugin& plugin);
MStatus deregisterSettingsCommands(MFnPlugin& plugin);

MStatus registerGraphNodeCommands(MFnPlugin& plugin);
MStatus deregisterGraphNodeCommands(MFnPlugin& plugin);

MStatus registerPresetCommands(MFnPlugin& plugin);
MStatus deregisterPresetCommands(MFnPlugin& plugin);

MStatus registerQueryCommands(MFnPlugin& plugin);
MStatus deregisterQueryCommands(MFnPlugin& plugin);

MStatus registerOutputCommands(MFnPlugin& plugin);
MStatus deregisterOutputCommands(MFnPlugin& plugin);

MStatus registerUiCommands(MFnPlugin& plugin);
MStatus deregisterUiCommands(MFnPlugin& plugin);

}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
