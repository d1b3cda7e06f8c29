// The commands that act on one graph node named by their first argument. Undoable ones keep what
// they need to undo and redo and find their node and graph again each time (KeptGraph).
#pragma once

#include <maya/MArgList.h>
#include <maya/MDGModifier.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include "commands/keptgraph.h"
#include "morvane/framework/preset.h"

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

// morvaneNodeUpdateOutputs node: moves finished render results into the node's outputs.
class CmdTextureUpdateOutputs : public MPxCommand {
public:
  static void* creator();
  ~CmdTextureUpdateOutputs() override;
  MStatus doIt(const MArgList& argumentList) override;
};

// morvaneNodeLoadMorvane node path
class CmdTextureLoadMorvane : public MPxCommand {
public:
  static void* creator();
  ~CmdTextureLoadMorvane() override;
  MStatus doIt(const MArgList& argumentList) override;
  MStatus undoIt() override;
  MStatus redoIt() override;

private:
  MString mNodeName;
};

// morvaneNodeReset node: every input but image inputs back to its default.
class CmdTextureReset : public MPxCommand {
public:
  static void* creator();
  ~CmdTextureReset() override;
  MStatus doIt(const MArgList& argumentList) override;
  MStatus undoIt() override;
  MStatus redoIt() override;
  bool isUndoable() const override;

private:
  KeptGraph mKept;
  MorvaneAir::Preset mBefore;
  MorvaneAir::Preset mAfter;
};

// morvaneNodeReload node
class CmdTextureReload : public MPxCommand {
public:
  static void* creator();
  ~CmdTextureReload() override;
  MStatus doIt(const MArgList& argumentList) override;
};

// morvaneNodeChangeGraph node index
class CmdTextureChangeGraph : public MPxCommand {
public:
  static void* creator();
  ~CmdTextureChangeGraph() override;
  MStatus doIt(const MArgList& argumentList) override;

private:
  MDGModifier mModifier;
};

// morvaneNodeGetOutputNodeName node index
class CmdTextureGetOutputNodeName : public MPxCommand {
public:
  static void* creator();
  ~CmdTextureGetOutputNodeName() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
};

// morvaneNodeActivateOutput node index renderNow: creates the output's texture network and selects
// the graph node.
class CmdTextureActivateOutput : public MPxCommand {
public:
  static void* creator();
  ~CmdTextureActivateOutput() override;
  MStatus doIt(const MArgList& argumentList) override;
  MStatus undoIt() override;
  MStatus redoIt() override;
  bool isUndoable() const override;

private:
  KeptGraph mKept;
  MDGModifier mModifier;
  MSelectionList mSelectionBefore;
  MSelectionList mSelectionAfter;
  unsigned int mIndex = 0;
};

// morvaneNodeDeactivateOutput node index: deletes the output's texture network.
class CmdTextureDeactivateOutput : public MPxCommand {
public:
  static void* creator();
  ~CmdTextureDeactivateOutput() override;
  MStatus doIt(const MArgList& argumentList) override;
  MStatus undoIt() override;
  MStatus redoIt() override;
  bool isUndoable() const override;

private:
  KeptGraph mKept;
  MDGModifier mModifier;
  unsigned int mIndex = 0;
};

// morvaneNodeBakeToDisk node stem [-fileExt ext] [-ignoreOverride bool]
class CmdTextureBakeToDisk : public MPxCommand {
public:
  static void* creator();
  static MSyntax createSyntax();
  ~CmdTextureBakeToDisk() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
};

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
