/*
 * Keeps the interface as a flat map from full path to element, with the tree expressed by each
 * element's parent path and list of child paths, so both sides must change together. Elements
 * without a parent are also listed as roots, which is where a full dump starts. Creating an
 * element moves the current layout or menu, and later calls that name no parent build on that
 * state. Removing an element has to repair the same state, since it is held as plain paths.
 */
#include "system/uimodel.h"

#include <algorithm>
#include <cctype>

namespace mimpl {

namespace {
const char* const kMainWindow = "MayaWindow";

// Letters, digits and underscores only, not starting with a digit. This also keeps "|" out of
// names, so it can only be a separator in a path.
bool validName(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}
}  // namespace

UiModel::UiModel() { clear(); }

// The name counters and the last serial are left running: if window3 was the last generated window
// name, the next one after a clear is window4. The main window is put back as a root, but it does
// not become the current layout.
void UiModel::clear() {
  mElements.clear();
  mRoots.clear();
  mLayout.clear();
  mMenu.clear();
  UiElement main;
  main.kind = "window";
  main.name = main.path = kMainWindow;
  main.container = true;
  mElements[main.path] = main;
  mRoots.push_back(main.path);
}

// Each kind has its own counter, which only goes up, so the number of a deleted element is not
// handed out again. A candidate that the user already took by hand is skipped: with button1
// present, the first unnamed button is button2.
std::string UiModel::uniqueName(const std::string& kind) {
  for (;;) {
    std::string candidate = kind + std::to_string(++mCounters[kind]);
    if (!find(candidate)) return candidate;
  }
}

std::string UiModel::create(const std::string& kind, const std::string& wanted, const std::string& parent,
                            bool container, std::string& error) {
  bool top = kind == "window";
  bool item = kind == "menuItem";
  bool menu = kind == "menu" || kind == "popupMenu" || kind == "optionMenu";
  // Menus are not items, so without a parent they go to the current layout like any control.
  std::string under = parent.empty() ? (top ? "" : item ? mMenu : mLayout) : parent;
  if (!parent.empty()) {
    UiElement* p = find(parent);
    if (!p) {
      error = "Object's parent '" + parent + "' not found.";
      return "";
    }
    // The parent may be given by its bare name, but children are keyed by full path, so the path
    // found replaces it.
    under = p->path;
  }
  if (!top && under.empty()) {
    error = item ? "No menu to put the menu item in; create or set a menu first." : "No layout or window to put the control in.";
    return "";
  }
  std::string name = wanted.empty() ? uniqueName(kind) : wanted;
  if (!validName(name)) {
    error = "Invalid object name '" + name + "'.";
    return "";
  }
  // A columnLayout under window1 becomes "window1|columnLayout1"; a button created next without a
  // parent becomes "window1|columnLayout1|button1".
  std::string path = under.empty() ? name : under + "|" + name;
  // Controls under different parents may share a name, as only the full path has to be free. For a
  // window the bare name is looked up across the tree as well.
  if (mElements.count(path) || (top && find(name))) {
    error = "Object's name '" + name + "' is not unique.";
    return "";
  }
  UiElement element;
  element.kind = kind;
  element.name = name;
  element.path = path;
  element.parent = under;
  element.container = container;
  element.serial = ++mLastSerial;
  mElements[path] = element;
  if (under.empty()) mRoots.push_back(path);
  else mElements[under].children.push_back(path);
  // New windows and layouts become the parent of what follows; new menus take the items that follow.
  if (container && !menu) mLayout = path;
  if (menu) mMenu = path;
  return path;
}

UiElement* UiModel::find(const std::string& nameOrPath) {
  auto exact = mElements.find(nameOrPath);
  if (exact != mElements.end()) return &exact->second;
  // Only bare names are searched for below; a path with a separator either matches exactly or not
  // at all.
  if (nameOrPath.find('|') != std::string::npos) return nullptr;
  UiElement* found = nullptr;
  for (auto& [path, element] : mElements) {
    if (element.name != nameOrPath) continue;
    if (found) return nullptr;  // not unique
    found = &element;
  }
  return found;
}

bool UiModel::remove(const std::string& nameOrPath) {
  UiElement* element = find(nameOrPath);
  // The main window cannot be deleted, so that root is present at all times.
  if (!element || element->path == kMainWindow) return false;
  std::string path = element->path, parent = element->parent;
  std::vector<std::string> doomed{path};
  // The list grows while it is walked: each element adds its children behind it until the whole
  // subtree is collected. Nothing is erased before that, because the children lists are still
  // being read.
  for (size_t k = 0; k < doomed.size(); ++k)
    for (auto& child : mElements[doomed[k]].children) doomed.push_back(child);
  for (auto& d : doomed) mElements.erase(d);
  if (parent.empty()) mRoots.erase(std::remove(mRoots.begin(), mRoots.end(), path), mRoots.end());
  else {
    auto& siblings = mElements[parent].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), path), siblings.end());
  }
  // The separator is part of the prefix, so deleting window1 does not count window10 as inside it.
  auto inside = [&](const std::string& p) { return p == path || p.rfind(path + "|", 0) == 0; };
  // The current layout falls back to the parent of what was deleted, which is empty for a window.
  // The current menu has no such fallback and must be set or created again.
  if (inside(mLayout)) mLayout = parent;
  if (inside(mMenu)) mMenu.clear();
  return true;
}

bool UiModel::setParent(const std::string& target, bool menu) {
  std::string& current = menu ? mMenu : mLayout;
  if (target == "..") {
    // Going up from a window leaves the current path empty, and a further ".." then fails because
    // no element has an empty path.
    auto it = mElements.find(current);
    if (it == mElements.end()) return false;
    current = it->second.parent;
    return true;
  }
  UiElement* element = find(target);
  if (!element || !element->container) return false;
  current = element->path;
  return true;
}

void UiModel::dumpElement(const UiElement& element, int depth, const Detail& detail, std::string& out) const {
  out += std::string(static_cast<size_t>(depth) * 2, ' ') + element.kind + " " + element.name;
  for (const char* key : {"title", "label"}) {
    auto it = element.values.find(key);
    if (it != element.values.end()) out += " \"" + it->second.asString() + "\"";
  }
  if (detail) out += detail(element);
  out += "\n";
  for (auto& child : element.children) dumpElement(mElements.at(child), depth + 1, detail, out);
}

std::string UiModel::dump(const std::string& root, const Detail& detail) const {
  std::string out;
  if (!root.empty()) {
    // The root must be a full path here, unlike in find; an unknown one gives an empty text.
    auto it = mElements.find(root);
    if (it != mElements.end()) dumpElement(it->second, 0, detail, out);
    return out;
  }
  for (auto& r : mRoots) dumpElement(mElements.at(r), 0, detail, out);
  return out;
}

}  // namespace mimpl
