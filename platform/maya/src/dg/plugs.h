#pragma once
// Plug addressing: paths from attributes, children and elements, names and parsing of plug names.
#include "dg/node.h"

#include <string>

namespace mimpl {

// The plug of `attribute` on its own (array ancestors taken without an index).
Path pathOf(Attribute* attribute);
bool isArrayPlug(const PlugAddr& plug);
bool isElementPlug(const PlugAddr& plug);
bool isChildPlug(const PlugAddr& plug);
PlugAddr childPlug(const PlugAddr& plug, unsigned int index);
bool parentPlug(const PlugAddr& plug, PlugAddr& parent);
PlugAddr elementPlug(const PlugAddr& arrayPlug, int logicalIndex);
// The array plug an element plug belongs to.
PlugAddr arrayOfElement(const PlugAddr& element);
std::vector<int> existingElements(const PlugAddr& arrayPlug);
// The attribute name path: "attr", "attr[2]", "parent.child" (fullPath) or "child".
std::string plugPathName(const PlugAddr& plug, bool longNames, bool fullPath = false, bool indices = true);
std::string plugFullName(const PlugAddr& plug, bool longNames = false);

// Parses an attribute path such as "uvCoord", "uvCoord.u", "u", "ktv[3].kt", "ktv[0:2]" (the range is
// returned through rangeEnd) relative to `node`.
bool parseAttributePath(Node& node, const std::string& text, Path& path, std::string& error,
                        int* rangeEnd = nullptr);

}  // namespace mimpl
