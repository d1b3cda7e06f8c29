#include "system/scriptpath.h"

#include "system/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace mimpl {

namespace {
bool readableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

void addList(std::vector<std::string>& folders, const char* list) {
  std::string text = list ? list : "";
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) folders.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}
}  // namespace

std::vector<std::string> scriptFolders() {
  std::vector<std::string> folders;
  addList(folders, std::getenv("MAYA_SCRIPT_PATH"));
  if (const char* app = std::getenv("MAYA_APP_DIR")) {
    folders.push_back(std::string(app) + "/2018/scripts");
    folders.push_back(std::string(app) + "/scripts");
  }
  const std::string& project = Session::get().workspaceRoot;
  if (!project.empty()) folders.push_back(project + "scripts");
  return folders;
}

std::string findScript(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos || readableFile(name)) return readableFile(name) ? name : "";
  for (auto& folder : scriptFolders()) {
    std::string candidate = folder + "/" + name;
    if (readableFile(candidate)) return candidate;
  }
  return "";
}

}  // namespace mimpl
