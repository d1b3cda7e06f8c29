// The preset commands and their registration, in this order.
#include "commands/presetcommands.h"

#include "commands/commandarguments.h"
#include "commands/commandgroups.h"
#include "commands/commandsyntaxes.h"
#include "commands/commandtable.h"
#include "nodes/graphnode.h"

#include <maya/MArgDatabase.h>

#include <set>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

using MorvaneAir::Preset;
using Nodes::GraphNode;

namespace {

// createSyntax declares the flag with these names, and doIt counts and reads its uses by the short
// one.
const char* const PresetIndexFlag = "-pri";
const char* const PresetIndexFlagLong = "-presetIndex";

}  // namespace

// Command is the class that derives from this template, which is what makes the cast valid and
// lets undoOn and redoOn be called without virtual functions. mKept.step has already found the
// node and checked its graph when the lambda runs, so neither function has to repeat those tests.
template <class Command> MStatus UndoablePresetCommand<Command>::step(bool undoing) {
  Command& command = static_cast<Command&>(*this);
  return mKept.step(undoing,
                    [&](GraphNode& node) { return undoing ? command.undoOn(node) : command.redoOn(node); });
}

// --- morvaneNodeCreatePreset

MStatus CmdTextureCreatePreset::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  MString label;
  const bool labelRead = readString(arguments, 1, label);
  GraphNode* node = readNode(arguments);
  if (node == nullptr || !labelRead || label.length() == 0) return MStatus::kFailure;
  mKept.keep(*node);
  if (!node->createPreset(label.asChar())) return MStatus::kFailure;
  // The new preset is the last one: with three presets before, the count is now 4 and its index 3.
  // The copy lets redo append this same preset even if the node's inputs have changed since.
  node->getPreset(node->getPresetCount() - 1, mPreset);
  return MStatus::kSuccess;
}

bool CmdTextureCreatePreset::undoOn(GraphNode& node) {
  // Later changes to the list are expected to have been undone first, so the last preset is the
  // one this command added. The count is tested first because 0 - 1 would wrap around to a huge
  // unsigned index.
  return node.getPresetCount() > 0 && node.removePreset(node.getPresetCount() - 1);
}

bool CmdTextureCreatePreset::redoOn(GraphNode& node) { return node.appendPreset(mPreset); }

// --- morvaneNodeRemovePreset

MStatus CmdTextureRemovePreset::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  GraphNode* node = readNodeAndIndex(arguments, mIndex);
  // The preset is copied before it is removed, since undo needs its content; when it cannot be
  // read, the command fails before anything has changed.
  if (node == nullptr || !node->getPreset(mIndex, mPreset)) return MStatus::kFailure;
  mKept.keep(*node);
  return statusOf(node->removePreset(mIndex));
}

// Inserting at the old index restores the order as well: removing index 1 from A, B, C leaves A,
// C, and putting B back at 1 gives A, B, C.
bool CmdTextureRemovePreset::undoOn(GraphNode& node) { return node.insertPreset(mPreset, mIndex); }
bool CmdTextureRemovePreset::redoOn(GraphNode& node) { return node.removePreset(mIndex); }

// --- morvaneNodeApplyPreset

MStatus CmdTextureApplyPreset::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  unsigned int index = 0;
  GraphNode* node = readNodeAndIndex(arguments, index);
  if (node == nullptr) return MStatus::kFailure;
  mKept.keep(*node);
  // Must come before applyPreset overwrites the inputs, because undo applies this snapshot.
  node->captureState(mBefore);
  // Redo applies this copy directly and does not look the index up in the preset list again.
  if (!node->getPreset(index, mAppliedPreset)) return MStatus::kFailure;
  return statusOf(node->applyPreset(index));
}

bool CmdTextureApplyPreset::undoOn(GraphNode& node) { return node.applyState(mBefore); }
bool CmdTextureApplyPreset::redoOn(GraphNode& node) { return node.applyState(mAppliedPreset); }

// --- morvaneNodeEditPreset

MStatus CmdTextureEditPreset::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  GraphNode* node = readNodeAndIndex(arguments, mIndex);
  if (node == nullptr || !node->getPreset(mIndex, mBefore)) return MStatus::kFailure;
  // Starting from the stored preset carries over whatever captureState does not write. Both
  // versions are kept whole, so undo and redo each write one of them back at the same index.
  mAfter = mBefore;
  node->captureState(mAfter);
  mKept.keep(*node);
  return statusOf(node->setPreset(mAfter, mIndex));
}

bool CmdTextureEditPreset::undoOn(GraphNode& node) { return node.setPreset(mBefore, mIndex); }
bool CmdTextureEditPreset::redoOn(GraphNode& node) { return node.setPreset(mAfter, mIndex); }

// --- morvaneNodeLoadPresetFile

