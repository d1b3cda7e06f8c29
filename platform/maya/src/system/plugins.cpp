#include "system/plugins.h"

#include "system/session.h"

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace mimpl {

namespace {
bool isFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return path;
  return std::string(buffer) + "/" + path;
}

using EntryPoint = MStatus (*)(MObject);
}  // namespace

PluginManager::~PluginManager() {
  for (auto& p : mLoaded)
    if (p->handle) dlclose(p->handle);
}

std::string PluginManager::pluginName(const std::string& nameOrPath) {
  std::string base = nameOrPath.substr(nameOrPath.find_last_of('/') + 1);
  if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0) base.resize(base.size() - 3);
  return base;
}

std::string PluginManager::locate(const std::string& nameOrPath) const {
  std::vector<std::string> candidates;
  std::string file = nameOrPath;
  bool hasSuffix = file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0;
  if (nameOrPath.find('/') != std::string::npos) {
    candidates.push_back(nameOrPath);
    if (!hasSuffix) candidates.push_back(nameOrPath + ".so");
  } else {
    const char* env = std::getenv("MAYA_PLUG_IN_PATH");
    std::string list = env ? env : "";
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::string dir = list.substr(start, end - start);
      if (!dir.empty()) {
        candidates.push_back(dir + "/" + file);
        if (!hasSuffix) candidates.push_back(dir + "/" + file + ".so");
      }
      start = end + 1;
    }
    candidates.push_back(file);
    if (!hasSuffix) candidates.push_back(file + ".so");
  }
  for (auto& c : candidates)
    if (isFile(c)) return absolute(c);
  return "";
}

PluginPtr PluginManager::find(const std::string& name) const {
  std::string n = pluginName(name);
  for (auto& p : mLoaded)
    if (p->name == n || p->path == name) return p;
  return nullptr;
}

bool PluginManager::load(const std::string& nameOrPath, std::string& loadedName, std::string& error) {
  if (PluginPtr existing = find(nameOrPath)) {
    loadedName = existing->name;
    return true;
  }
  std::string path = locate(nameOrPath);
  if (path.empty()) {
    error = "Plug-in, \"" + nameOrPath + "\", was not found on MAYA_PLUG_IN_PATH.";
    return false;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "Unable to dynamically load : " + path + "\n" + (why ? why : "");
    return false;
  }
  auto init = reinterpret_cast<EntryPoint>(dlsym(handle, "initializePlugin"));
  auto uninit = reinterpret_cast<EntryPoint>(dlsym(handle, "uninitializePlugin"));
  if (!init || !uninit) {
    dlclose(handle);
    error = "Plug-in \"" + path + "\" has no initializePlugin or uninitializePlugin entry point.";
    return false;
  }
  auto plugin = std::make_shared<Plugin>();
  plugin->name = pluginName(path);
  plugin->path = path;
  plugin->loadPath = path.substr(0, path.find_last_of('/'));
  plugin->handle = handle;
  mLoaded.push_back(plugin);
  for (auto& hook : loadHooks) hook(handle);
  PluginPtr outer = current;
  current = plugin;
  MStatus status = init(MObject(plugin));
  current = outer;
  if (!status) {
    error = "initializePlugin function failed (" + plugin->name + ")";
    return false;
  }
  loadedName = plugin->name;
  runUiProcedure(plugin->uiCreate, plugin->uiCreateBatch);
  return true;
}

void PluginManager::runUiProcedure(const std::string& interactive, const std::string& batch) {
  Session& session = Session::get();
  const std::string& procedure = session.state == MGlobal::kInteractive ? interactive : batch;
  if (procedure.empty()) return;
  // A name that is not a procedure name fails like an unknown procedure.
  bool identifier = std::all_of(procedure.begin(), procedure.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  }) && !std::isdigit(static_cast<unsigned char>(procedure[0]));
  if (!identifier) {
    session.log.error("Cannot find procedure \"" + procedure + "\".");
    return;
  }
  session.execute(procedure + ";", nullptr, false);
}

void PluginManager::releaseRegistrations(Plugin& plugin) {
  Session& session = Session::get();
  for (auto& hook : releaseHooks) hook(plugin.name);
  for (auto& command : plugin.commands) session.commands.remove(command);
  plugin.commands.clear();
  for (auto& translator : plugin.translators) session.translators.remove(translator);
  plugin.translators.clear();
  for (auto& typeName : plugin.nodeTypes) {
    NodeType* type = session.types.find(typeName);
    if (!type) continue;
    type->retireInstances();
    session.types.remove(type);
  }
  plugin.nodeTypes.clear();
  std::vector<MCallbackId> left = session.callbacks.registeredFrom(plugin.path);
  if (!left.empty()) {
    session.log.warning("Plug-in \"" + plugin.name + "\" left " + std::to_string(left.size()) +
                        " callback(s) registered; they have been removed.");
    for (MCallbackId id : left) session.callbacks.remove(id);
  }
}

bool PluginManager::unload(const std::string& name, bool force, std::string& error) {
  PluginPtr plugin = find(name);
  if (!plugin) {
    error = "Plug-in \"" + name + "\" is not loaded.";
    return false;
  }
  Session& session = Session::get();
  if (!force) {
    for (auto& node : session.scene.nodes()) {
      if (node->type && node->type->plugin == plugin->name) {
        error = "Cannot unload plug-in \"" + plugin->name + "\": node \"" + node->name + "\" of type \"" +
                node->type->name + "\" is still in use.";
        return false;
      }
    }
  }
  runUiProcedure(plugin->uiDelete, plugin->uiDeleteBatch);
  // Commands of the plug-in kept for undo would call into the unloaded library.
  session.undo.flush();
  auto uninit = reinterpret_cast<EntryPoint>(dlsym(plugin->handle, "uninitializePlugin"));
  PluginPtr outer = current;
  current = plugin;
  MStatus status = uninit ? uninit(MObject(plugin)) : MStatus(MStatus::kFailure);
  current = outer;
  if (!status) session.log.warning("uninitializePlugin function failed (" + plugin->name + ")");
  releaseRegistrations(*plugin);
  mLoaded.erase(std::find(mLoaded.begin(), mLoaded.end(), plugin));
  dlclose(plugin->handle);
  plugin->handle = nullptr;
  return true;
}

void PluginManager::unloadAll() {
  while (!mLoaded.empty()) {
    std::string error;
    unload(mLoaded.back()->name, true, error);
  }
}

}  // namespace mimpl
