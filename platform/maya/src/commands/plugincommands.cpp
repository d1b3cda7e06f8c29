// loadPlugin, unloadPlugin, pluginInfo.
#include "commands/builtins.h"
#include "system/session.h"

#include <maya/MArgDatabase.h>
#include <maya/MSyntax.h>

namespace mimpl {

namespace {

// Loads one or more plug-ins in the order given and returns their names. The first failure ends
// the command; plug-ins loaded before it stay loaded, and no list is returned.
class LoadPluginCommand : public MPxCommand {
 public:
  static void* creator() { return new LoadPluginCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-qt", "-quiet");
    s.setObjectType(MSyntax::kStringObjects, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray names;
    db.getObjects(names);
    MStringArray loaded;
    for (unsigned int i = 0; i < names.length(); ++i) {
      std::string name, error;
      // The call fills name when it succeeds and error when it fails. The result therefore holds
      // the names the plug-in manager reports, which may differ from the arguments.
      if (!Session::get().plugins.load(names[i].asChar(), name, error)) {
        Session::get().log.error(error);
        return MStatus::kFailure;
      }
      loaded.append(MString(name.c_str()));
    }
    setResult(loaded);
    return MStatus::kSuccess;
  }
};

// Unloads the named plug-ins in order. As with loading, a failure stops the loop and what was done
// before it is not reversed.
class UnloadPluginCommand : public MPxCommand {
 public:
  static void* creator() { return new UnloadPluginCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.addFlag("-f", "-force");
    s.setObjectType(MSyntax::kStringObjects, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    MStringArray names;
    db.getObjects(names);
    for (unsigned int i = 0; i < names.length(); ++i) {
      std::string error;
      // -force is only handed on; whether a plug-in may be unloaded is decided by the plug-in
      // manager, which also words the error.
      if (!Session::get().plugins.unload(names[i].asChar(), db.isFlagSet("-f"), error)) {
        Session::get().log.error(error);
        return MStatus::kFailure;
      }
    }
    // Returns the arguments as they were given, unlike loadPlugin, which returns reported names.
    setResult(names);
    return MStatus::kSuccess;
  }
};

// Answers questions about plug-ins. The order of the tests matters: -listPlugins needs no name,
// -loaded needs a name but no loaded plug-in, and the remaining flags need the plug-in itself.
class PluginInfoCommand : public MPxCommand {
 public:
  static void* creator() { return new PluginInfoCommand; }
  static MSyntax syntax() {
    MSyntax s;
    s.enableQuery();
    s.addFlag("-l", "-loaded");
    s.addFlag("-v", "-version");
    s.addFlag("-vd", "-vendor");
    s.addFlag("-p", "-path");
    s.addFlag("-c", "-command");
    s.addFlag("-dn", "-dependNode");
    s.addFlag("-ls", "-listPlugins");
    s.setObjectType(MSyntax::kStringObjects, 0, 1);
    return s;
  }
  MStatus doIt(const MArgList& args) override {
    MStatus status;
    MArgDatabase db(syntax(), args, &status);
    if (!status) return status;
    Session& session = Session::get();
    if (db.isFlagSet("-ls")) {
      MStringArray out;
      for (auto& p : session.plugins.loaded()) out.append(MString(p->name.c_str()));
      setResult(out);
      return MStatus::kSuccess;
    }
    MStringArray names;
    db.getObjects(names);
    if (names.length() == 0) {
      session.log.error("pluginInfo: name a plug-in.");
      return MStatus::kFailure;
    }
    auto plugin = session.plugins.find(names[0].asChar());
    // Has to come before the null check below, because for -loaded a plug-in that is not found is
    // the answer false and not an error.
    if (db.isFlagSet("-l")) {
      setResult(plugin != nullptr);
      return MStatus::kSuccess;
    }
    if (!plugin) {
      session.log.error(std::string("Plug-in \"") + names[0].asChar() + "\" is not loaded.");
      return MStatus::kFailure;
    }
    // From here on plugin is not null. These tests do not exclude one another, and a later
    // setResult replaces an earlier one: -version together with -path gives the path.
    if (db.isFlagSet("-v")) setResult(MString(plugin->version.c_str()));
    if (db.isFlagSet("-vd")) setResult(MString(plugin->vendor.c_str()));
    if (db.isFlagSet("-p")) setResult(MString(plugin->path.c_str()));
    auto list = [&](const std::vector<std::string>& items) {
      MStringArray out;
      for (auto& i : items) out.append(MString(i.c_str()));
      setResult(out);
    };
    if (db.isFlagSet("-c")) list(plugin->commands);
    if (db.isFlagSet("-dn")) list(plugin->nodeTypes);
    return MStatus::kSuccess;
  }
};

}  // namespace

// Like the other built-in commands, these are registered with an empty plugin field.
void registerPluginCommands(CommandRegistry& registry) {
  registry.add({"loadPlugin", LoadPluginCommand::creator, LoadPluginCommand::syntax, ""});
  registry.add({"unloadPlugin", UnloadPluginCommand::creator, UnloadPluginCommand::syntax, ""});
  registry.add({"pluginInfo", PluginInfoCommand::creator, PluginInfoCommand::syntax, ""});
}

}  // namespace mimpl
