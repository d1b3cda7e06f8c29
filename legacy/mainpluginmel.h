// The MEL texts through which the converter drives the main plug-in, and the calls that run them with
// display and undo off.
#pragma once

#include <maya/MString.h>

namespace Qor {
namespace Maya {
namespace Reflection {

extern const char* const kMainPluginName;   // "morvanemaya"
extern const char* const kGraphNodeType;    // "morvaneNode"
extern const char* const kOutputNodeType;   // "morvaneOutputNode"

namespace MainPlugin {

void loadArchive(const MString& node, const MString& packagePath);
int graphCount(const MString& node);
MString graphLabel(const MString& node, int graph);
void selectGraph(const MString& node, int graph);
int outputCount(const MString& node);
MString outputUsage(const MString& node, int output);
void activateOutput(const MString& node, int output, bool last);
MString outputIdentifier(const MString& node, int output);

}  // namespace MainPlugin
}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
