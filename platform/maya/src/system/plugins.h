#pragma once
// Plug-in libraries: finding them on MAYA_PLUG_IN_PATH, loading with dlopen, initialising and
// uninitialising them.
#include "dg/object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mimpl {

struct Plugin : Object {
  std::string name;      // file name without ".so"
  std::string path;      // full path of the library
  std::string loadPath;  // its folder
  std::string vendor = "Unknown", version = "Unknown", apiVersion = "Any";
  void* handle = nullptr;
  std::vector<std::string> nodeTypes;
  std::vector<std::string> commands;
  std::vector<std::string> translators;
  // MFnPlugin::registerUI's procedures, run after a successful load and before unloading.
  std::string uiCreate, uiDelete, uiCreateBatch, uiDeleteBatch;
  MFn::Type apiType() const override { return MFn::kPlugin; }
};

using PluginPtr = std::shared_ptr<Plugin>;

class PluginManager {
 public:
  ~PluginManager();
  // Loads by name (searched on MAYA_PLUG_IN_PATH) or path. An already loaded plug-in succeeds quietly.
  // When initializePlugin fails the load fails, but the library stays loaded with everything it
  // registered, as in Maya; unloading it later runs uninitializePlugin as usual.
  bool load(const std::string& nameOrPath, std::string& loadedName, std::string& error);
  // Unloads; refuses while nodes of its types exist unless `force`.
  bool unload(const std::string& name, bool force, std::string& error);
  void unloadAll();
  PluginPtr find(const std::string& name) const;
  const std::vector<PluginPtr>& loaded() const { return mLoaded; }
  // The plug-in whose initializePlugin or uninitializePlugin is running.
  PluginPtr current;
  // Called with a plug-in's name when what it registered is released, for registries kept by other
  // libraries (viewport overrides, drop callbacks); they remove what the plug-in left behind.
  std::vector<std::function<void(const std::string&)>> releaseHooks;
  // Called with the library's dlopen handle before its initializePlugin runs (Qt starts here for
  // plug-ins that need it).
  std::vector<std::function<void(void*)>> loadHooks;

  static std::string pluginName(const std::string& nameOrPath);

 private:
  std::string locate(const std::string& nameOrPath) const;
  // Runs the interface procedure registered for the session's mode, if any.
  static void runUiProcedure(const std::string& interactive, const std::string& batch);
  void releaseRegistrations(Plugin& plugin);
  std::vector<PluginPtr> mLoaded;
};

}  // namespace mimpl
