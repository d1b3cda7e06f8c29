/*
 * Lists and changes the files a node refers to, by one of two routes that answersItself() picks. A
 * plug-in node is asked through its own MPxNode methods, and the answers are copied out of Maya
 * tables into plain strings. Any other node is handled through its top-level file name attributes,
 * where the long name of the attribute serves as the key both for reading and for setting.
 */
#include "scene/externalfiles.h"

#include "dg/evaluation.h"
#include "dg/plugs.h"

#include <maya/MExternalContentInfoTable.h>
#include <maya/MExternalContentLocationTable.h>
#include <maya/MFnData.h>
#include <maya/MPxNode.h>
#include <maya/MStringArray.h>

#include <unistd.h>

namespace mimpl {

namespace {
// Plug-in nodes answer for themselves; built-in ones through their file name attributes.
bool answersItself(const Node& node) { return node.user && !node.type->plugin.empty(); }

// Top-level string attributes used as file names.
std::vector<Attribute*> fileNameAttributes(Node& node) {
  std::vector<Attribute*> out;
  for (Attribute* a : node.topLevelAttributes())
    if (a->usedAsFilename && a->kind == AttrKind::Typed && a->dataType == MFnData::kString) out.push_back(a);
  return out;
}

std::string text(Node& node, Attribute* a) { return readValue(PlugAddr{&node, pathOf(a)}).text; }
}  // namespace

std::vector<std::string> filesToArchive(Node& node) {
  std::vector<std::string> out;
  if (answersItself(node)) {
    MStringArray files;
    // What the node put into the array counts only when the call returns true; otherwise the list
    // stays empty.
    if (node.user->getFilesToArchive(files, false, false, false))
      for (unsigned int i = 0; i < files.length(); ++i) out.push_back(files[i].asChar());
    return out;
  }
  for (Attribute* a : fileNameAttributes(node))
    if (!text(node, a).empty()) out.push_back(text(node, a));
  return out;
}

std::vector<ExternalContent> externalContent(Node& node) {
  std::vector<ExternalContent> out;
  if (answersItself(node)) {
    MExternalContentInfoTable table;
    node.user->getExternalContent(table);
    for (unsigned int i = 0; i < table.length(); ++i) {
      MString key, unresolved, resolved, context;
      MStringArray roles;
      table.getEntry(i, key, unresolved, resolved, context, roles);
      // The context and the roles of an entry are read because getEntry() hands them out, but they
      // are not passed on.
      out.push_back({key.asChar(), unresolved.asChar(), resolved.asChar()});
    }
    return out;
  }
  for (Attribute* a : fileNameAttributes(node)) {
    std::string location = text(node, a);
    if (location.empty()) continue;
    // Resolved here means that the path exists; a relative one is tested against the working
    // directory of the process.
    out.push_back({a->longName, location, access(location.c_str(), F_OK) == 0 ? location : ""});
  }
  return out;
}

bool setExternalContent(Node& node, const std::vector<std::pair<std::string, std::string>>& locations) {
  if (answersItself(node)) {
    MExternalContentLocationTable table;
    for (auto& [key, location] : locations) table.addEntry(MString(key.c_str()), MString(location.c_str()));
    node.user->setExternalContent(table);
    return true;
  }
  bool any = false;
  for (Attribute* a : fileNameAttributes(node)) {
    // There is no break after a match, so with a duplicated key the last location wins. Keys that
    // match no attribute are passed over.
    for (auto& [key, location] : locations) {
      if (key != a->longName) continue;
      setValue(PlugAddr{&node, pathOf(a)}, Value::ofText(location));
      any = true;
    }
  }
  return any;
}

}  // namespace mimpl
