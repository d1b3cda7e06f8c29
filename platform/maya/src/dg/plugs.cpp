/*
 * Builds, takes apart, names and parses plug addresses, each a node plus a path of steps from the
 * outermost attribute down. A step's index stays -1 until an array element is picked, so the last
 * step decides whether a plug is a whole array or one element. Helpers that derive a plug work on
 * a copy and leave their input alone. parseAttributePath turns text into a path, with splitIndex
 * reading each dotted part and pathOf supplying the ancestors of the first attribute; plugPathName
 * goes the other way.
 */
#include "dg/plugs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace mimpl {

// Climbs the parent links and inserts at the front, so the path runs from the root down: for child
// u of uvCoord it is uvCoord, then u. A null attribute gives an empty path.
Path pathOf(Attribute* attribute) {
  Path path;
  for (Attribute* a = attribute; a; a = a->parent) path.insert(path.begin(), PathStep{a, -1});
  return path;
}

bool isArrayPlug(const PlugAddr& p) { return !p.path.empty() && p.path.back().attribute->array && p.path.back().index < 0; }
bool isElementPlug(const PlugAddr& p) { return !p.path.empty() && p.path.back().index >= 0; }
bool isChildPlug(const PlugAddr& p) { return p.path.size() > 1; }

// An index past the last child returns the plug itself, not an error, so callers must check the
// range first.
PlugAddr childPlug(const PlugAddr& p, unsigned int i) {
  PlugAddr c = p;
  Attribute* a = p.attribute();
  if (a && i < a->children.size()) c.path.push_back(PathStep{a->children[i].get(), -1});
  return c;
}

// An element is not a level of its own: the parent of ktv[3].kt is ktv[3], index kept, and ktv[3]
// has no parent here. `parent` is untouched on false.
bool parentPlug(const PlugAddr& p, PlugAddr& parent) {
  if (p.path.size() < 2) return false;
  parent = p;
  parent.path.pop_back();
  return true;
}

PlugAddr elementPlug(const PlugAddr& arrayPlug, int index) {
  PlugAddr e = arrayPlug;
  if (!e.path.empty()) e.path.back().index = index;
  return e;
}

PlugAddr arrayOfElement(const PlugAddr& element) {
  PlugAddr a = element;
  if (!a.path.empty()) a.path.back().index = -1;
  return a;
}

// Returns the logical indices recorded on the array's slot, so gaps in the numbering stay gaps.
// Without a node or a slot the list is empty.
std::vector<int> existingElements(const PlugAddr& arrayPlug) {
  const Slot* s = arrayPlug.node ? arrayPlug.node->findSlot(arrayPlug.path) : nullptr;
  if (!s) return {};
  return std::vector<int>(s->elements.begin(), s->elements.end());
}

std::string plugPathName(const PlugAddr& p, bool longNames, bool fullPath, bool indices) {
  std::string out;
  // For an empty path the subtraction wraps to a huge number, but the loop then has no steps and
  // the name is empty.
  size_t first = fullPath ? 0 : p.path.size() - 1;
  // Without the full path, indices of array ancestors are still needed to name the plug.
  for (size_t i = 0; i < p.path.size(); ++i) {
    const PathStep& step = p.path[i];
    bool named = i >= first;
    // In short form ktv[3].kt keeps its indexed ancestor, while uvCoord.u becomes just "u".
    if (!named && !(indices && step.index >= 0)) continue;
    if (!named) {
      out += (longNames ? step.attribute->longName : step.attribute->shortName);
    } else {
      out += (longNames ? step.attribute->longName : step.attribute->shortName);
    }
    if (indices && step.index >= 0) out += "[" + std::to_string(step.index) + "]";
    if (i + 1 < p.path.size()) out += ".";
  }
  return out;
}

std::string plugFullName(const PlugAddr& p, bool longNames) {
  return (p.node ? p.node->name : std::string()) + "." + plugPathName(p, longNames, false, true);
}

namespace {
bool splitIndex(const std::string& part, std::string& name, int& index, int& rangeEnd, bool& hasIndex) {
  hasIndex = false;
  index = -1;
  rangeEnd = -1;
  size_t open = part.find('[');
  if (open == std::string::npos) {
    name = part;
    return !name.empty();
  }
  if (part.back() != ']') return false;
  name = part.substr(0, open);
  // The 2 stands for both brackets: in "ktv[0:2]" open is 3 and the size 8, leaving the 3
  // characters "0:2".
  std::string inside = part.substr(open + 1, part.size() - open - 2);
  size_t colon = inside.find(':');
  auto parseInt = [](const std::string& t, int& v) {
    // Nine digits always fit a 32-bit int. A sign fails the digit test, so a parsed index is never
    // negative and cannot be mistaken for the -1 marker.
    if (t.empty() || t.size() > 9) return false;
    for (char c : t)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = std::atoi(t.c_str());
    return true;
  };
  if (colon == std::string::npos) {
    if (!parseInt(inside, index)) return false;
  } else {
    if (!parseInt(inside.substr(0, colon), index) || !parseInt(inside.substr(colon + 1), rangeEnd)) return false;
    if (rangeEnd < index) return false;
  }
  hasIndex = true;
  return !name.empty();
}
}  // namespace

bool parseAttributePath(Node& node, const std::string& text, Path& path, std::string& error, int* rangeEnd) {
  path.clear();
  if (rangeEnd) *rangeEnd = -1;
  std::vector<std::string> parts;
  size_t start = 0;
  // Running one step past the end flushes the last part. Empty text or a doubled dot yields an
  // empty part, which splitIndex rejects.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string name;
    int index, end;
    bool hasIndex;
    if (!splitIndex(parts[k], name, index, end, hasIndex)) {
      error = "Invalid attribute name '" + text + "'";
      return false;
    }
    if (end >= 0) {
      // A range is accepted only on the last part and only when the caller can receive it. For
      // "ktv[0:2]" the path gets index 0 and rangeEnd gets 2.
      if (k + 1 != parts.size() || !rangeEnd) {
        error = "Invalid attribute name '" + text + "'";
        return false;
      }
      *rangeEnd = end;
    }
    Attribute* a = nullptr;
    if (k == 0) {
      a = node.findAttribute(name);
      // Taking the ancestors along lets a bare child name give the same path as its dotted form.
      if (a) path = pathOf(a);
    } else {
      Attribute* parent = path.back().attribute;
      for (auto& c : parent->children)
        if (c->longName == name || c->shortName == name) a = c.get();
      if (a) path.push_back(PathStep{a, -1});
    }
    if (!a) {
      error = "No attribute '" + name + "' on node '" + node.name + "'";
      return false;
    }
    if (hasIndex) {
      if (!a->array) {
        error = "Attribute '" + name + "' is not an array";
        return false;
      }
      path.back().index = index;
    }
  }
  return !path.empty();
}

}  // namespace mimpl
