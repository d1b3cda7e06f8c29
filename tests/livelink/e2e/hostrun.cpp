/*
 * Runs mayahost as a child process with its output sent to files, and reaches it from outside
 * through link-send or a hand-driven socket. start writes the script and spawns the host,
 * waitForOutput polls the output files, and announced reads the port and token the host left in
 * its runtime folder. finish or stop then reaps the host, and only they fill the strings behind
 * out and err. mHost is positive only while there is a child left to reap.
 */
#include "hostrun.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace linke2e {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(60);

// A file that cannot be opened reads as an empty string, so callers can poll for one that does not
// exist yet.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for `pid` until `deadline`; its exit status, or -1 when it had to be killed.
int waitExit(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A normal exit gives its own code, while death by a signal gives 128 plus the signal number, so
  // SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
}  // namespace

const unsigned char kLoadArchiveType[16] = {0x04, 0x8d, 0x53, 0x72, 0x54, 0x42, 0x6f, 0x27,
                                            0x65, 0xd3, 0x5b, 0xa4, 0x77, 0x54, 0x70, 0x4f};
const unsigned char kHelloType[16] = {0x6d, 0x76, 0x6c, 0x6b, 0x68, 0x65, 0x6c, 0x6c,
                                      0x6f, 0x1a, 0x93, 0x2e, 0x5c, 0x07, 0xb1, 0x44};
const unsigned char kUpdateArchiveType[16] = {0xbf, 0xe0, 0x43, 0x16, 0x14, 0x43, 0x44, 0x73,
                                              0x07, 0x61, 0xbf, 0x9c, 0xd7, 0x5e, 0x0e, 0xe3};

std::string frame(const unsigned char* type, const std::string& payload) {
  std::string bytes(reinterpret_cast<const char*>(type), 16);
  // The payload length follows the 16 type bytes as four bytes, lowest first: 300 bytes of payload
  // give 2c 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((payload.size() >> shift) & 0xff);
  return bytes + payload;
}

HostRun::HostRun(const std::string& name)
    : mFolder(std::string(MORVANE_BUILD_DIR) + "/tests/livelink-e2e/" + name) {
  // Output left from an earlier run of the same name could otherwise satisfy waitForOutput.
  std::filesystem::remove_all(mFolder);
  std::filesystem::create_directories(mFolder + "/runtime");
  chmod((mFolder + "/runtime").c_str(), 0700);
}

// A test that stopped early leaves no host serving behind it.
HostRun::~HostRun() {
  if (mHost > 0) stop();
}

void HostRun::writeFile(const std::string& relative, const std::string& text, int mode) {
  std::string path = mFolder + "/" + relative;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  // A new stream-written file has no execute bits, so scripts such as a fake launcher need the
  // mode set here.
  chmod(path.c_str(), static_cast<mode_t>(mode));
}

std::vector<std::string> HostRun::environment(const std::string& path) const {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) {
    std::string entry = *variable;
    // Clearing the name marks the entry as dropped. MAYA_APP_DIR and the two display variables are
    // not set again below, so nothing of the user's session reaches the child through them.
    std::string name = entry.substr(0, entry.find('='));
    for (const char* replaced : {"HOME", "XDG_RUNTIME_DIR", "MAYA_PLUG_IN_PATH", "MAYA_APP_DIR", "QT_QPA_PLATFORM",
                                 "DISPLAY", "WAYLAND_DISPLAY", "MORVANE_LINK_PORT", "PATH"})
      if (name == replaced) name.clear();
    if (!name.empty()) variables.push_back(entry);
  }
  variables.push_back("HOME=" + mFolder);
  variables.push_back("XDG_RUNTIME_DIR=" + mFolder + "/runtime");
  variables.push_back("MAYA_PLUG_IN_PATH=" + std::string(MORVANE_BUILD_DIR) + "/module/plug-ins");
  variables.push_back("QT_QPA_PLATFORM=offscreen");
  variables.push_back("MORVANE_LINK_PORT=0");  // a port chosen at run time, announced as usual
  variables.push_back("PATH=" + path);
  return variables;
}

