/*
 * Finds nodes and plugs by name, derives the names attributes are shown with, and carries out
 * undoable changes of the selection. The lookups work on the current session, using its scene,
 * active selection and log. A plug name is resolved to a PlugRef, which toMPlug wraps for the Maya
 * API. The selection is shared state here: names that start with a dot depend on it, and
 * leaveNoSceneTarget empties it to make such names fail.
 */
#include "commands/helpers.h"

#include "dg/plugs.h"
#include "system/session.h"

#include <maya/MGlobal.h>

#include <cctype>

namespace mimpl {

// With report false a missing node gives null silently, for callers that only want to know whether
// it exists.
NodePtr findNode(const std::string& name, bool report) {
  NodePtr node = Session::get().scene.find(name);
  if (!node && report) Session::get().log.error("No object matches name: " + name);
  return node;
}

// The plug may be used only after true is returned: its node is set last, while parsing may
// already have written to its path.
bool findPlug(const std::string& name, PlugRef& plug, bool report) {
  Session& session = Session::get();
  size_t dot = name.find('.');
  if (dot == std::string::npos) {
    if (report) session.log.error("No object matches name: " + name);
    return false;
  }
  NodePtr node;
  if (dot == 0) {
    MObject first;
    if (session.activeSelection.length() > 0) session.activeSelection.getDependNode(0, first);
    // If the selection is empty or its first item is not a node, no node comes out of the cast and
    // the check below rejects the name.
    node = std::dynamic_pointer_cast<Node>(first.impl());
  } else {
    node = session.scene.find(name.substr(0, dot));
  }
  // A node can still be held by a pointer after leaving the scene, so having one is not enough.
  if (!node || !node->inScene) {
    if (report) session.log.error("No object matches name: " + name);
    return false;
  }
  std::string error;
  // Everything after the first dot is the attribute path: "pCube1.t.tx" looks up "t.tx" on pCube1.
  // The parser's own error text is not shown; the user gets the same message as for a missing
  // node.
  if (!parseAttributePath(*node, name.substr(dot + 1), plug.path, error)) {
    if (report) session.log.error("No object matches name: " + name);
    return false;
  }
  plug.node = node;
  return true;
}

// "inputColor" -> "Input Color", "outUV" -> "Out UV", as Maya derives nice names.
namespace {
// A space goes before a capital that follows a small letter and before the first digit of a
// number, so "uvSet2" becomes "Uv Set 2". Capitals in a row stay together.
std::string derivedNiceName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // The casts matter because the character functions are undefined for negative values, which a
    // plain char can have outside ASCII.
    bool upper = std::isupper(static_cast<unsigned char>(c));
    bool previousLower = i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]));
    bool digitStart = i > 0 && std::isdigit(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(name[i - 1]));
    // An underscore turns into one space, even when several follow each other, and gives nothing
    // at the start. The letter after it keeps its case: "my_attr" becomes "My attr".
    if (c == '_') {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    if (i > 0 && ((upper && previousLower) || digitStart) && out.back() != ' ') out += ' ';
    out += i == 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
  }
  return out;
}
}  // namespace

std::string niceNameOf(const Attribute& attribute) {
  return attribute.niceName.empty() ? derivedNiceName(attribute.longName) : attribute.niceName;
}

// Compounds are entered depth first in child order. Leaves are appended to out without clearing
// it, so a caller can collect several plugs in one list.
void numericLeaves(const PlugAddr& plug, std::vector<PlugAddr>& out) {
  Attribute* a = plug.attribute();
  if (a->isNumericLeaf()) {
    out.push_back(plug);
    return;
  }
  for (unsigned int i = 0; i < a->children.size(); ++i) numericLeaves(childPlug(plug, i), out);
}

// The MPlug gets its own copy of the reference, so the caller may change or drop the one passed
// in.
MPlug toMPlug(const PlugRef& plug) { return MPlug(std::make_shared<const PlugRef>(plug)); }
MPlug toMPlug(const PlugAddr& plug) {
  // The address is turned into a reference that holds the node through its shared pointer.
  PlugRef r{plug.node->self(), plug.path};
  return toMPlug(r);
}

MStatus ModifierCommand::undoIt() { return mModifier.undoIt(); }
MStatus ModifierCommand::redoIt() { return mModifier.doIt(); }

void SelectionChange::apply(const MSelectionList& after) {
  // The old selection has to be saved before the new one is set, or undo would have nothing to
  // return to. Undo and redo rely on apply having run first.
  MGlobal::getActiveSelectionList(mBefore);
  mAfter = after;
  MGlobal::setActiveSelectionList(mAfter);
}
void SelectionChange::undo() { MGlobal::setActiveSelectionList(mBefore); }
void SelectionChange::redo() { MGlobal::setActiveSelectionList(mAfter); }

void leaveNoSceneTarget() {
  Session& session = Session::get();
  // Outside of file reading this does nothing, so a failed command typed by the user keeps the
  // selection.
  if (!session.readingFile.empty()) session.activeSelection.clear();
}

}  // namespace mimpl
