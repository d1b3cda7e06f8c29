// filePathEditor: lists the files nodes refer to and moves them, through the nodes' external content.
//   filePathEditor -query -listDirectories ""            folders of every referenced file
//   filePathEditor -query -listFiles DIR [-withAttribute] file names in DIR ("" for every file, with
//                                                         its folder), with "node.key" after each
//   filePathEditor -repath DIR NODE.KEY...               same file name, new folder
//   filePathEditor -replaceString OLD NEW NODE.KEY...     text replaced in the location
#include "commands/builtins.h"
#include "commands/helpers.h"
#include "scene/externalfiles.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <algorithm>

namespace mimpl {

namespace {

// "tex/wood/a.png" gives "tex/wood", with no slash at the end; a bare "a.png" gives an empty
// folder.
std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}
// Without a slash, find_last_of returns npos and adding 1 wraps it to 0, so a bare name comes back
// whole.
std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class FilePathEditorCommand : public MPxCommand {
 public:
  static void* creator() { return new FilePathEditorCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-ld", "-listDirectories", MSyntax::kString);
    s.addFlag("-lf", "-listFiles", MSyntax::kString);
    s.addFlag("-wa", "-withAttribute");
    s.addFlag("-r", "-repath", MSyntax::kString);
    s.addFlag("-rs", "-replaceString", MSyntax::kString, MSyntax::kString);
    s.addFlag("-f", "-force");
    // The folder is given in query mode too.
    s.makeFlagQueryWithFullArgs("-lf", false);
    s.makeFlagQueryWithFullArgs("-ld", false);
    // Objects are taken as plain strings because "node.key" need not be the name of a plug. The
    // minimum of 0 lets queries run without objects; doIt checks the count itself when editing.
    s.setObjectType(MSyntax::kStringObjects, 0);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    // A query leaves here, so the edit flags and objects below matter in edit mode only.
    if (db.isQuery()) return list(db);
    MStringArray objects;
    db.getObjects(objects);
    MString folder, before, after;
    bool repath = db.getFlagArgument("-r", 0, folder) == MStatus::kSuccess;
    bool replace = db.getFlagArgument("-rs", 0, before) == MStatus::kSuccess && db.getFlagArgument("-rs", 1, after);
    // The two flags being equal covers both wrong cases at once: neither edit was given, or both
    // were.
    if (repath == replace || objects.length() == 0) {
      session.log.error("filePathEditor: use -repath DIR or -replaceString OLD NEW with NODE.KEY objects.");
      return MStatus::kFailure;
    }
    for (unsigned int i = 0; i < objects.length(); ++i) {
      std::string object = objects[i].asChar();
      // The split is at the first dot, so "file1.a.b" means node "file1" and key "a.b". Without a
      // dot, the whole text is the node name and the key stays empty.
      size_t dot = object.find('.');
      NodePtr node = findNode(object.substr(0, dot));
      if (!node) return MStatus::kFailure;
      std::string key = dot == std::string::npos ? "" : object.substr(dot + 1);
      std::vector<std::pair<std::string, std::string>> locations;
      for (auto& entry : externalContent(*node)) {
        // An empty key takes every entry of the node, so naming just the node moves all its files.
        if (!key.empty() && entry.key != key) continue;
        // The edit starts from the unresolved location, the same text that list() reports, so what
        // a script reads from a query is what gets changed here.
        std::string location = entry.unresolved;
        if (repath) {
          std::string target = folder.asChar();
          // A slash is added only where the folder lacks one: "/tex" and "/tex/" both turn
          // "old/a.png" into "/tex/a.png". An empty folder leaves just the file name.
          location = (target.empty() || target.back() == '/' ? target : target + "/") + fileNameOf(location);
        } else {
          // An empty search text would match at every position, so it is skipped. After a match
          // the search resumes behind the inserted text, which lets a replacement contain the text
          // it replaces: with "a" to "aa", "x/a" becomes "x/aa" and the search goes on at 4, the
          // end, instead of matching again.
          for (size_t at = 0; before.length() && (at = location.find(before.asChar(), at)) != std::string::npos;
               at += after.length())
            location.replace(at, before.length(), after.asChar());
        }
        // The entry is added even when the replacement found nothing, so an empty list below means
        // that the node has no entry for the key, not that the text was missing.
        locations.emplace_back(entry.key, location);
      }
      if (locations.empty()) {
        session.log.error("filePathEditor: " + object + " refers to no file.");
        return MStatus::kFailure;
      }
      // The new locations of one node are handed over together, each paired with the key it came
      // from.
      setExternalContent(*node, locations);
    }
    return MStatus::kSuccess;
  }

 private:
  MStatus list(const MArgDatabase& db) {
    Session& session = Session::get();
    MString folder;
    // -listFiles decides the form of the answer: when both query flags are given, files are listed
    // and -listDirectories is ignored.
    bool files = db.getFlagArgument("-lf", 0, folder) == MStatus::kSuccess;
    if (!files && !db.isFlagSet("-ld")) {
      session.log.error("filePathEditor: query -listDirectories or -listFiles.");
      return MStatus::kFailure;
    }
    // Slashes at the end are dropped because folderOf returns none: "tex/" has to become "tex" to
    // equal the folder of "tex/a.png".
    std::string wanted = folder.asChar();
    while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
    MStringArray out;
    std::vector<std::string> seen;
    for (auto& node : session.scene.nodes()) {
      for (auto& entry : externalContent(*node)) {
        std::string dir = folderOf(entry.unresolved);
        if (!files) {
          // Each folder is reported once, in the order in which the scene's nodes first mention
          // it.
          if (std::find(seen.begin(), seen.end(), dir) == seen.end()) seen.push_back(dir), out.append(MString(dir.c_str()));
          continue;
        }
        if (!wanted.empty() && dir != wanted) continue;
        // With a folder given the caller already knows it, so the bare file name is enough;
        // without one the whole location is returned.
        out.append(MString((wanted.empty() ? entry.unresolved : fileNameOf(entry.unresolved)).c_str()));
        // The answer then alternates between file and "node.key", two strings for each file. The
        // second string has the form that -repath and -replaceString take as an object.
        if (db.isFlagSet("-wa")) out.append(MString((node->name + "." + entry.key).c_str()));
      }
    }
    setResult(out);
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerFilePathEditorCommand(CommandRegistry& registry) {
  registry.add({"filePathEditor", FilePathEditorCommand::creator, FilePathEditorCommand::syntax, ""});
}

}  // namespace mimpl
