// file, requires, fileInfo, currentUnit, relationship: scenes as Maya ASCII, other formats through file
// translators.
#include "anim/animcurve.h"
#include "commands/builtins.h"
#include "mel/interpreter.h"
#include "scene/externalfiles.h"
#include "scene/mawriter.h"
#include "system/atomicfile.h"
#include "system/session.h"
#include "system/textfile.h"

#include <maya/MArgDatabase.h>
#include <maya/MFileObject.h>
#include <maya/MSceneMessage.h>
#include <maya/MSyntax.h>

#include <algorithm>

namespace mimpl {

namespace {

// The workspace root is put in front as it is, with no separator added, so it must end in "/":
// "/proj/" and "a.ma" give "/proj/a.ma". An empty path stays empty, which lets callers still
// detect a missing name.
std::string absolutePath(const std::string& path) {
  Session& session = Session::get();
  if (path.empty() || path[0] == '/') return path;
  return session.workspaceRoot.empty() ? path : session.workspaceRoot + path;
}

// Scenes being read, innermost last: a scene that imports itself is refused instead of recursing.
std::vector<std::string>& scenesBeingRead() {
  // One list for the whole process, because a nested read arrives through a new file command that
  // knows nothing of its caller. readScene pushes and pops it in pairs.
  static std::vector<std::string> reading;
  return reading;
}

// Runs a scene file's MEL with undo off and the reading folder set; the file fails when any line did.
bool readScene(const std::string& path) {
  Session& session = Session::get();
  auto& reading = scenesBeingRead();
  // The whole chain is searched, so indirect loops are caught too: when a.ma imports b.ma and b.ma
  // imports a.ma, the list holds both at the third read and it is refused. Importing the same file
  // twice in a row is fine, as the first read has been popped by then.
  if (std::find(reading.begin(), reading.end(), path) != reading.end()) {
    session.log.error("The file " + path + " imports itself; it is not read again.");
    return false;
  }
  std::string text, error;
  if (!readTextFile(path, text, error)) {
    session.log.error(error);
    return false;
  }
  // With start position 0, rfind tests only for a prefix, so the header must be the very first
  // bytes of the file.
  if (text.rfind("//Maya ASCII", 0) != 0) {
    session.log.error("File is not a Maya ASCII scene: " + path);
    return false;
  }
  // Kept so that a scene imported by another scene hands the outer file's name back when it is
  // done.
  std::string outerReading = session.readingFile;
  session.readingFile = path;
  session.callbacks.fireScene(MSceneMessage::kBeforeFileRead);
  reading.push_back(path);
  // As Maya does, a line that fails is shown and the rest of the scene is read.
  bool ok = session.execute(text, nullptr, false, path, true);
  reading.pop_back();
  // Fired after a failed read as well, and while readingFile still names this file, so callbacks
  // can ask which file was read.
  session.callbacks.fireScene(MSceneMessage::kAfterFileRead);
  session.readingFile = outerReading;
  if (!ok) {
    session.log.warning("Errors have occurred while reading this scene that may result in data loss. "
                        "Please check the Script Editor for details.");
    session.log.error("Error reading file: " + path);
  }
  return ok;
}

// Bytes of a file's start that translators are shown to identify it.
constexpr size_t kIdentifyBytes = 4096;

// The buffer is cut down to the bytes actually read, so a 100-byte file gives a 100-byte head and
// an empty file an empty one, both with true. False means that the file could not be opened.
bool readFileHead(const std::string& path, std::string& head) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  head.resize(kIdentifyBytes);
  head.resize(std::fread(head.data(), 1, head.size(), file));
  std::fclose(file);
  return true;
}

// The translator for a file: the one -type names, else the first that identifies the file; null
// for the Maya ASCII reader. False, with a message, for a type nothing reads.
bool chooseTranslator(const std::string& type, const std::string& path, const std::string& head,
                      const TranslatorEntry*& chosen) {
  Session& session = Session::get();
  chosen = nullptr;
  // The built-in format is not looked up among the translators; true with a null choice is how
  // callers are told to use readScene.
  if (type == "mayaAscii") return true;
  if (!type.empty()) {
    // A type named by the user is taken at its word: the file's contents are not consulted.
    chosen = session.translators.find(type);
    if (!chosen) session.log.error("file: unknown file type \"" + type + "\".");
    return chosen != nullptr;
  }
  // When no translator recognises the file, chosen is null and readScene gets it, where the header
  // check rejects anything that is not Maya ASCII.
  chosen = session.translators.identify(path, head);
  return true;
}

// Runs a translator's reader with the file being read tracked, as the scene reader does.
bool readWithTranslator(const TranslatorEntry& entry, const std::string& path, const std::string& options,
                        MPxFileTranslator::FileAccessMode mode) {
  Session& session = Session::get();
  // Copied so that the messages after reader() do not depend on the registry entry still being
  // there once the translator's code has run.
  std::string name = entry.name;
  std::unique_ptr<MPxFileTranslator> translator = makeTranslator(entry);
  // haveReadMethod is false unless a translator overrides it, so one that only writes is refused
  // before any session state is touched.
  if (!translator || !translator->haveReadMethod()) {
    session.log.error("file: the \"" + name + "\" translator cannot read files.");
    return false;
  }
  MFileObject file;
  file.setRawFullName(path.c_str());
  // Both values are saved and put back, whatever the reader returns, because a read can start
  // inside another: the outer one must find its own file and mode again.
  std::string outerReading = session.readingFile;
  MPxFileTranslator::FileAccessMode outerMode = session.translators.currentMode;
  session.readingFile = path;
  session.translators.currentMode = mode;
  // Options given on the command replace the translator's defaults as a whole; the two strings are
  // not merged.
  MStatus status = translator->reader(file, (options.empty() ? entry.defaultOptions : options).c_str(), mode);
  session.readingFile = outerReading;
  session.translators.currentMode = outerMode;
  if (!status) session.log.error("file: the \"" + name + "\" translator could not read \"" + path + "\".");
  return static_cast<bool>(status);
}

// Empties the session to an untitled scene. The before callback still sees the old scene in full,
// and the after callback sees the new one with its default nodes.
void newScene() {
  Session& session = Session::get();
  session.callbacks.fireScene(MSceneMessage::kBeforeNew);
  // The undo history goes before the nodes do, since its entries can refer to nodes that are about
  // to disappear. The selection is emptied early for the same reason.
  session.undo.flush();
  session.activeSelection.clear();
  session.scene.clear();
  // Clearing takes the default nodes too, so they have to be made again before any file is read
  // into the scene.
  session.scene.ensureDefaultNodes();
  session.sceneFile.clear();
  session.fileInfo.clear();
  // Frame 1 in whatever time unit the interface uses now; the unit itself is not reset.
  session.currentTime = MTime(1.0, MTime::uiUnit());
  session.callbacks.fireScene(MSceneMessage::kAfterNew);
}

// The new-scene callbacks fire nested between the open ones. The old scene is gone before reading
// starts, so a failed open does not bring it back, and the after callback and the SceneOpened
// event fire in that case too.
bool openScene(const std::string& path, const TranslatorEntry* translator, const std::string& options) {
  Session& session = Session::get();
  session.callbacks.fireScene(MSceneMessage::kBeforeOpen);
  newScene();
  // A scene read by a translator stays untitled, so that saving never writes over its source.
  session.sceneFile = translator ? "" : path;
  bool ok = translator ? readWithTranslator(*translator, path, options, MPxFileTranslator::kOpenAccessMode)
                       : readScene(path);
  // The select commands in a Maya ASCII file leave nodes selected; an opened scene starts with
  // nothing selected.
  session.activeSelection.clear();
  // Sets the time to the value it already has, but through setCurrentTime and with the scene's
  // nodes in place; newScene only assigned the field.
  setCurrentTime(session.currentTime);
  session.callbacks.fireScene(MSceneMessage::kAfterOpen);
  session.callbacks.fireEvent("SceneOpened");
  return ok;
}

// Unlike openScene this adds to the current scene: the scene's name and the undo history are left
// alone here, and so is whatever selection the read leaves behind.
bool importScene(const std::string& path, const TranslatorEntry* translator, const std::string& options) {
  Session& session = Session::get();
  session.callbacks.fireScene(MSceneMessage::kBeforeImport);
  bool ok = translator ? readWithTranslator(*translator, path, options, MPxFileTranslator::kImportAccessMode)
                       : readScene(path);
  session.callbacks.fireScene(MSceneMessage::kAfterImport);
  return ok;
}

// When several actions are given, the first in doIt's order wins: query, -newFile, -rename, -save,
// and then -open before -import. For example, -rename with -save only renames, so a script needs
// two calls.
class FileCommand : public MPxCommand {
 public:
  static void* creator() { return new FileCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-new", "-newFile");
    s.addFlag("-o", "-open");
    s.addFlag("-s", "-save");
    s.addFlag("-rn", "-rename", MSyntax::kString);
    s.addFlag("-i", "-import");
    s.addFlag("-typ", "-type", MSyntax::kString);
    s.addFlag("-f", "-force");
    s.addFlag("-sn", "-sceneName");
    s.addFlag("-pmt", "-prompt", MSyntax::kBoolean);
    s.addFlag("-op", "-options", MSyntax::kString);
    s.addFlag("-iv", "-ignoreVersion");
    s.addFlag("-l", "-list");
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    MStringArray objects;
    db.getObjects(objects);
    std::string path = objects.length() ? absolutePath(objects[0].asChar()) : "";
    if (db.isQuery()) {
      if (db.isFlagSet("-sn")) setResult(MString(session.sceneFile.c_str()));
      if (db.isFlagSet("-l")) setResult(sceneFiles());
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-new")) {
      newScene();
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-rn")) {
      MString name;
      db.getFlagArgument("-rn", 0, name);
      // Only the name in the session changes; nothing is written or moved on disk until a later
      // -save.
      session.sceneFile = absolutePath(name.asChar());
      setResult(MString(session.sceneFile.c_str()));
      return MStatus::kSuccess;
    }
    if (db.isFlagSet("-s")) return save(db);
    if (db.isFlagSet("-o") || db.isFlagSet("-i")) {
      bool open = db.isFlagSet("-o");
      if (path.empty()) {
        session.log.error(std::string("file: ") + (open ? "-open" : "-import") + " needs a file name.");
        return MStatus::kFailure;
      }
      std::string head;
      // Reading the head also proves that the file opens. This and the choice of translator come
      // before openScene, so a wrong path or an unknown type leaves the current scene untouched.
      if (!readFileHead(path, head)) {
        session.log.error("File not found: " + path);
        return MStatus::kFailure;
      }
      MString type, options;
      db.getFlagArgument("-typ", 0, type);
      db.getFlagArgument("-op", 0, options);
      const TranslatorEntry* translator = nullptr;
      if (!chooseTranslator(type.asChar(), path, head, translator)) return MStatus::kFailure;
      bool ok = open ? openScene(path, translator, options.asChar()) : importScene(path, translator, options.asChar());
      if (!ok) return MStatus::kFailure;
      // Only -open gives the path back; -import succeeds without a result.
      if (open) setResult(MString(path.c_str()));
      return MStatus::kSuccess;
    }
    session.log.error("file: no action given (-new, -open, -save, -rename or -import).");
    return MStatus::kFailure;
  }

