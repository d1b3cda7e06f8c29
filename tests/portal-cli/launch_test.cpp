// Starting the launcher: the process start with a fake launcher script, the reaping of its exit, the
// whole invoke through "PATH", and what the shared library exports.
#include "scratchfolder.h"

#include "details/system/runprocessunix.h"

#include <morvane_portal_cli.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until `condition` holds, for at most ten seconds.
template <typename Condition>
bool waitFor(Condition condition) {
  for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last look after the deadline, for a condition that became true during the final sleep.
  return condition();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Children of this process that ended and were not reaped.
int zombieChildren() {
  int zombies = 0;
  DIR* proc = opendir("/proc");
  // If /proc cannot be opened, entry is null at once and the count stays 0.
  while (struct dirent* entry = proc ? readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    // Entries that are no process have no stat file below them, and a process may end between the
    // listing and the read; both are passed over.
    if (!std::getline(stat, line)) continue;
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last one. For "42 (a) b) Z 7" the rest is " Z 7": state Z,
    // parent 7.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 1));
    char state = 0;
    int parent = 0;
    fields >> state >> parent;
    if (state == 'Z' && parent == getpid()) ++zombies;
  }
  if (proc) closedir(proc);
  return zombies;
}

// A launcher stand-in that writes its arguments, one a line, into `marker` and exits.
void writeFakeLauncher(const std::string& path, const std::string& marker) {
  // The script fills a ".part" file and then renames it, so a test that sees the marker sees all
  // of it. mv is called by its full path because the Invoke tests replace "PATH" with folders that
  // do not hold it. The marker path is put in single quotes and must not contain one.
  writeFile(path, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do echo \"$a\"; done > '" + marker + ".part'\n/bin/mv '" + marker +
                      ".part' '" + marker + "'\n",
            0755);
}

class PathVariable {
 public:
  // The value is copied, since the text getenv points to may change with the next setenv.
  PathVariable() : mSaved(std::getenv("PATH") ? std::getenv("PATH") : "") {}
  ~PathVariable() { setenv("PATH", mSaved.c_str(), 1); }

 private:
  std::string mSaved;
};

const char* kArguments[] = {"Morvane Launcher", "--open-source", nullptr};
// An empty list, which is accepted, unlike the null pointer that the refusal test passes.
const char* kNoEnvironment[] = {nullptr};

TEST(RunProcess, StartsTheProgramDirectlyWithItsArgumentsAndReapsIt) {
  ScratchFolder folder;
  // Quotes and a semicolon in the path would be interpreted by a command shell.
  std::string launcher = folder / "it's; \"Morvane Launcher\"";
  writeFakeLauncher(launcher, folder / "marker");
  // 0 means that the program was started, not that it has finished, hence the waits that follow.
  ASSERT_EQ(portal_cli_run_process(launcher.c_str(), kArguments, kNoEnvironment), 0u);
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(folder / "marker"); }));
  // For a script with a "#!" line the kernel hands the shell the script's path, so "$0" is the
  // launcher path and the first entry of kArguments does not appear.
  EXPECT_EQ(readFile(folder / "marker"), launcher + "\n--open-source\n");
  EXPECT_TRUE(waitFor([] { return zombieChildren() == 0; }));
}

TEST(RunProcess, RefusesMissingListsAndProgramsThatCannotStart) {
  ScratchFolder folder;
  std::string launcher = folder / "Morvane Launcher";
  writeFakeLauncher(launcher, folder / "marker");
  EXPECT_EQ(portal_cli_run_process(nullptr, kArguments, kNoEnvironment), 1u);
  EXPECT_EQ(portal_cli_run_process(launcher.c_str(), nullptr, kNoEnvironment), 1u);
  EXPECT_EQ(portal_cli_run_process(launcher.c_str(), kArguments, nullptr), 1u);
  // A program that cannot be executed has to be reported to the caller as a failed start, for a
  // missing file as for one without an execute bit.
  EXPECT_EQ(portal_cli_run_process((folder / "missing").c_str(), kArguments, kNoEnvironment), 1u);
  writeFile(folder / "not-executable", "#!/bin/sh\n", 0644);
  EXPECT_EQ(portal_cli_run_process((folder / "not-executable").c_str(), kArguments, kNoEnvironment), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder / "marker"));
}

class Invoke : public testing::Test {
 protected:
  // The fixed location is searched before "PATH", so an installed launcher would really be started
  // in place of the fake one. Skipping in SetUp keeps the test body from running.
  void SetUp() override {
    if (std::filesystem::exists("/opt/Halvex/Morvane Launcher/Morvane Launcher"))
      GTEST_SKIP() << "a launcher is installed at the fixed location on this machine";
  }
  // Built before SetUp and destroyed after the test, so the tests may change or unset "PATH" and
  // the old value comes back even after a failed assertion.
  PathVariable mPath;
};

TEST_F(Invoke, StartsTheLauncherFoundOnPath) {
  ScratchFolder folder;
  writeFakeLauncher(folder / "bin/Morvane Launcher", folder / "marker");
  // The operator / binds tighter than +, so the folder is joined first. The search has to get past
  // a missing folder and an empty entry to reach "bin".
  setenv("PATH", ("/nonexistent-folder::" + folder / "bin").c_str(), 1);
  ASSERT_EQ(morvane_portal_cli_invoke(), 0u);
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(folder / "marker"); }));
  EXPECT_EQ(readFile(folder / "marker"), folder / "bin/Morvane Launcher" + "\n--open-source\n");
}

TEST_F(Invoke, FailsWithoutALauncher) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "bin");
  setenv("PATH", (folder / "bin").c_str(), 1);
  EXPECT_EQ(morvane_portal_cli_invoke(), 1u);
  unsetenv("PATH");
  EXPECT_EQ(morvane_portal_cli_invoke(), 1u);
}

TEST(PortalCliLibrary, ReportsItsVersion) { EXPECT_STREQ(morvane_portal_cli_get_version(), "0.2.0"); }

TEST(PortalCliLibrary, ExportsOnlyItsTwoFunctions) {
  std::string library = std::string(MORVANE_BUILD_DIR) + "/module/bin/libmorvane_portal_cli.so";
  // Lists the dynamic symbols the library defines itself and leaves out those it imports. popen
  // runs a shell, hence the quotes around the path.
  FILE* nm = popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (fgets(line, sizeof line, nm)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) exported.insert(name);
  }
  // A failing nm is caught here, before its incomplete output is compared with the expected names.
  ASSERT_EQ(pclose(nm), 0);
  EXPECT_EQ(exported, (std::set<std::string>{"morvane_portal_cli_get_version", "morvane_portal_cli_invoke"}));
}

}  // namespace
