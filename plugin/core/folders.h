// The folders the plug-in reads and writes: Maya's application folder, the workspace root.
#pragma once

#include <maya/MString.h>

#include <string>

namespace Qor {
namespace Maya {
namespace Core {

// MAYA_APP_DIR (or $HOME/maya when unset, as Maya does) + "/2018/morvane".
std::string getApplicationFolder();
// Result of "workspace -q -rd" (ends in "/"), empty when the command fails.
MString getWorkspaceRoot();
// mkdir with 0777 (and the umask); an existing folder or a failure is ignored.
void createFolder(const std::string& path);
// Creates the folder and every missing parent.
void createFolderChain(const std::string& path);

}  // namespace Core
}  // namespace Maya
}  // namespace Qor
