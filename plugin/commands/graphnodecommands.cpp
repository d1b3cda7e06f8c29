/*
 * Carries out the MEL commands that act on one graph node. Each doIt parses its arguments against
 * the command's syntax, finds the node by name, fails when there is none, and leaves the real work
 * to GraphNode. The reset, activate and deactivate commands also store the node in mKept and fill
 * members with the state, edits or selection they need later. Their undoIt and redoIt go through
 * mKept.step, which finds the node again and decides whether the step may run.
 */
#include "commands/graphnodecommands.h"

#include "commands/commandarguments.h"
#include "core/settings.h"
#include "nodes/graphnode.h"

#include <maya/MArgDatabase.h>
#include <maya/MGlobal.h>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

using Nodes::GraphNode;

namespace {

// createSyntax declares the bake flags with these names and doIt looks them up by the short ones,
// so both sides must use the same constants.
const char* const FileExtensionFlag = "-fe";
const char* const FileExtensionFlagLong = "-fileExt";
const char* const IgnoreOverrideFlag = "-ign";
const char* const IgnoreOverrideFlagLong = "-ignoreOverride";

}  // namespace

// --- morvaneNodeUpdateOutputs

void* CmdTextureUpdateOutputs::creator() { return new CmdTextureUpdateOutputs; }
CmdTextureUpdateOutputs::~CmdTextureUpdateOutputs() = default;

MStatus CmdTextureUpdateOutputs::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  GraphNode* node = readNode(arguments);
  if (node == nullptr) return MStatus::kFailure;
  node->updateOutputs();
  // Requests that arrived while this run was pending wait in the queue; once the run is over they are
  // submitted, so the last edit of a drag always renders. (When the run is still pending here, the
  // render callbacks submit them as soon as it has finished.)
  Core::Settings::instance().mEngine.submitPending();
  return MStatus::kSuccess;
}

// --- morvaneNodeLoadMorvane

void* CmdTextureLoadMorvane::creator() { return new CmdTextureLoadMorvane; }
CmdTextureLoadMorvane::~CmdTextureLoadMorvane() = default;

MStatus CmdTextureLoadMorvane::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  MString path;
  const bool pathRead = readString(arguments, 1, path);
  GraphNode* node = readNode(arguments);
  if (node == nullptr || !pathRead) return MStatus::kFailure;
  mNodeName = node->name();
  // An unreadable argument or an unknown node has already failed without a message; only a load
  // that the node itself refuses is reported, with its path.
  if (node->loadArchive(path)) return MStatus::kSuccess;
  MGlobal::displayError("Failed to load morvane " + path);
  return MStatus::kFailure;
}

// The class leaves isUndoable at the MPxCommand default, which is false, so Maya does not queue
// this command and has no cause to call undoIt or redoIt.
MStatus CmdTextureLoadMorvane::undoIt() { return MStatus::kFailure; }
MStatus CmdTextureLoadMorvane::redoIt() { return MStatus::kFailure; }

// --- morvaneNodeReset

void* CmdTextureReset::creator() { return new CmdTextureReset; }
CmdTextureReset::~CmdTextureReset() = default;

MStatus CmdTextureReset::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  GraphNode* node = readNode(arguments);
  if (node == nullptr) return MStatus::kFailure;
  mKept.keep(*node);
  // The snapshot has to be taken before resetInputs changes the values, or undo would have nothing
  // to go back to. Redo applies mAfter, which resetInputs is given here, instead of resetting a
  // second time.
  node->captureState(mBefore);
  return statusOf(node->resetInputs(mAfter));
}

// The first argument is the direction: true runs only while the change is in effect, false only
// after it has been undone. When applyState fails, step does not record the move, so the change
// still counts as being in effect.
MStatus CmdTextureReset::undoIt() {
  return mKept.step(true, [this](GraphNode& node) { return node.applyState(mBefore); });
}

MStatus CmdTextureReset::redoIt() {
  return mKept.step(false, [this](GraphNode& node) { return node.applyState(mAfter); });
}

bool CmdTextureReset::isUndoable() const { return true; }

// --- morvaneNodeReload

void* CmdTextureReload::creator() { return new CmdTextureReload; }
CmdTextureReload::~CmdTextureReload() = default;

MStatus CmdTextureReload::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  GraphNode* node = readNode(arguments);
  // A reloaded graph has a new instance id, so undo steps that earlier commands kept for the old
  // graph fail from then on.
  return statusOf(node != nullptr && node->reloadArchive());
}

// --- morvaneNodeChangeGraph

void* CmdTextureChangeGraph::creator() { return new CmdTextureChangeGraph; }
CmdTextureChangeGraph::~CmdTextureChangeGraph() = default;

MStatus CmdTextureChangeGraph::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  unsigned int index = 0;
  GraphNode* node = readNodeAndIndex(arguments, index);
  if (node == nullptr) return MStatus::kFailure;
  // An index out of range leaves the node unchanged and is no error.
  node->changeGraph(index, mModifier);
  // Edits that changeGraph has put into the modifier reach the scene only with this call; when it
  // has put none there, the call changes nothing.
  mModifier.doIt();
  return MStatus::kSuccess;
}

// --- morvaneNodeGetOutputNodeName

void* CmdTextureGetOutputNodeName::creator() { return new CmdTextureGetOutputNodeName; }
CmdTextureGetOutputNodeName::~CmdTextureGetOutputNodeName() = default;

MStatus CmdTextureGetOutputNodeName::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  unsigned int index = 0;
  const GraphNode* node = readNodeAndIndex(arguments, index);
  if (node == nullptr) return MStatus::kFailure;
  // setResult makes the name the return value of the MEL command; the status only says whether the
  // arguments were read and the node was found.
  setResult(node->getOutputNodeName(index));
  return MStatus::kSuccess;
}