 private:
  // The scene file and every file its nodes use, each once, in scene order.
  static MStringArray sceneFiles() {
    Session& session = Session::get();
    std::vector<std::string> files;
    // An untitled scene has no file of its own to list, so the result then starts with the files
    // of its nodes.
    if (!session.sceneFile.empty()) files.push_back(session.sceneFile);
    for (auto& node : session.scene.nodes())
      for (auto& f : filesToArchive(*node))
        if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
    MStringArray out;
    for (auto& f : files) out.append(MString(f.c_str()));
    return out;
  }
  MStatus save(const MArgDatabase& db) {
    Session& session = Session::get();
    MString type = "mayaAscii";
    // Without -type the call leaves the preset "mayaAscii" in place, so a plain -save passes the
    // check below.
    db.getFlagArgument("-typ", 0, type);
    if (type != "mayaAscii") {
      session.log.error(std::string("file: the file type \"") + type.asChar() + "\" is not supported; use \"mayaAscii\".");
      return MStatus::kFailure;
    }
    // This is also where a scene opened through a translator ends up, as openScene leaves it
    // without a name.
    if (session.sceneFile.empty()) {
      session.log.error("file: the scene has no name; use file -rename first.");
      return MStatus::kFailure;
    }
    // Copied before the callbacks run, so one that renames the scene does not redirect this save.
    std::string path = session.sceneFile;
    session.callbacks.fireScene(MSceneMessage::kBeforeSave);
    // Written beside the target and renamed over it, so a failed write never loses the old file.
    std::string error;
    // The text is generated after the before-save callbacks, so changes they make to the scene are
    // in the file. The after-save callback fires only when the write succeeded.
    if (!writeFileAtomically(path, writeMayaAscii(path), error)) {
      session.log.error("Could not save file: " + path + " (" + error + ")");
      return MStatus::kFailure;
    }
    session.callbacks.fireScene(MSceneMessage::kAfterSave);
    setResult(MString(path.c_str()));
    return MStatus::kSuccess;
  }
};

// requires maya "2018"; requires "plugin" "version"; requires -nodeType "type"... "plugin" "version";
class RequiresCommand : public MPxCommand {
 public:
  static void* creator() { return new RequiresCommand; }
  static MSyntax syntax() {
    MSyntax s;
    // The type names are taken up by these flags so that they do not count as objects; the plug-in
    // is the first object and would be misread otherwise.
    s.addFlag("-nodeType", "-nodeType", MSyntax::kString);
    s.makeFlagMultiUse("-nodeType");
    s.addFlag("-dataType", "-dataType", MSyntax::kString);
    s.makeFlagMultiUse("-dataType");
    s.setObjectType(MSyntax::kStringObjects, 1, 2);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray objects;
    db.getObjects(objects);
    // The syntax demands at least one object, so the first exists once parsing has succeeded.
    std::string plugin = objects[0].asChar();
    if (plugin == "maya") return MStatus::kSuccess;
    std::string name, error;
    // A plug-in that does not load gives a warning and still success: a failing line would make
    // readScene report the whole scene as failed.
    if (!Session::get().plugins.load(plugin, name, error)) {
      Session::get().log.warning("The scene requires the plug-in \"" + plugin + "\": " + error);
    }
    return MStatus::kSuccess;
  }
};

// relationship "link" ... : light and shadow linking, which scenes carry and this host does not render.
class RelationshipCommand : public MPxCommand {
 public:
  static void* creator() { return new RelationshipCommand; }
  // Takes any arguments and succeeds, so that these lines do not make readScene count the scene as
  // failed.
  MStatus doIt(const MArgList&) override { return MStatus::kSuccess; }
};

// fileInfo KEY VALUE keeps an entry that is saved with the scene; fileInfo -q KEY gives its value,
// fileInfo -q every key and value in turn, fileInfo -rm KEY removes it.
class FileInfoCommand : public MPxCommand {
 public:
  static void* creator() { return new FileInfoCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-rm", "-remove", MSyntax::kString);
    s.setObjectType(MSyntax::kStringObjects, 0, 2);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    auto& entries = Session::get().fileInfo;
    MStringArray objects;
    db.getObjects(objects);
    // A linear search that yields the end when the key is missing. Removing and setting both use
    // it, which keeps each key to one entry.
    auto entry = [&](const std::string& key) {
      return std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.first == key; });
    };
    if (db.isFlagSet("-rm")) {
      // Removing a key that is not there is not an error.
      auto it = entry(db.flagArgumentString("-rm", 0).asChar());
      if (it != entries.end()) entries.erase(it);
      return MStatus::kSuccess;
    }
    if (db.isQuery()) {
      MStringArray result;
      // With entries a=1 and b=2, a plain query gives a, 1, b, 2 and a query for b gives just 2.
      // An unknown key gives an empty list, not a failure.
      for (auto& [key, value] : entries) {
        if (objects.length() && key != objects[0].asChar()) continue;
        if (!objects.length()) result.append(MString(key.c_str()));
        result.append(MString(value.c_str()));
      }
      setResult(result);
      return MStatus::kSuccess;
    }
    if (objects.length() != 2) {
      Session::get().log.error("fileInfo: give a key and its value.");
      return MStatus::kFailure;
    }
    // An existing key is overwritten in place and keeps its position; a new one goes to the end.
    auto it = entry(objects[0].asChar());
    if (it != entries.end()) it->second = objects[1].asChar();
    else entries.emplace_back(objects[0].asChar(), objects[1].asChar());
    return MStatus::kSuccess;
  }
};