pid_t HostRun::spawn(const std::vector<std::string>& command, const std::vector<std::string>& variables,
                     const std::string& outFile, const std::string& errFile) {
  // These arrays only point into `command` and `variables`, which must stay unchanged until
  // posix_spawn returns.
  std::vector<char*> argv, envp;
  for (auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (auto& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so the folder changes after the output files
  // are opened. It is what lets children use relative names such as case.mel or
  // archives/bricks.mvnar.
  posix_spawn_file_actions_addchdir_np(&files, mFolder.c_str());
  pid_t pid = -1;
  // Returns an error number instead of setting errno, and takes argv[0] as a path without
  // searching PATH.
  int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  EXPECT_EQ(failed, 0) << "cannot start " << command[0];
  return failed ? -1 : pid;
}

void HostRun::start(const std::string& script, const std::string& path) {
  writeFile("case.mel", script);
  mHost = spawn({std::string(MORVANE_BUILD_DIR) + "/bin/mayahost", "-serve", "-script", "case.mel"},
                environment(path), mFolder + "/host.out", mFolder + "/host.err");
}

bool HostRun::waitForOutput(const std::string& text) {
  for (auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
    // Looking for the text first means that output already in the file counts even when the host
    // has failed or ended since.
    if (readAll(mFolder + "/host.out").find(text) != std::string::npos) return true;
    // A failed script stops, and the host would serve on without ever printing the text.
    if (readAll(mFolder + "/host.err").find("// Error:") != std::string::npos) return false;
    int status;
    // A nonzero result means the child has been reaped or cannot be waited for. Its pid may be
    // reused from then on, so mHost is cleared to keep stop from killing an unrelated process. A
    // later finish then returns -1 but still reads the output.
    if (mHost <= 0 || waitpid(mHost, &status, WNOHANG) != 0) {
      mHost = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Takes the first line of the form key=value, so "token" matches "token=abc" and yields "abc", but
// does not match "tokens=abc". Empty when the file or the key is missing.
std::string HostRun::announced(const std::string& key) const {
  std::ifstream in(mFolder + "/runtime/morvane-link-tcp");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

int HostRun::linkSend(const std::vector<std::string>& arguments, std::string* errors) {
  std::vector<std::string> command = {std::string(MORVANE_BUILD_DIR) + "/bin/link-send"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // The same environment as the host's gives link-send the same runtime folder, where the host's
  // announcement lies.
  pid_t pid = spawn(command, environment("/usr/bin:/bin"), mFolder + "/link-send.out", mFolder + "/link-send.err");
  // -1 stands both for a child that never started and for one killed at the deadline.
  int status = pid > 0 ? waitExit(pid, Clock::now() + kPatience) : -1;
  if (errors) *errors = readAll(mFolder + "/link-send.err");
  return status;
}

int HostRun::finish() {
  int status = mHost > 0 ? waitExit(mHost, Clock::now() + kPatience) : -1;
  mHost = -1;
  // Read only after the wait, so the text includes everything the host wrote before it ended.
  mOut = readAll(mFolder + "/host.out");
  mErr = readAll(mFolder + "/host.err");
  return status;
}

// Can be called again or after finish: with no child left it only rereads the files.
void HostRun::stop() {
  if (mHost > 0) {
    kill(mHost, SIGKILL);
    waitpid(mHost, nullptr, 0);
    mHost = -1;
  }
  mOut = readAll(mFolder + "/host.out");
  mErr = readAll(mFolder + "/host.err");
}

RawPeer::RawPeer(int port) {
  mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connection leaves mFd at -1, which makes sendAndClose return false without sending.
  if (mFd >= 0 && connect(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(mFd);
    mFd = -1;
  }
}

RawPeer::~RawPeer() {
  if (mFd >= 0) close(mFd);
}

bool RawPeer::sendAndClose(const std::string& token, const std::vector<std::string>& frames) {
  if (mFd < 0) return false;
  // The hello must come first; its payload is the token, a newline and a name for this peer.
  std::string bytes = frame(kHelloType, token + "\nraw peer");
  for (const std::string& f : frames) bytes += f;
  // A host that closes early (a refused token) makes the rest of the sending fail; that is fine.
  send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // Closes only the sending direction, so the host sees the end of the input while this side can
  // still notice it closing.
  shutdown(mFd, SHUT_WR);
  char skipped[4096];
  for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
    pollfd wait = {mFd, POLLIN, 0};
    // The short timeout brings the loop back to its deadline check even when the host stays
    // silent.
    if (poll(&wait, 1, 100) <= 0) continue;
    // Zero is an orderly close and a negative result, such as a reset, counts as closed too; bytes
    // the host sends are discarded.
    if (recv(mFd, skipped, sizeof skipped, 0) <= 0) return true;
  }
  return false;
}

}  // namespace linke2e
