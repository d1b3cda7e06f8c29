// Commands that do not act on one given node: loading an archive into a new shading network, baking the
// selected graph nodes, selecting the texture behind an output, and the engine and linker versions.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <string>

namespace Qor {
namespace Maya {
namespace Commands {
namespace Details {

// morvaneUtilityBakeSelected folder: every selected graph node bakes its outputs to folder/<node name>;
// an empty folder is refused.
class CmdBakeSelectedMorvanes : public MPxCommand {
public:
  static void* creator();
  ~CmdBakeSelectedMorvanes() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
};

// morvaneUtilityCreateAndLoad path: a graph node fed by a place2dTexture, listed as texture and utility,
// with the archive loaded. The nodes stay when the archive does not load.
class CmdCreateAndLoad : public MPxCommand {
public:
  static void* creator();
  ~CmdCreateAndLoad() override;
  MStatus doIt(const MArgList& argumentList) override;
  bool isUndoable() const override;
};

// morvaneUtilitySelectOutput node index: selects the file node reading the output's cache, or the
// output node itself when no file node is attached.
class CmdSelectOutput : public MPxCommand {
public:
  static void* creator();
  ~CmdSelectOutput() override;
  MStatus doIt(const MArgList& argumentList) override;
  MStatus undoIt() override;
  MStatus redoIt() override;
  bool isUndoable() const override;

private:
  MSelectionList mSelection;
  MSelectionList mSelectionBefore;
};

// A version text of the engine or the linker as the command's result.
template <std::string (*Getter)()> class CmdGetEngineVersionData : public MPxCommand {
public:
  static void* creator() { return new CmdGetEngineVersionData; }
  ~CmdGetEngineVersionData() override = default;
  MStatus doIt(const MArgList&) override {
    setResult(MString(Getter().c_str()));
    return MStatus::kSuccess;
  }
  bool isUndoable() const override { return true; }
};

}  // namespace Details
}  // namespace Commands
}  // namespace Maya
}  // namespace Qor
