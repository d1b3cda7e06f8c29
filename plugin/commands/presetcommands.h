// The preset commands: they manage the presets a graph node stores for its current graph. The undoable
// ones keep full copies of the presets they change and find their node again by name in undo and redo.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include "morvane/framework/preset.h"

namespace Qor {
namespace Maya {
namespace Nodes {
class GraphNode;
}
namespace Commands {
namespace Details {

// What the undoable preset commands share: the node and the graph whose presets they changed, by which
// undo and redo find them again.
template <class Command> class UndoablePresetCommand : public MPxCommand {
public:
  static void* creator() { return new Command; }
  bool isUndoable() const override { return true; }
  bool hasSyntax() const override { return true; }

  // Undo and redo run the command's undoOn or redoOn on the kept node. Each fails, changing nothing, when
  // the node or its graph is gone (see keptNode) or when the command's change is already undone (undo)
  // or in effect (redo), as after a failed step.
  MStatus undoIt() override { return step(true); }
  MStatus redoIt() override { return step(false); }

protected:
  // Remembers the node's name and its current graph instance, with the command's change in effect.
  void keep(const Nodes::GraphNode& node);

private:
  MStatus step(bool undoing);
  // The graph node of that name now, or null when there is none or its current graph is no longer the
  // graph instance kept: switching graphs and loading or reloading an archive are not undoable, and undo
  // must not change the presets or inputs of a graph the command never touched.
  Nodes::GraphNode* keptNode() const;

  MString mNodeName;
  // Graph instance ids are unique in the process, so a reloaded graph is another one.
  MorvaneAir::UInt mGraphInstance = 0;
  bool mInEffect = false;
};

// morvaneNodeCreatePreset node label: a new preset of the current input values.
class CmdTextureCreatePreset : public UndoablePresetCommand<CmdTextureCreatePreset> {
public:
  MStatus doIt(const MArgList& argumentList) override;

private:
  friend UndoablePresetCommand;
  bool undoOn(Nodes::GraphNode& node);
  bool redoOn(Nodes::GraphNode& node);

  MorvaneAir::Preset mPreset;
};

// morvaneNodeRemovePreset node index
class CmdTextureRemovePreset : public UndoablePresetCommand<CmdTextureRemovePreset> {
public:
  MStatus doIt(const MArgList& argumentList) override;

private:
  friend UndoablePresetCommand;
  bool undoOn(Nodes::GraphNode& node);
  bool redoOn(Nodes::GraphNode& node);

  MorvaneAir::Preset mPreset;
  unsigned int mIndex = 0;
};

// morvaneNodeApplyPreset node index: the stored preset's values; inputs it does not set go back to
// their defaults.
class CmdTextureApplyPreset : public UndoablePresetCommand<CmdTextureApplyPreset> {
public:
  MStatus doIt(const MArgList& argumentList) override;

private:
  friend UndoablePresetCommand;
  bool undoOn(Nodes::GraphNode& node);
  bool redoOn(Nodes::GraphNode& node);

  MorvaneAir::Preset mBefore;
  MorvaneAir::Preset mAppliedPreset;
};

// morvaneNodeEditPreset node index: appends the current non-default values to the stored preset.
class CmdTextureEditPreset : public UndoablePresetCommand<CmdTextureEditPreset> {
public:
  MStatus doIt(const MArgList& argumentList) override;

private:
  friend UndoablePresetCommand;
  bool undoOn(Nodes::GraphNode& node);
  bool redoOn(Nodes::GraphNode& node);

  MorvaneAir::Preset mBefore;
  MorvaneAir::Preset mAfter;
  unsigned int mIndex = 0;
};

// morvaneNodeLoadPresetFile node path: appends every preset of the file.
class CmdTextureLoadPresetFile : public UndoablePresetCommand<CmdTextureLoadPresetFile> {
public:
  MStatus doIt(const MArgList& argumentList) override;

private:
  friend UndoablePresetCommand;
  bool undoOn(Nodes::GraphNode& node);
  bool redoOn(Nodes::GraphNode& node);

  MorvaneAir::Presets mAdded;
};

// morvaneNodeWritePresetFile node index path [-presetIndex index]...: writes the presets at those
// indices, each once and in ascending order.
class CmdTextureWritePresetFile : public MPxCommand {
public:
  static void* creator();
  static MSyntax createSyntax();
  ~CmdTextureWritePresetFile() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
  bool hasSyntax() const override;
};

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
