// The preset commands: they manage the presets a graph node stores for its current graph. The undoable
// ones keep full copies of the presets they change and find their node again by name in undo and redo.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include "commands/keptgraph.h"
#include "morvane/framework/preset.h"

namespace Qor {
namespace Maya {
namespace Nodes {
class GraphNode;
}
namespace Commands {
namespace Details {

// What the undoable preset commands share: the node and graph whose presets they changed (KeptGraph),
// which undo and redo find again; each command's doIt keeps them.
template <class Command> class UndoablePresetCommand : public MPxCommand {
public:
  static void* creator() { return new Command; }
  bool isUndoable() const override { return true; }
  bool hasSyntax() const override { return true; }

  // Undo and redo run the command's undoOn or redoOn on the kept node (KeptGraph::step).
  MStatus undoIt() override { return step(true); }
  MStatus redoIt() override { return step(false); }

protected:
  KeptGraph mKept;

private:
  MStatus step(bool undoing);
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
