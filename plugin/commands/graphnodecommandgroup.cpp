// The graph-node commands, registered in this order.
#include "commands/commandgroups.h"
#include "commands/commandsyntaxes.h"
#include "commands/commandtable.h"
#include "commands/graphnodecommands.h"

namespace Qor {
namespace Maya {
namespace Commands {

namespace {

using namespace Details;

// The syntax in a row must cover every position the command's doIt reads:
// morvaneNodeActivateOutput reads arguments 0, 1 and 2, so it takes the node with two indices. The
// bake command brings its own syntax because it also accepts flags.
const CommandEntry GraphNodeCommands[] = {
    {"morvaneNodeUpdateOutputs", CmdTextureUpdateOutputs::creator, nodeSyntax},
    {"morvaneNodeLoadMorvane", CmdTextureLoadMorvane::creator, nodeTextSyntax},
    {"morvaneNodeReset", CmdTextureReset::creator, nodeSyntax},
    {"morvaneNodeReload", CmdTextureReload::creator, nodeSyntax},
    {"morvaneNodeChangeGraph", CmdTextureChangeGraph::creator, nodeIndexSyntax},
    {"morvaneNodeGetOutputNodeName", CmdTextureGetOutputNodeName::creator, nodeIndexSyntax},
    {"morvaneNodeActivateOutput", CmdTextureActivateOutput::creator, nodeTwoIndicesSyntax},
    {"morvaneNodeDeactivateOutput", CmdTextureDeactivateOutput::creator, nodeIndexSyntax},
    {"morvaneNodeBakeToDisk", CmdTextureBakeToDisk::creator, CmdTextureBakeToDisk::createSyntax},
};

}  // namespace

// registerCommandTable returns nothing, so this status does not tell whether each command was
// registered.
MStatus registerGraphNodeCommands(MFnPlugin& plugin) {
  registerCommandTable(plugin, GraphNodeCommands);
  return MStatus::kSuccess;
}

// Uses the same table as the registration, so a row added there is also removed here.
MStatus deregisterGraphNodeCommands(MFnPlugin& plugin) {
  deregisterCommandTable(plugin, GraphNodeCommands);
  return MStatus::kSuccess;
}

}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
