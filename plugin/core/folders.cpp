/*
 * Derives the plug-in's folders from the environment and a MEL query, and creates folders one
 * level at a time.
 */
#include "core/folders.h"

#include <maya/MGlobal.h>

#include <cstdlib>
#include <sys/stat.h>

namespace Qor {
namespace Maya {
namespace Core {

std::string getApplicationFolder() {
  std::string base;
  // An empty MAYA_APP_DIR counts as unset; with no HOME either, the path is relative.
  if (const char* appDir = std::getenv("MAYA_APP_DIR"); appDir != nullptr && *appDir != '\0') {
    base = appDir;
  } else if (const char* home = std::getenv("HOME"); home != nullptr) {
    base = std::string(home) + "/maya";
  } else {
    base = "maya";
  }
  return base + "/" + "2018" + "/" + "morvane";
}

MString getWorkspaceRoot() {
  MString root;
  if (!MGlobal::executeCommand("workspace -q -rd", root)) return MString();
  return root;
}

void createFolder(const std::string& path) {
  if (!path.empty()) ::mkdir(path.c_str(), 0777);
}

void createFolderChain(const std::string& path) {
  // Starting at 1 skips the root slash: "/a/b/c" makes "/a", "/a/b", then "/a/b/c".
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    createFolder(path.substr(0, slash));
  createFolder(path);
}

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
