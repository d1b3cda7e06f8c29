// The graph-node query commands, registered in this order.
#include "commands/commandgroups.h"
#include "commands/commandsyntaxes.h"
#include "commands/commandtable.h"
#include "commands/querycommands.h"

namespace Qor {
namespace Maya {
namespace Commands {

namespace {

using Details::CmdTextureAcquireBaseValue;
using Details::CmdTextureAcquireDoubleIndex;
using Details::CmdTextureAcquireValue;
using Details::CommandEntry;
using Details::nodeIndexSyntax;
using Details::nodeSyntax;
using Details::nodeTwoIndicesSyntax;
using MorvaneAir::GraphDesc;
using MorvaneAir::InputDescBase;
using Nodes::GraphNode;

// The getter is a template argument, so each alias instance is a class of its own, and its static
// creator is a plain function pointer that fits a table row. A getter has to match the signature
// exactly: const, no parameter, unsigned int returned.
template <unsigned int (GraphNode::*Getter)() const> using Count = CmdTextureAcquireBaseValue<unsigned int, Getter>;
// For getters that take one index and return text. Such a getter may itself be a template
// instance: getGraphString and getInputString take a pointer to the descriptor field, so a new
// text field needs a new row but no new getter.
template <MString (GraphNode::*Getter)(unsigned int) const> using Text = CmdTextureAcquireValue<MString, Getter>;
// As Text, with a bool handed to setResult.
template <bool (GraphNode::*Getter)(unsigned int) const> using Flag = CmdTextureAcquireValue<bool, Getter>;
// As Flag, with a count or size that depends on the index. Count above is for totals that need no
// index.
template <unsigned int (GraphNode::*Getter)(unsigned int) const>
using Number = CmdTextureAcquireValue<unsigned int, Getter>;

// Creator and syntax must agree in each row, and the compiler cannot check it: Count goes with
// nodeSyntax, Text, Flag and Number with nodeIndexSyntax, CmdTextureAcquireDoubleIndex with
// nodeTwoIndicesSyntax. The command reads its arguments by position through that syntax, so an
// index command under nodeSyntax would have no argument 1 to read. For example,
// morvaneNodeGetInputVectorLabel with a node, 2 and 1 calls getInputVectorLabel(2, 1). Scripts
// call the commands by these strings, so a changed name breaks them.
const CommandEntry QueryCommands[] = {
    {"morvaneNodeGetGraphIndex", Count<&GraphNode::getGraphIndex>::creator, nodeSyntax},
    {"morvaneNodeGetGraphCount", Count<&GraphNode::getGraphCount>::creator, nodeSyntax},
    {"morvaneNodeGetGraphName", Text<&GraphNode::getGraphString<&GraphDesc::mLabel>>::creator, nodeIndexSyntax},
    {"morvaneNodeGetGraphAuthor", Text<&GraphNode::getGraphString<&GraphDesc::mAuthor>>::creator, nodeIndexSyntax},
    {"morvaneNodeGetGraphDescription", Text<&GraphNode::getGraphString<&GraphDesc::mDescription>>::creator,
     nodeIndexSyntax},
    {"morvaneNodeGetGraphCategory", Text<&GraphNode::getGraphString<&GraphDesc::mCategory>>::creator,
     nodeIndexSyntax},
    {"morvaneNodeGetGraphKeywords", Text<&GraphNode::getGraphString<&GraphDesc::mKeywords>>::creator,
     nodeIndexSyntax},
    {"morvaneNodeGetGraphAuthorUrl", Text<&GraphNode::getGraphString<&GraphDesc::mAuthorUrl>>::creator,
     nodeIndexSyntax},
    {"morvaneNodeGetGraphTag", Text<&GraphNode::getGraphString<&GraphDesc::mUserTag>>::creator, nodeIndexSyntax},
    {"morvaneNodeGetInputCount", Count<&GraphNode::getInputCount>::creator, nodeSyntax},
    {"morvaneNodeGetInputIdentifier", Text<&GraphNode::getInputString<&InputDescBase::mIdentifier>>::creator,
     nodeIndexSyntax},
    {"morvaneNodeGetInputAttribute", Text<&GraphNode::getInputAttribute>::creator, nodeIndexSyntax},
    {"morvaneNodeGetInputType", Text<&GraphNode::getInputType>::creator, nodeIndexSyntax},
    {"morvaneNodeGetInputLabel", Text<&GraphNode::getInputString<&InputDescBase::mLabel>>::creator,
     nodeIndexSyntax},
    {"morvaneNodeGetInputGuiGroup", Text<&GraphNode::getInputString<&InputDescBase::mGuiGroup>>::creator,
     nodeIndexSyntax},
    {"morvaneNodeGetInputIsVisible", Flag<&GraphNode::getInputVisible>::creator, nodeIndexSyntax},
    {"morvaneNodeGetInputIsPin", Flag<&GraphNode::getInputIsPin>::creator, nodeIndexSyntax},
    {"morvaneNodeGetInputVectorSize", Number<&GraphNode::getInputVectorSize>::creator, nodeIndexSyntax},
    {"morvaneNodeGetInputVectorLabel",
     CmdTextureAcquireDoubleIndex<MString, &GraphNode::getInputVectorLabel>::creator, nodeTwoIndicesSyntax},
    {"morvaneNodeGetInputComboboxSize", Number<&GraphNode::getInputComboboxSize>::creator, nodeIndexSyntax},
    {"morvaneNodeGetInputComboboxLabel",
     CmdTextureAcquireDoubleIndex<MString, &GraphNode::getInputComboboxLabel>::creator, nodeTwoIndicesSyntax},
    {"morvaneNodeGetInputComboboxValue",
     CmdTextureAcquireDoubleIndex<unsigned int, &GraphNode::getInputComboboxValue>::creator, nodeTwoIndicesSyntax},
    {"morvaneNodeGetPresetCount", Count<&GraphNode::getPresetCount>::creator, nodeSyntax},
    {"morvaneNodeGetPresetLabel", Text<&GraphNode::getPresetLabel>::creator, nodeIndexSyntax},
    {"morvaneNodeGetOutputCount", Count<&GraphNode::getOutputCount>::creator, nodeSyntax},
    {"morvaneNodeGetOutputIdentifier", Text<&GraphNode::getOutputIdentifier>::creator, nodeIndexSyntax},
    {"morvaneNodeGetOutputLabel", Text<&GraphNode::getOutputLabel>::creator, nodeIndexSyntax},
    {"morvaneNodeGetOutputUsage", Text<&GraphNode::getOutputUsage>::creator, nodeIndexSyntax},
    {"morvaneNodeGetOutputIsValue", Flag<&GraphNode::getOutputIsValue>::creator, nodeIndexSyntax},
};

}  // namespace

// Reports success whatever happens to single entries, so the caller cannot tell from the status
// whether every name was taken.
MStatus registerQueryCommands(MFnPlugin& plugin) {
  Details::registerCommandTable(plugin, QueryCommands);
  return MStatus::kSuccess;
}

// Walks the same table as registration, so a row added or removed there changes both sides
// together and no name is left behind.
MStatus deregisterQueryCommands(MFnPlugin& plugin) {
  Details::deregisterCommandTable(plugin, QueryCommands);
  return MStatus::kSuccess;
}

}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