bool CmdTextureGetOutputNodeName::isUndoable() const { return true; }

// --- morvaneNodeActivateOutput

void* CmdTextureActivateOutput::creator() { return new CmdTextureActivateOutput; }
CmdTextureActivateOutput::~CmdTextureActivateOutput() = default;

MStatus CmdTextureActivateOutput::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  // Argument 2 is a number used as a switch: 0 activates the output without asking for a render
  // now, and every other value, even -1, asks for one.
  unsigned int renderNow = 0;
  const bool renderNowRead = readIndex(arguments, 2, renderNow);
  // The index goes into a member because undoIt and redoIt set the enabled state of the same
  // output again.
  GraphNode* node = readNodeAndIndex(arguments, mIndex);
  if (node == nullptr || !renderNowRead) return MStatus::kFailure;
  mKept.keep(*node);
  const bool activated = node->activateOutput(mIndex, mModifier, renderNow != 0);
  // The graph node becomes the selection whether or not the output could be activated.
  mSelectionAfter.add(node->thisMObject());
  // The old selection must be read before the next call replaces it, or undo would only select the
  // graph node again.
  MGlobal::getActiveSelectionList(mSelectionBefore);
  MGlobal::setActiveSelectionList(mSelectionAfter);
  return statusOf(activated);
}

MStatus CmdTextureActivateOutput::undoIt() {
  return mKept.step(true, [this](GraphNode& node) {
    // The modifier reverses only the edits recorded in it, so the output's enabled state and the
    // selection are put back separately. The action returns true in every case, so the step is
    // recorded whenever the node was found.
    mModifier.undoIt();
    node.setOutputEnabled(mIndex, false);
    MGlobal::setActiveSelectionList(mSelectionBefore);
    return true;
  });
}

MStatus CmdTextureActivateOutput::redoIt() {
  return mKept.step(false, [this](GraphNode& node) {
    // Redo replays the recorded edits instead of calling activateOutput again, so the renderNow
    // argument plays no part in it.
    mModifier.doIt();
    node.setOutputEnabled(mIndex, true);
    MGlobal::setActiveSelectionList(mSelectionAfter);
    return true;
  });
}

bool CmdTextureActivateOutput::isUndoable() const { return true; }

// --- morvaneNodeDeactivateOutput

void* CmdTextureDeactivateOutput::creator() { return new CmdTextureDeactivateOutput; }
CmdTextureDeactivateOutput::~CmdTextureDeactivateOutput() = default;

MStatus CmdTextureDeactivateOutput::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  GraphNode* node = readNodeAndIndex(arguments, mIndex);
  if (node == nullptr) return MStatus::kFailure;
  mKept.keep(*node);
  node->deactivateOutput(mIndex, mModifier);
  // The edits recorded by deactivateOutput take effect here. Because the modifier is a member and
  // lives as long as the command, undo can reverse exactly these edits and redo can run them
  // again.
  mModifier.doIt();
  return MStatus::kSuccess;
}

MStatus CmdTextureDeactivateOutput::undoIt() {
  // The mirror image of activation: undo enables the output again and redo disables it, each after
  // the modifier has handled the recorded edits. The selection is not touched.
  return mKept.step(true, [this](GraphNode& node) {
    mModifier.undoIt();
    node.setOutputEnabled(mIndex, true);
    return true;
  });
}

MStatus CmdTextureDeactivateOutput::redoIt() {
  return mKept.step(false, [this](GraphNode& node) {
    mModifier.doIt();
    node.setOutputEnabled(mIndex, false);
    return true;
  });
}

bool CmdTextureDeactivateOutput::isUndoable() const { return true; }

// --- morvaneNodeBakeToDisk

void* CmdTextureBakeToDisk::creator() { return new CmdTextureBakeToDisk; }

// Arguments 0 and 1 are the node and the file stem that doIt reads by position. Both flags are
// optional and take one value each.
MSyntax CmdTextureBakeToDisk::createSyntax() {
  MSyntax syntax;
  syntax.addArg(MSyntax::kString);
  syntax.addArg(MSyntax::kString);
  syntax.addFlag(FileExtensionFlag, FileExtensionFlagLong, MSyntax::kString);
  syntax.addFlag(IgnoreOverrideFlag, IgnoreOverrideFlagLong, MSyntax::kBoolean);
  return syntax;
}

CmdTextureBakeToDisk::~CmdTextureBakeToDisk() = default;

MStatus CmdTextureBakeToDisk::doIt(const MArgList& argumentList) {
  const MArgDatabase arguments(syntax(), argumentList);
  MString stem;
  const bool stemRead = readString(arguments, 1, stem);
  GraphNode* node = readNode(arguments);
  if (node == nullptr || !stemRead) return MStatus::kFailure;
  MString extension;
  // Each flag is tested before its value is fetched, so one left out keeps its default. With only
  // "-ign true", for example, the bake gets an empty extension and ignoreOverride true.
  if (arguments.isFlagSet(FileExtensionFlag)) arguments.getFlagArgument(FileExtensionFlag, 0, extension);
  bool ignoreOverride = false;
  if (arguments.isFlagSet(IgnoreOverrideFlag)) arguments.getFlagArgument(IgnoreOverrideFlag, 0, ignoreOverride);
  // The bake reports its own errors; the command succeeds once the node was found.
  node->bakeToDisk(stem, extension, ignoreOverride);
  return MStatus::kSuccess;
}

bool CmdTextureBakeToDisk::isUndoable() const { return true; }

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