class CurrentUnitCommand : public MPxCommand {
 public:
  static void* creator() { return new CurrentUnitCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-l", "-linear", MSyntax::kString);
    s.addFlag("-a", "-angle", MSyntax::kString);
    s.addFlag("-t", "-time", MSyntax::kString);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    // Indexed by MTime::Unit, so the order must follow that enum and there must be a name for each
    // unit below kLast: "film" at index 6 stands for unit 6. Index 0 is the invalid unit, which is
    // why the search below starts at 1.
    const char* names[] = {"", "hour", "min", "sec", "millisec", "game", "film", "pal", "ntsc", "show", "palf", "ntscf"};
    if (db.isQuery()) {
      setResult(MString(names[MTime::uiUnit()]));
      return MStatus::kSuccess;
    }
    MString unit;
    if (db.getFlagArgument("-t", 0, unit)) {
      for (int i = 1; i < MTime::kLast; ++i) {
        if (unit == names[i]) {
          MTime::setUIUnit(static_cast<MTime::Unit>(i));
          return MStatus::kSuccess;
        }
      }
      Session::get().log.error(std::string("currentUnit: unknown time unit \"") + unit.asChar() + "\".");
      return MStatus::kFailure;
    }
    return MStatus::kSuccess;
  }
};

}  // namespace

void registerFileCommands(CommandRegistry& registry) {
  registry.add({"file", FileCommand::creator, FileCommand::syntax, ""});
  registry.add({"requires", RequiresCommand::creator, RequiresCommand::syntax, ""});
  registry.add({"fileInfo", FileInfoCommand::creator, FileInfoCommand::syntax, ""});
  registry.add({"relationship", RelationshipCommand::creator, nullptr, ""});
  registry.add({"currentUnit", CurrentUnitCommand::creator, CurrentUnitCommand::syntax, ""});
}

}  // namespace mimpl
