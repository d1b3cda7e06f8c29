#pragma once
// The interface elements that MEL creates: windows, layouts, controls, menus and menu items, kept as
// a tree of named elements with their properties (no widgets are drawn). Paths are Maya's:
// "window1|columnLayout1|button1". Batch mode has no interface.
#include "mel/value.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mimpl {

struct UiElement {
  std::string kind;  // the command that made it: "window", "columnLayout", "button", "menuItem", ...
  std::string name;  // the last part of the path
  std::string path;
  std::string parent;  // empty for windows
  std::map<std::string, mel::Value> values;  // by long flag name without "-"
  std::vector<std::string> children;         // paths, in creation order
  bool container = false;                    // windows and layouts hold controls; menus hold items
  unsigned long serial = 0;                   // unique in the session: a rebuilt element of the same path differs
};

class UiModel {
 public:
  UiModel();
  // Makes an element of `kind` named `wanted` (or KIND1, KIND2, ...) under `parent` (empty: the current
  // layout, or the current menu for menu items); empty with `error` set on failure.
  std::string create(const std::string& kind, const std::string& wanted, const std::string& parent, bool container,
                     std::string& error);
  // By full path, or by name when that is unique.
  UiElement* find(const std::string& nameOrPath);
  // Deletes the element and everything under it; false when there is none.
  bool remove(const std::string& nameOrPath);
  // setParent: a layout (or menu, with `menu`), ".." for the parent of the current one; false when
  // there is no such element.
  bool setParent(const std::string& target, bool menu);
  const std::string& currentLayout() const { return mLayout; }
  const std::string& currentMenu() const { return mMenu; }
  // The tree under `root` (every window when empty), one element a line, indented by depth, with its
  // label or title and what `detail` adds for it.
  using Detail = std::function<std::string(const UiElement&)>;
  std::string dump(const std::string& root, const Detail& detail = {}) const;
  // Forgets every element except the main window.
  void clear();

  // Answers that the next dialogs give, as a user would (hostDialogAnswer): the button pressed, the
  // text typed into a prompt, or the files chosen.
  struct Answer {
    std::string button;
    std::string text;
  };
  std::vector<Answer> answers;
  std::string promptText;  // what the last promptDialog returned as its text

  // The attribute editor being built by an AE<type>Template procedure (hostAttributeEditor), and the
  // one on show: its -callCustom replace procedures run when it switches to another node of the type.
  struct CustomControl {
    std::string replaceProcedure;
    std::vector<std::string> attributes;
    std::string layout;  // where the controls were made
  };
  struct EditorBuild {
    std::string node;  // the node it shows; empty when none is being built (or shown)
    std::string type;
    std::vector<std::string> shown, suppressed;
    std::vector<CustomControl> customs;
  };
  EditorBuild editor, editorShown;

 private:
  std::string uniqueName(const std::string& kind);
  void dumpElement(const UiElement& element, int depth, const Detail& detail, std::string& out) const;
  std::map<std::string, UiElement> mElements;  // by path
  std::vector<std::string> mRoots;
  std::string mLayout, mMenu;
  std::map<std::string, int> mCounters;
  unsigned long mLastSerial = 0;
};

}  // namespace mimpl
