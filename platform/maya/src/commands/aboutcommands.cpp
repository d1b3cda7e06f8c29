// about and internalVar: what scripts ask about the application and its folders.
#include "commands/builtins.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

#include <cstdlib>

namespace mimpl {

namespace {

// about -batch | -version | -apiVersion | -product | -application | -linux | -windows | -macOS |
// -operatingSystem | -qtVersion
class AboutCommand : public MPxCommand {
 public:
  static void* creator() { return new AboutCommand; }
  // Used twice: the registry gets this function, and doIt calls it to parse its own arguments, so
  // a flag added here reaches both.
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-b", "-batch");
    s.addFlag("-v", "-version");
    s.addFlag("-api", "-apiVersion");
    s.addFlag("-p", "-product");
    s.addFlag("-a", "-application");
    s.addFlag("-li", "-linux");
    s.addFlag("-nt", "-windows");
    s.addFlag("-mac", "-macOS");
    s.addFlag("-os", "-operatingSystem");
    s.addFlag("-qt", "-qtVersion");
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    // The chain answers one question per call and its order decides which: -batch together with
    // -version returns just the batch state.
    if (db.isFlagSet("-b")) setResult(session.state == MGlobal::kBatch);
    else if (db.isFlagSet("-v")) setResult(MString("2018"));
    else if (db.isFlagSet("-api")) setResult(MAYA_API_VERSION);
    else if (db.isFlagSet("-p")) setResult(MString("Maya 2018"));
    else if (db.isFlagSet("-a")) setResult(MString("maya"));
    else if (db.isFlagSet("-li")) setResult(true);
    else if (db.isFlagSet("-nt") || db.isFlagSet("-mac")) setResult(false);
    else if (db.isFlagSet("-os")) setResult(MString("linux64"));
    else if (db.isFlagSet("-qt")) setResult(MString("5.6.1"));
    else {
      // Reached when none of the flags above was given; a call without flags is an error, not an
      // empty answer.
      session.log.error("about: name what to ask (-batch, -version, -apiVersion, -operatingSystem, ...).");
      return MStatus::kFailure;
    }
    return MStatus::kSuccess;
  }
};

// internalVar -userAppDir | -userScriptDir | -userPrefDir | -userPresetsDir | -userShelfDir |
// -userBitmapsDir | -userTmpDir | -userWorkspaceDir: folders with a trailing "/".
class InternalVarCommand : public MPxCommand {
 public:
  static void* creator() { return new InternalVarCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-uad", "-userAppDir");
    s.addFlag("-usd", "-userScriptDir");
    s.addFlag("-upd", "-userPrefDir");
    s.addFlag("-ups", "-userPresetsDir");
    s.addFlag("-ush", "-userShelfDir");
    s.addFlag("-ubd", "-userBitmapsDir");
    s.addFlag("-utd", "-userTmpDir");
    s.addFlag("-uwd", "-userWorkspaceDir");
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    // An unset variable counts as an empty string, because building a std::string from a null
    // pointer is undefined. With /data/maya, root is "/data/maya/" and the shelf folder
    // "/data/maya/2018/prefs/shelves/".
    const char* app = std::getenv("MAYA_APP_DIR");
    std::string root = std::string(app ? app : "") + "/";
    std::string version = root + "2018/";
    // Built anew on each call, so a change in the environment shows up at the next one. The keys
    // must match the short names in syntax(), and TMPDIR is tested for null before it is turned
    // into a string.
    const std::pair<const char*, std::string> folders[] = {
        {"-uad", root},
        {"-usd", version + "scripts/"},
        {"-upd", version + "prefs/"},
        {"-ups", version + "presets/"},
        {"-ush", version + "prefs/shelves/"},
        {"-ubd", version + "prefs/icons/"},
        {"-utd", std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/"},
        {"-uwd", root + "projects/"}};
    // The first table entry whose flag is set wins, whatever the order on the command line. The
    // path is returned as text, with no check that the folder exists.
    for (auto& [flag, folder] : folders) {
      if (!db.isFlagSet(flag)) continue;
      setResult(MString(folder.c_str()));
      return MStatus::kSuccess;
    }
    Session::get().log.error("internalVar: name a folder (-userAppDir, -userScriptDir, -userPrefDir, ...).");
    return MStatus::kFailure;
  }
};

}  // namespace

// Adds both commands to the registry, each with the function that makes a command object and the
// one that describes its flags.
void registerAboutCommands(CommandRegistry& registry) {
  registry.add({"about", AboutCommand::creator, AboutCommand::syntax, ""});
  registry.add({"internalVar", InternalVarCommand::creator, InternalVarCommand::syntax, ""});
}

}  // namespace mimpl
