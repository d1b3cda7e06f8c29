// Registration of the plug-in's MEL command groups; each group registers its commands in a fixed order.
#pragma once

#include <maya/MFnPlugin.h>
#include <maya/MStatus.h>

namespace Qor {
namespace Maya {
namespace Commands {

MStatus registerGraphNodeCommands(MFnPlugin& plugin);
MStatus deregisterGraphNodeCommands(MFnPlugin& plugin);

MStatus registerQueryCommands(MFnPlugin& plugin);
MStatus deregisterQueryCommands(MFnPlugin& plugin);

MStatus registerOutputCommands(MFnPlugin& plugin);
MStatus deregisterOutputCommands(MFnPlugin& plugin);

}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
