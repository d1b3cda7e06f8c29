#include "system/modules.h"

#include "system/textfile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace mimpl {

namespace {

// .mod files are a few lines; anything larger is not one.
constexpr size_t kMaxModuleFileBytes = size_t(1) << 20;

std::vector<Module>& modules() {
  static std::vector<Module> list;
  return list;
}

std::string trim(const std::string& s) {
  size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::string resolve(const std::string& base, const std::string& path) {
  if (path.empty()) return base;
  std::filesystem::path p(path);
  return (p.is_absolute() ? p : std::filesystem::path(base) / p).lexically_normal().string();
}

void appendPath(const std::string& variable, const std::string& folder) {
  const char* current = std::getenv(variable.c_str());
  std::string value = current && *current ? std::string(current) + ":" + folder : folder;
  setenv(variable.c_str(), value.c_str(), 1);
}

std::vector<std::string> moduleFolders() {
  std::vector<std::string> folders;
  std::string list = std::getenv("MAYA_MODULE_PATH") ? std::getenv("MAYA_MODULE_PATH") : "";
  std::stringstream in(list);
  for (std::string folder; std::getline(in, folder, ':');)
    if (!folder.empty()) folders.push_back(folder);
  if (const char* app = std::getenv("MAYA_APP_DIR")) {
    folders.push_back(std::string(app) + "/2018/modules");
    folders.push_back(std::string(app) + "/modules");
  }
  return folders;
}

// The module entries of one .mod file.
struct Entry {
  Module module;
  std::map<std::string, std::string> folders;  // "plug-ins" ... -> folder
  std::vector<std::string> environment;        // the VAR lines, in order
};

std::vector<Entry> parseModuleFile(const std::string& file, const std::string& text, std::vector<std::string>& warnings) {
  std::vector<Entry> entries;
  bool taking = false;
  std::stringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) continue;
    if (line[0] == '+' || line[0] == '-') {
      std::stringstream words(line.substr(1));
      std::vector<std::string> fields;
      bool matches = true;
      for (std::string w; words >> w;) {
        if (w.rfind("MAYAVERSION:", 0) == 0) matches = matches && w.substr(12) == "2018";
        else if (w.rfind("PLATFORM:", 0) == 0) matches = matches && w.substr(9) == "linux";
        else if (w.find(':') != std::string::npos && fields.empty()) continue;  // LOCALE: and other filters
        else fields.push_back(w);
      }
      taking = matches && line[0] == '+' && fields.size() >= 3;
      if (line[0] == '+' && fields.size() < 3)
        warnings.push_back(file + ":" + std::to_string(number) + ": a module line needs a name, a version and a path.");
      if (!taking) continue;
      std::string rest;  // a path with spaces keeps them
      for (size_t k = 2; k < fields.size(); ++k) rest += (k > 2 ? " " : "") + fields[k];
      std::string folder = std::filesystem::path(file).parent_path().string();
      entries.push_back({{fields[0], fields[1], resolve(folder, rest), file}, {}, {}});
      continue;
    }
    if (!taking) continue;
    size_t colon = line.find(':');
    size_t equals = line.find('=');
    if (colon != std::string::npos && (equals == std::string::npos || colon < equals) && line[colon + 1] != '=') {
      std::string key = trim(line.substr(0, colon));
      if (key == "plug-ins" || key == "scripts" || key == "icons" || key == "presets") {
        entries.back().folders[key] = trim(line.substr(colon + 1));
        continue;
      }
    }
    if (equals == std::string::npos) {
      warnings.push_back(file + ":" + std::to_string(number) + ": cannot read \"" + line + "\".");
      continue;
    }
    entries.back().environment.push_back(line);
  }
  return entries;
}

void applyEnvironment(const Entry& entry, const std::string& line, std::vector<std::string>& warnings) {
  size_t equals = line.find('=');
  std::string op = "=";
  size_t nameEnd = equals;
  if (equals >= 2 && line.compare(equals - 2, 2, "+:") == 0) op = "+:=", nameEnd = equals - 2;
  else if (equals >= 1 && line[equals - 1] == '+') op = "+=", nameEnd = equals - 1;
  else if (equals >= 1 && line[equals - 1] == ':') op = ":=", nameEnd = equals - 1;
  std::string name = trim(line.substr(0, nameEnd));
  std::string value = trim(line.substr(equals + 1));
  if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
    warnings.push_back(entry.module.file + ": cannot read \"" + line + "\".");
    return;
  }
  if (op == ":=" || op == "+:=") value = resolve(entry.module.path, value);
  if (op == "+=" || op == "+:=") appendPath(name, value);
  else setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace

std::vector<Module> loadModules(std::vector<std::string>& warnings) {
  modules().clear();
  std::vector<std::string> seen;
  for (auto& folder : moduleFolders()) {
    std::error_code error;
    std::vector<std::string> files;
    for (auto& item : std::filesystem::directory_iterator(folder, error))
      if (item.path().extension() == ".mod") files.push_back(item.path().string());
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
      std::string text, readError;
      if (!readTextFile(file, text, readError, kMaxModuleFileBytes)) {
        warnings.push_back(readError);
        continue;
      }
      for (auto& entry : parseModuleFile(file, text, warnings)) {
        // The first module of a name wins, as earlier folders of the path do.
        if (std::find(seen.begin(), seen.end(), entry.module.name) != seen.end()) continue;
        seen.push_back(entry.module.name);
        const std::pair<const char*, const char*> kinds[] = {{"plug-ins", "MAYA_PLUG_IN_PATH"}, {"scripts", "MAYA_SCRIPT_PATH"},
                                                             {"icons", "XBMLANGPATH"}, {"presets", "MAYA_PRESET_PATH"}};
        for (auto& [kind, variable] : kinds) {
          auto custom = entry.folders.find(kind);
          std::string path = resolve(entry.module.path, custom == entry.folders.end() ? kind : custom->second);
          if (std::filesystem::is_directory(path, error)) appendPath(variable, path);
        }
        for (auto& line : entry.environment) applyEnvironment(entry, line, warnings);
        modules().push_back(entry.module);
      }
    }
  }
  return modules();
}

const std::vector<Module>& loadedModules() { return modules(); }

}  // namespace mimpl
