#pragma once
// Where MEL scripts are found: the folders of MAYA_SCRIPT_PATH, then the user's script folders
// (MAYA_APP_DIR/2018/scripts, MAYA_APP_DIR/scripts) and the project's scripts folder.
#include <string>
#include <vector>

namespace mimpl {

std::vector<std::string> scriptFolders();
// The readable file `name` (a bare name or a path) as source finds it; empty when there is none.
std::string findScript(const std::string& name);

}  // namespace mimpl
