// Finding the launcher: the fixed location, then the "PATH" directories with the name prefix filter.
#include "scratchfolder.h"

#include "details/memory.h"
#include "details/system/findinstallunix.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Runs the launcher search against small folder trees, one test for each row of a table. A row
// names the files to create, the "PATH" to set and the expected result, with {A}, {B}, {cwd} and
// {fixed} standing for folders below a scratch folder whose real path is known only at run time.
// The test builds the tree, expands the tokens, switches "PATH" and the working folder through
// guards that put them back, and compares the path found. The fixed location also lies in the
// scratch folder, so a launcher installed on the machine does not matter.
struct File {
  std::string folder;  // "fixed", "A", "B" or "cwd"
  std::string name;
  mode_t mode;
  bool isDirectory = false;
};

struct SearchCase {
  const char* label;
  std::vector<File> files;
  std::optional<std::string> path;  // "PATH" with {A}, {B} standing for the folders; unset when absent
  std::string expected;             // "{fixed}", "{A}/name" ..., or "" for no result
};

// Replaces each token wherever it occurs, starting the search over after every replacement; the
// loop ends because the inserted path does not contain the token again.
std::string expand(std::string text, const ScratchFolder& root) {
  for (const char* folder : {"A", "B", "cwd", "fixed"}) {
    std::string token = std::string("{") + folder + "}";
    for (size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), root / folder);
  }
  return text;
}

// Keeps an unset variable apart from an empty one, both when saving and in set(): nullopt unsets
// it, an empty string sets it to nothing. The name is kept as a pointer and has to outlive the
// object, as a literal does.
class Environment {
 public:
  explicit Environment(const char* name) : mName(name) {
    if (const char* value = std::getenv(name)) mSaved = value;
  }
  ~Environment() {
    if (mSaved) setenv(mName, mSaved->c_str(), 1);
    else unsetenv(mName);
  }
  void set(const std::optional<std::string>& value) {
    if (value) setenv(mName, value->c_str(), 1);
    else unsetenv(mName);
  }

 private:
  const char* mName;
  std::optional<std::string> mSaved;
};

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path) : mSaved(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentFolder() { std::filesystem::current_path(mSaved); }

 private:
  std::filesystem::path mSaved;
};

// Has to stay above the table: objects in one file are initialized in the order of their
// definition, and the rows copy this string.
const std::string kLauncher = "Morvane Launcher";

// In the row with mode 0655 the owner has no execute bit although group and others do, and no
// launcher is expected. In the row with relative entries, launchers do exist in the working folder
// and its "bin", so finding one would mean that such an entry was searched.
const SearchCase kSearchCases[] = {
    {"fixed location executable wins over PATH",
     {{"fixed", kLauncher, 0755}, {"A", kLauncher, 0755}}, "{A}", "{fixed}/" + kLauncher},
    {"fixed location not executable ends the search",
     {{"fixed", kLauncher, 0644}, {"A", kLauncher, 0755}}, "{A}", ""},
    {"empty entry between two folders is skipped",
     {{"B", kLauncher, 0755}}, "{A}::{B}", "{B}/" + kLauncher},
    {"first folder in PATH order wins",
     {{"A", kLauncher, 0755}, {"B", kLauncher, 0755}}, "{B}:{A}", "{B}/" + kLauncher},
    {"last entry is searched", {{"B", kLauncher, 0755}}, "/nonexistent-folder:{B}", "{B}/" + kLauncher},
    {"trailing and leading colons", {{"B", kLauncher, 0755}}, ":{B}:", "{B}/" + kLauncher},
    {"name with further characters matches the prefix",
     {{"A", kLauncher + " 2.4-beta", 0755}}, "{A}", "{A}/" + kLauncher + " 2.4-beta"},
    {"not executable match is skipped",
     {{"A", kLauncher, 0644}, {"B", kLauncher + "x", 0700}}, "{A}:{B}", "{B}/" + kLauncher + "x"},
    {"group and other execute bits do not count", {{"A", kLauncher, 0655}}, "{A}", ""},
    {"directory of that name is no program",
     {{"A", kLauncher, 0755, true}, {"B", kLauncher, 0755}}, "{A}:{B}", "{B}/" + kLauncher},
    {"names that only resemble the launcher name",
     {{"A", "Morvane Launche", 0755}, {"A", "xMorvane Launcher", 0755}, {"A", "morvane launcher", 0755}},
     "{A}", ""},
    {"relative entries are skipped like empty ones",
     {{"cwd", kLauncher, 0755}, {"cwd", "bin/" + kLauncher, 0755}}, ".:bin:./bin:{A}", ""},
    {"PATH unset", {{"A", kLauncher, 0755}}, std::nullopt, ""},
    {"PATH empty", {{"A", kLauncher, 0755}}, std::string(), ""},
};

class LauncherSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(LauncherSearch, FindsTheExpectedLauncher) {
  const SearchCase& c = GetParam();
  ScratchFolder root;
  // "fixed" is left out on purpose: it exists only in the rows that place a file there, so the
  // other rows test a missing fixed location.
  for (const char* folder : {"A", "B", "cwd"}) std::filesystem::create_directories(root / folder);
  for (const File& file : c.files) {
    std::string path = root / (file.folder + "/" + file.name);
    if (file.isDirectory) {
      std::filesystem::create_directories(path);
      // create_directories applies the process's umask; chmod sets the exact mode, so that only
      // its type rules the directory out.
      chmod(path.c_str(), file.mode);
    } else {
      writeFile(path, "#!/bin/sh\n", file.mode);
    }
  }
  Environment path("PATH");
  path.set(c.path ? std::optional<std::string>(expand(*c.path, root)) : std::nullopt);
  // Declared after root and therefore destroyed first, so the process has left the folder before
  // the scratch folder goes away.
  CurrentFolder cwd(root / "cwd");

  std::string fixed = root / ("fixed/" + kLauncher);
  char* found = portal_cli_find_install(fixed.c_str(), "", kLauncher.c_str());
  // A null result becomes the empty string that the table uses for no launcher, and the text is
  // copied before link_free releases it.
  std::string result = found ? found : "";
  link_free(found);
  EXPECT_EQ(result, c.expected.empty() ? "" : expand(c.expected, root));
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherSearch, testing::ValuesIn(kSearchCases),
                         [](const testing::TestParamInfo<SearchCase>& info) {
                           // googletest accepts only letters, digits and underscores in these
                           // names, so "PATH unset" becomes "PATH_unset". The labels must still
                           // differ after this replacement.
                           std::string name = info.param.label;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
