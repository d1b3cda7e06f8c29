#pragma once
// Maya modules: the .mod files in the folders of MAYA_MODULE_PATH (and MAYA_APP_DIR/modules,
// MAYA_APP_DIR/2018/modules) are read at start-up. Each module entry for this version and platform
// adds its plug-ins/, scripts/, icons/ and presets/ folders to MAYA_PLUG_IN_PATH, MAYA_SCRIPT_PATH,
// XBMLANGPATH and MAYA_PRESET_PATH, and applies its environment lines:
//   + [MAYAVERSION:2018] [PLATFORM:linux] NAME VERSION PATH    (PATH relative to the .mod file)
//   plug-ins: FOLDER | scripts: FOLDER | icons: FOLDER | presets: FOLDER   (relative to the module)
//   VAR = VALUE | VAR += VALUE | VAR := RELATIVE | VAR +:= RELATIVE
#include <string>
#include <vector>

namespace mimpl {

struct Module {
  std::string name, version, path, file;
};

// Reads every module file and updates the environment; returns the modules taken, in order.
// Lines that cannot be read are reported through `warnings` and skipped.
std::vector<Module> loadModules(std::vector<std::string>& warnings);
// The modules taken by the last loadModules.
const std::vector<Module>& loadedModules();

}  // namespace mimpl
