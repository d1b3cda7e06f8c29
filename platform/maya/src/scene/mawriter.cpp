/*
 * Builds the Maya ASCII text of the session's scene in memory and returns it; writing it to disk
 * is left to the caller. writeMayaAscii gathers the nodes once and goes over that list in several
 * passes: plug-in requirements, created nodes, default nodes, and connections last, so that both
 * ends exist when a connection names them. Within a node the definitions of dynamic attributes
 * come before the values. Outside numeric arrays, differs() decides which values deserve a line.
 */
#include "scene/mawriter.h"

#include "commands/helpers.h"
#include "dg/connections.h"
#include "dg/evaluation.h"
#include "dg/plugs.h"
#include "mel/value.h"
#include "system/session.h"

#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MTime.h>

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <sstream>

namespace mimpl {

std::string melQuote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

namespace {

// A value as Maya writes it: booleans as yes and no, integers without a point.
std::string number(const Attribute* a, double v) {
  if (a->numericType == MFnNumericData::kBoolean) return v != 0 ? "yes" : "no";
  // The cast drops the fraction toward zero, so 2.9 is written as 2.
  if (numericTypeIsIntegral(a->numericType)) return std::to_string(static_cast<long long>(v));
  return mel::formatFloat(v);
}

std::string flag(const char* name, bool on) { return std::string(" -") + name + (on ? " true" : " false"); }

// The addAttr lines that define a dynamic attribute (children after their parent, with -p).
void writeDefinition(std::ostream& out, const Attribute* a, const Attribute* parent) {
  out << "\taddAttr -ci true";
  if (!a->niceName.empty()) out << " -nn " << melQuote(a->niceName);
  out << " -sn " << melQuote(a->shortName) << " -ln " << melQuote(a->longName);
  if (a->kind == AttrKind::Typed) {
    out << " -dt " << melQuote(a->typeText());
  } else if (a->kind == AttrKind::Message) {
    out << " -at \"message\"";
  } else if (a->kind == AttrKind::Compound) {
    // The count announces the children, whose own addAttr lines follow from the recursion at the
    // end.
    out << " -at \"compound\" -nc " << a->children.size();
  } else {
    // Maya gives the default and the ranges before the type.
    if (a->isNumericLeaf() && a->defaultValue.kind == Value::Number && a->defaultValue.number != 0)
      out << " -dv " << (a->numericType == MFnNumericData::kBoolean ? "1" : number(a, a->defaultValue.number));
    if (a->hasMin) out << " -min " << mel::formatFloat(a->min);
    if (a->hasMax) out << " -max " << mel::formatFloat(a->max);
    if (a->hasSoftMin) out << " -smn " << mel::formatFloat(a->softMin);
    if (a->hasSoftMax) out << " -smx " << mel::formatFloat(a->softMax);
    out << " -at " << melQuote(a->typeText());
  }
  if (a->usedAsColor) out << " -uac";
  if (a->usedAsFilename) out << " -uaf";
  if (a->array) out << " -m";
  if (a->keyable) out << flag("k", true);
  if (a->hidden) out << flag("h", true);
  if (!a->storable) out << flag("s", false);
  if (!a->readable) out << flag("r", false);
  if (!a->writable) out << flag("w", false);
  for (auto& c : a->categories) out << " -ct " << melQuote(c);
  if (parent) out << " -p " << melQuote(parent->longName);
  out << ";\n";
  // The line of the parent is out by now, so -p can name it. A nested compound writes all its
  // children before its next sibling starts.
  for (auto& c : a->children) writeDefinition(out, c.get(), a);
}

// Whether a plug has a value of its own to write. One without a stored value has nothing to add to
// the default, and a connected one gets its value from its source. A value set explicitly to the
// default counts as unchanged.
bool differs(const PlugAddr& plug) {
  const Slot* s = plug.node->findSlot(plug.path);
  if (!s || !s->hasValue || s->source) return false;
  Attribute* a = plug.attribute();
  return s->value != a->defaultOrEmpty();
}

// An array of numbers or numeric compounds goes on one line per run of consecutive indices, as Maya
// writes it: setAttr -s SIZE ".ktv[0:2]" 1 0.2 12 0.8 24 0.5. False when the elements are not numeric
// or hold connected or locked plugs, which are written element by element.
bool writeNumericRuns(std::ostream& out, const PlugAddr& plug) {
  Attribute* a = plug.attribute();
  bool numeric = a->isNumericLeaf() || (!a->children.empty() && std::all_of(a->children.begin(), a->children.end(), [](auto& c) {
                                           return c->isNumericLeaf() && c->storable;
                                         }));
  std::vector<int> indices = existingElements(plug);
  // An empty array also returns false; the caller then loops over no elements and writes nothing.
  if (!numeric || indices.empty()) return false;
  // The leaves of the whole array are gathered and checked before the first output. A locked or
  // connected leaf in the last element can thus still return false with the stream untouched, and
  // the caller starts over element by element.
  std::vector<std::vector<PlugAddr>> elements;
  for (int index : indices) {
    std::vector<PlugAddr> leaves;
    numericLeaves(elementPlug(plug, index), leaves);
    for (auto& leaf : leaves) {
      const Slot* slot = leaf.node->findSlot(leaf.path);
      if (slot && (slot->source || slot->locked)) return false;
    }
    elements.push_back(std::move(leaves));
  }
  std::string name = plugPathName(plug, false, true, true);
  // Indices 0, 1, 2, 5 give two lines, [0:2] and [5]. Both carry -s 4, the number of elements in
  // the array and not the length of the run.
  for (size_t first = 0; first < indices.size();) {
    size_t last = first;
    while (last + 1 < indices.size() && indices[last + 1] == indices[last] + 1) ++last;
    out << "\tsetAttr -s " << indices.size() << " \"." << name << "[" << indices[first];
    if (last > first) out << ":" << indices[last];
    out << "]\"";
    // Unchanged leaves are written too, since the numbers are matched to plugs by position.
    // storedValue() is used because such a leaf may have no slot.
    for (size_t k = first; k <= last; ++k)
      for (auto& leaf : elements[k]) out << " " << number(leaf.attribute(), storedValue(leaf).number);
    out << ";\n";
    first = last + 1;
  }
  return true;
}

// Writes the setAttr lines of one plug and everything below it, calling itself for array elements
// and for the children of mixed compounds. The names start with a dot, so the lines apply to the
// node that the preceding createNode or select line made current.
void writeValues(std::ostream& out, const PlugAddr& plug) {
  Attribute* a = plug.attribute();
  // A message plug carries connections only. A plug that is not storable takes its whole subtree
  // out of the values.
  if (!a->storable || a->kind == AttrKind::Message) return;
  std::string name = "\"." + plugPathName(plug, false, true, true) + "\"";
  if (isArrayPlug(plug)) {
    if (writeNumericRuns(out, plug)) return;
    for (int index : existingElements(plug)) writeValues(out, elementPlug(plug, index));
    return;
  }
  const Slot* slot = plug.node->findSlot(plug.path);
  if (slot && slot->locked) out << "\tsetAttr -l on " << name << ";\n";
  if (a->kind == AttrKind::Typed) {
    if (!differs(plug)) return;
    const Slot* s = plug.node->findSlot(plug.path);
    if (a->dataType == MFnData::kString) {
      out << "\tsetAttr " << name << " -type \"string\" " << melQuote(s->value.text) << ";\n";
    } else if (a->dataType == MFnData::kStringArray) {
      out << "\tsetAttr " << name << " -type \"stringArray\" " << s->value.texts.size();
      for (auto& t : s->value.texts) out << " " << melQuote(t);
      out << ";\n";
    }
    return;
  }
  if (a->isNumericLeaf()) {
    // differs() is true only when the slot exists, so the pointer needs no test of its own.
    if (differs(plug)) out << "\tsetAttr " << name << " " << number(a, slot->value.number) << ";\n";
    return;
  }
  // A compound of numeric leaves goes on one line when any of them changed.
  bool allLeaves = !a->children.empty();
  // One child that is not numeric or not storable sends the compound to the child-by-child loop at
  // the end.
  for (auto& c : a->children) allLeaves = allLeaves && c->isNumericLeaf() && c->storable;
  if (allLeaves) {
    bool any = false;
    for (unsigned int i = 0; i < a->children.size(); ++i) any |= differs(childPlug(plug, i));
    if (!any) return;
    out << "\tsetAttr " << name;
    // The line needs a number for each child, changed or not: when only the second of three zeros
    // became 2, it reads 0 2 0.
    for (unsigned int i = 0; i < a->children.size(); ++i) {
      PlugAddr c = childPlug(plug, i);
      out << " " << number(c.attribute(), storedValue(c).number);
    }
    out << ";\n";
    return;
  }
  for (unsigned int i = 0; i < a->children.size(); ++i) writeValues(out, childPlug(plug, i));
}

// "Fri, Dec 18, 2026 11:40:00 PM" in local time, in English whatever the locale.
std::string modificationTime() {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // tm_year counts from 1900. The hour expression maps 0 to 12, 12 to 12 and 13 to 1, and the half
  // of the day is chosen separately.
  std::snprintf(text, sizeof text, "%s, %s %02d, %d %02d:%02d:%02d %s", days[local.tm_wday], months[local.tm_mon],
                local.tm_mday, local.tm_year + 1900, (local.tm_hour + 11) % 12 + 1, local.tm_min, local.tm_sec,
                local.tm_hour < 12 ? "AM" : "PM");
  return text;
}

std::string operatingSystem() {
  utsname system{};
  if (uname(&system) != 0) return "Linux";
  return std::string(system.sysname) + " " + system.release + " " + system.version + " " + system.machine;
}

// One line per plug-in whose node types the scene holds, naming those types, as Maya writes it:
// requires -nodeType "a" -nodeType "b" "plugin" "version";
void writeRequirements(std::ostream& out, const std::vector<NodePtr>& nodes) {
  // A vector of pairs keeps plug-ins and types in the order in which the nodes first use them; the
  // searches below keep out duplicates.
  std::vector<std::pair<std::string, std::vector<std::string>>> plugins;
  for (auto& n : nodes) {
    if (n->type->plugin.empty()) continue;
    auto it = std::find_if(plugins.begin(), plugins.end(), [&](auto& p) { return p.first == n->type->plugin; });
    if (it == plugins.end()) it = plugins.insert(plugins.end(), {n->type->plugin, {}});
    if (std::find(it->second.begin(), it->second.end(), n->type->name) == it->second.end()) it->second.push_back(n->type->name);
  }
  for (auto& [name, types] : plugins) {
    // The plug-in may not be found although the scene has nodes of its types; the line is still
    // written, with "Unknown" in place of the version.
    auto plugin = Session::get().plugins.find(name);
    out << "requires";
    for (auto& type : types) out << " -nodeType " << melQuote(type);
    out << " " << melQuote(name) << " " << melQuote(plugin ? plugin->version : "Unknown") << ";\n";
  }
}

void writeFileInfo(std::ostream& out) {
  const std::pair<const char*, std::string> standard[] = {
      {"application", "maya"}, {"product", "Maya 2018"}, {"version", "2018"},
      {"cutIdentifier", "201706261615-f9658c4cfc"}, {"osv", operatingSystem()}};
  for (auto& [key, value] : standard) out << "fileInfo " << melQuote(key) << " " << melQuote(value) << ";\n";
  for (auto& entry : Session::get().fileInfo) {
    const std::string& key = entry.first;
    // The standard keys are written from the table above, so a session entry such as "version" is
    // skipped and the key does not appear twice.
    bool isStandard = std::any_of(std::begin(standard), std::end(standard), [&](auto& s) { return key == s.first; });
    if (!isStandard) out << "fileInfo " << melQuote(key) << " " << melQuote(entry.second) << ";\n";
  }
}

void writeAttributes(std::ostream& out, Node& n) {
  // Definitions go first, because a setAttr on a dynamic attribute needs the attribute to exist.
  for (auto& a : n.dynamicAttributes) writeDefinition(out, a.get(), nullptr);
  for (Attribute* a : n.topLevelAttributes()) writeValues(out, PlugAddr{&n, pathOf(a)});
}

// The nodes every scene has are selected by name (":time1") and given what differs; the time node
// carries the current time.
void writeDefaultNode(std::ostream& out, Node& n, double currentTime) {
  // Collected apart so that the select line is written only when something follows it; an
  // untouched default node leaves no trace.
  std::ostringstream body;
  writeAttributes(body, n);
  if (n.type->name == "time") {
    // Written without asking differs(), so the time node appears in the file even when nothing on
    // it changed. Coming after its other values, these lines have the last word.
    for (const char* name : {"o", "unw"}) body << "\tsetAttr \"." << name << "\" " << mel::formatFloat(currentTime) << ";\n";
  }
  if (!body.str().empty()) out << "select -ne :" << n.name << ";\n" << body.str();
}

}  // namespace

std::string writeMayaAscii(const std::string& fileName) {
  Session& session = Session::get();
  std::ostringstream out;
  // Without a slash find_last_of() gives npos, and adding 1 wraps it to 0, which keeps the whole
  // name; "a/b/x.ma" gives "x.ma".
  std::string base = fileName.substr(fileName.find_last_of('/') + 1);
  // Nodes marked "do not write" (MPxNode::setDoNotWrite) leave no line in the file.
  std::vector<NodePtr> nodes;
  for (auto& n : session.scene.nodes())
    if (!n->doNotWrite) nodes.push_back(n);
  out << "//Maya ASCII 2018 scene\n//Name: " << base << "\n";
  out << "//Last modified: " << modificationTime() << "\n//Codeset: UTF-8\n";
  out << "requires maya \"2018\";\n";
  writeRequirements(out, nodes);
  out << "currentUnit -l centimeter -a degree -t film;\n";
  writeFileInfo(out);
  for (auto& n : nodes) {
    // Maya already has these nodes in a new scene, so they are not created but selected in the
    // next pass.
    if (n->isDefault) continue;
    out << "createNode " << n->type->name << " -n " << melQuote(n->name) << ";\n";
    writeAttributes(out, *n);
  }
  double time = session.currentTime.as(MTime::uiUnit());
  for (auto& n : nodes)
    if (n->isDefault) writeDefaultNode(out, *n, time);
  for (auto& n : nodes) {
    // Connections are found from the destination side, where the slot holds its source, so each is
    // written once.
    for (auto& [path, slot] : n->slots) {
      // A source marked "do not write" has no createNode line, so a connection from it would name
      // a node absent from the file.
      if (!slot.source || slot.source->node->doNotWrite) continue;
      const PlugAddr& s = *slot.source;
      PlugAddr d{n.get(), path};
      std::string source = melQuote((s.node->isDefault ? ":" : "") + plugFullName(s));
      // An element on a default node is written as its array with -na, which makes Maya take the
      // next available index. The index held here could already be taken in the scene that reads
      // the file.
      if (n->isDefault && isElementPlug(d)) {
        out << "connectAttr " << source << " " << melQuote(":" + plugFullName(arrayOfElement(d))) << " -na;\n";
      } else {
        out << "connectAttr " << source << " " << melQuote(plugFullName(d)) << ";\n";
      }
    }
  }
  out << "// End of " << base << "\n";
  return out.str();
}

}  // namespace mimpl
