#pragma once
// Shared pieces of the built-in commands: finding nodes and plugs by name, and a base class for
// commands whose changes go through one MDGModifier.
#include "dg/node.h"

#include <maya/MDGModifier.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>

#include <string>
#include <vector>

namespace mimpl {

// The node of that name; shows "No object matches name: NAME" when there is none.
NodePtr findNode(const std::string& name, bool report = true);
// A plug "node.attr"; ".attr" names an attribute of the first selected node (as scene files do).
bool findPlug(const std::string& name, PlugRef& plug, bool report = true);
MPlug toMPlug(const PlugRef& plug);
// The numeric leaves of a plug in order (the plug itself when it is a leaf).
void numericLeaves(const PlugAddr& plug, std::vector<PlugAddr>& out);
// The name an attribute is shown with: its nice name, else one derived from the long name as Maya
// does ("inputColor" -> "Input Color").
std::string niceNameOf(const Attribute& attribute);
MPlug toMPlug(const PlugAddr& plug);
// While a scene file is read, a node line (createNode, select -ne) that failed leaves no node selected,
// so that the lines meant for that node ('setAttr ".a" ...') fail instead of changing the one before.
void leaveNoSceneTarget();

// A command whose changes live in one modifier: undo and redo replay it.
class ModifierCommand : public MPxCommand {
 public:
  MStatus undoIt() override;
  MStatus redoIt() override;
  bool isUndoable() const override { return true; }

 protected:
  MDGModifier mModifier;
};

// A command that changes the active selection: undo and redo swap the lists.
class SelectionChange {
 public:
  void apply(const MSelectionList& after);
  void undo();
  void redo();

 private:
  MSelectionList mBefore, mAfter;
};

}  // namespace mimpl