MStatus CmdTextureLoadPresetFile::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  MString path;
  const bool pathRead = readString(arguments, 1, path);
  GraphNode* node = readNode(arguments);
  if (node == nullptr || !pathRead || path.length() == 0) return MStatus::kFailure;
  // Taken before the load to tell the new presets from the old ones: with 2 presets before and 3
  // in the file, firstAdded is 2, count becomes 5, and the loop copies indices 2 to 4.
  const unsigned int firstAdded = node->getPresetCount();
  if (!node->loadPresetFile(path)) return MStatus::kFailure;
  // Reached only after a successful load, so a command that failed to load has nothing in effect
  // and its undo would be refused.
  mKept.keep(*node);
  const unsigned int count = node->getPresetCount();
  for (unsigned int index = firstAdded; index < count; ++index) {
    Preset preset;
    node->getPreset(index, preset);
    mAdded.push_back(preset);
  }
  return MStatus::kSuccess;
}

bool CmdTextureLoadPresetFile::undoOn(GraphNode& node) {
  // Removes as many presets from the end as the load added, which leaves the indices of the older
  // ones alone. The loop stops early if the list runs empty, and count - 1 is never taken from 0.
  for (std::size_t k = 0; k < mAdded.size() && node.getPresetCount() > 0; ++k)
    node.removePreset(node.getPresetCount() - 1);
  return true;
}

bool CmdTextureLoadPresetFile::redoOn(GraphNode& node) {
  // Appends the copies in the order they were loaded, without reading the file again, so redo does
  // not depend on the file still being there.
  for (const Preset& preset : mAdded) node.appendPreset(preset);
  return true;
}

// --- morvaneNodeWritePresetFile

void* CmdTextureWritePresetFile::creator() { return new CmdTextureWritePresetFile; }
CmdTextureWritePresetFile::~CmdTextureWritePresetFile() = default;

// The positions are node, index and path, followed by any number of preset index flags, as in
// "-pri 2 -pri 5". The flag has to be declared before it can be made multi-use.
MSyntax CmdTextureWritePresetFile::createSyntax() {
  MSyntax syntax = nodeIndexSyntax();
  syntax.addArg(MSyntax::kString);
  syntax.addFlag(PresetIndexFlag, PresetIndexFlagLong, MSyntax::kUnsigned);
  syntax.makeFlagMultiUse(PresetIndexFlag);
  return syntax;
}

MStatus CmdTextureWritePresetFile::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  unsigned int index = 0;
  MString path;
  const bool pathRead = readString(arguments, 2, path);
  GraphNode* node = readNodeAndIndex(arguments, index);
  if (node == nullptr || !pathRead) return MStatus::kFailure;
  // The positional index is always written, and the set drops repeats and sorts the rest: index 4
  // with "-pri 2 -pri 4" gives 2 and 4.
  std::set<unsigned int> indices{index};
  const unsigned int uses = arguments.numberOfFlagUses(PresetIndexFlag);
  for (unsigned int use = 0; use < uses; ++use) {
    // A use whose value does not read as an integer is skipped.
    MArgList flagArguments;
    if (arguments.getFlagArgumentList(PresetIndexFlag, use, flagArguments) != MStatus::kSuccess) continue;
    MStatus status;
    const int extra = flagArguments.asInt(0, &status);
    if (status == MStatus::kSuccess) indices.insert(static_cast<unsigned int>(extra));
  }
  return statusOf(node->writePresetFile(path, indices));
}

// The command writes a file and keeps nothing to go back to, so Maya does not put it on the undo
// queue.
bool CmdTextureWritePresetFile::isUndoable() const { return false; }
bool CmdTextureWritePresetFile::hasSyntax() const { return true; }

}  // namespace Details

namespace {

using namespace Details;

// morvaneNodeWritePresetFile has its own syntax because it takes a third argument and a repeatable
// flag, which the shared syntaxes do not offer.
const CommandEntry PresetCommands[] = {
    {"morvaneNodeCreatePreset", CmdTextureCreatePreset::creator, nodeTextSyntax},
    {"morvaneNodeRemovePreset", CmdTextureRemovePreset::creator, nodeIndexSyntax},
    {"morvaneNodeApplyPreset", CmdTextureApplyPreset::creator, nodeTextSyntax},
    {"morvaneNodeEditPreset", CmdTextureEditPreset::creator, nodeIndexSyntax},
    {"morvaneNodeLoadPresetFile", CmdTextureLoadPresetFile::creator, nodeTextSyntax},
    {"morvaneNodeWritePresetFile", CmdTextureWritePresetFile::creator, CmdTextureWritePresetFile::createSyntax},
};

}  // namespace

MStatus registerPresetCommands(MFnPlugin& plugin) {
  registerCommandTable(plugin, PresetCommands);
  return MStatus::kSuccess;
}

// Reads the same table as the registration, so the names removed are the ones that were
// registered.
MStatus deregisterPresetCommands(MFnPlugin& plugin) {
  deregisterCommandTable(plugin, PresetCommands);
  return MStatus::kSuccess;
}

}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
