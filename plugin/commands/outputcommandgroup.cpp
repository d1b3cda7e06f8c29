// The output-node commands, registered in this order.
#include "commands/commandgroups.h"
#include "commands/commandsyntaxes.h"
#include "commands/commandtable.h"
#include "commands/outputbakeimage.h"
#include "commands/querycommands.h"

namespace Qor {
namespace Maya {
namespace Commands {

namespace {

using Details::CmdOutputGetValue;
using Details::CommandEntry;
using Details::nodeSyntax;
using MorvaneAir::OutputDesc;
using Nodes::OutputNode;

// The getter is a template argument, so each one gives a separate command class with its own
// static creator. Maya takes a creator as a plain function pointer, which has no room for a getter
// chosen at run time.
template <MString (OutputNode::*Getter)() const> using Text = CmdOutputGetValue<MString, Getter>;

// Identifier, label and group share getOutputString and differ only in the OutputDesc member it is
// instantiated with, such as mLabel for morvaneOutputGetLabel. Usage and format have getters of
// their own. The queries take just the node, so nodeSyntax serves them.
const CommandEntry OutputCommands[] = {
    {"morvaneOutputBakeImage", Details::CmdOutputBakeImage::creator, Details::CmdOutputBakeImage::createSyntax},
    {"morvaneOutputGetIdentifier", Text<&OutputNode::getOutputString<&OutputDesc::mIdentifier>>::creator,
     nodeSyntax},
    {"morvaneOutputGetLabel", Text<&OutputNode::getOutputString<&OutputDesc::mLabel>>::creator, nodeSyntax},
    {"morvaneOutputGetGroup", Text<&OutputNode::getOutputString<&OutputDesc::mGroup>>::creator, nodeSyntax},
    {"morvaneOutputGetUsage", Text<&OutputNode::getOutputUsage>::creator, nodeSyntax},
    {"morvaneOutputGetFormat", Text<&OutputNode::getOutputBitDepthString>::creator, nodeSyntax},
};

}  // namespace

MStatus registerOutputCommands(MFnPlugin& plugin) {
  Details::registerCommandTable(plugin, OutputCommands);
  return MStatus::kSuccess;
}

MStatus deregisterOutputCommands(MFnPlugin& plugin) {
  Details::deregisterCommandTable(plugin, OutputCommands);
  return MStatus::kSuccess;
}

}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
