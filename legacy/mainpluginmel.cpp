/*
 * Builds one MEL command per call as text and executes it, through run for actions and through
 * integerResult or stringResult for queries. The main plug-in has to be loaded first, since the
 * commands are its own. Actions return nothing, so a caller learns their effect only by querying
 * afterwards.
 */
#include "mainpluginmel.h"

#include "core/melstring.h"

#include <maya/MGlobal.h>

namespace Qor {
namespace Maya {
namespace Reflection {

const char* const kMainPluginName = "morvanemaya";
const char* const kGraphNodeType = "morvaneNode";
const char* const kOutputNodeType = "morvaneOutputNode";

namespace MainPlugin {

namespace {

MString number(int value) {
  MString text;
  text += value;
  return text;
}

void run(const MString& text) { MGlobal::executeCommand(text, false, false); }

// A failed command gives 0, the same as a true count of zero, so a loop over the result does not
// run.
int integerResult(const MString& text) {
  int result = 0;
  if (!MGlobal::executeCommand(text, result, false, false)) return 0;
  return result;
}

MString stringResult(const MString& text) { return MGlobal::executeCommandStringResult(text, false, false); }

}  // namespace

// The path can hold characters that MEL treats specially, so it goes through melStringLiteral;
// node is inserted bare and must read as a single MEL word.
void loadArchive(const MString& node, const MString& packagePath) {
  run("morvaneNodeLoadMorvane " + node + " " + Core::melStringLiteral(packagePath) + ";");
}

int graphCount(const MString& node) { return integerResult("morvaneNodeGetGraphCount " + node + ";"); }

MString graphLabel(const MString& node, int graph) {
  return stringResult("morvaneNodeGetGraphName " + node + " " + number(graph) + " ;");
}

void selectGraph(const MString& node, int graph) { run("morvaneNodeChangeGraph " + node + " " + number(graph) + ";"); }

int outputCount(const MString& node) { return integerResult("morvaneNodeGetOutputCount " + node + ";"); }

MString outputUsage(const MString& node, int output) {
  return stringResult("morvaneNodeGetOutputUsage " + node + " " + number(output) + ";");
}

// For node n, output 2 and last true, the text is "morvaneNodeActivateOutput n 2 1;".
void activateOutput(const MString& node, int output, bool last) {
  run("morvaneNodeActivateOutput " + node + " " + number(output) + (last ? " 1;" : " 0;"));
}

MString outputIdentifier(const MString& node, int output) {
  return stringResult("morvaneNodeGetOutputIdentifier " + node + " " + number(output) + ";");
}

}  // namespace MainPlugin
}  // namespace Reflection
}  // namespace Maya
}  // namespace Qor
