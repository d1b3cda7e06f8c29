/*
 * Runs the library inside the test process and observes it from both ends: its callbacks land in
 * one process-wide mailbox, while raw sockets write hand-built frames to its port. SetUp points
 * the environment at a fresh temporary folder before it starts the library and registers the
 * mailbox; TearDown stops the library before it restores the environment and deletes the folder.
 * Tests take the port and token from the discovery file in that folder, send frames, and wait on
 * the mailbox, whose mutex guards the message list between callbacks and checks.
 */
#include "linkfixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace linktest {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);
}  // namespace

const std::vector<uint8_t> kHelloType = {0x6d, 0x76, 0x6c, 0x6b, 0x68, 0x65, 0x6c, 0x6c,
                                         0x6f, 0x1a, 0x93, 0x2e, 0x5c, 0x07, 0xb1, 0x44};
const std::vector<uint8_t> kMessageType = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

Mailbox& Mailbox::get() {
  static Mailbox mailbox;
  return mailbox;
}

// Static, because the library takes a plain function and passes no object to it; get() supplies
// the mailbox. Type and payload are copied, so a record does not depend on the caller's pointers
// after the return.
void Mailbox::trampoline(uint32_t context, const uint8_t* type, const char* payload) {
  Mailbox& box = get();
  {
    std::lock_guard<std::mutex> lock(box.mMutex);
    box.mMessages.push_back({context, typeOf(type), payload});
  }
  box.mChanged.notify_all();
}

void Mailbox::clear() {
  std::lock_guard<std::mutex> lock(mMutex);
  mMessages.clear();
}

std::vector<Delivered> Mailbox::snapshot() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mMessages;
}

// The condition runs with mMutex held, so it must use the vector it is given: calling snapshot()
// or ofType() from it would lock the same mutex twice. Messages that arrived before the call count
// too.
bool Mailbox::waitFor(const std::function<bool(const std::vector<Delivered>&)>& condition) {
  std::unique_lock<std::mutex> lock(mMutex);
  return mChanged.wait_for(lock, kPatience, [&] { return condition(mMessages); });
}

std::vector<Delivered> Mailbox::ofType(const uint8_t* type) {
  std::vector<Delivered> matching;
  for (Delivered& message : snapshot())
    if (message.type == typeOf(type)) matching.push_back(message);
  return matching;
}

std::vector<uint8_t> typeOf(const uint8_t* bytes) { return std::vector<uint8_t>(bytes, bytes + 16); }

// Layout: 16 type bytes, four size bytes with the lowest first, then the payload. A size of
// 0x00100001 is written 01 00 10 00. The declared size may differ from the payload's, which lets a
// test send a false header.
std::string frameWithSize(const std::vector<uint8_t>& type, uint32_t declaredSize, const std::string& payload) {
  std::string bytes(type.begin(), type.end());
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((declaredSize >> shift) & 0xff);
  return bytes + payload;
}

std::string frame(const std::vector<uint8_t>& type, const std::string& payload) {
  return frameWithSize(type, static_cast<uint32_t>(payload.size()), payload);
}

std::string announced(const std::string& transportFile, const std::string& key) {
  std::ifstream in(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + transportFile);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

RawPeer::RawPeer(uint16_t port) {
  mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (mFd >= 0 && connect(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(mFd);
    mFd = -1;
  }
}

RawPeer::~RawPeer() {
  if (mFd >= 0) close(mFd);
}

bool RawPeer::send(const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed connection
    // a false result instead of a SIGPIPE that would end the test process.
    ssize_t n = ::send(mFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool RawPeer::receive(char* data, size_t size) {
  size_t got = 0;
  for (auto deadline = Clock::now() + kPatience; got < size && Clock::now() < deadline;) {
    pollfd wait = {mFd, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    ssize_t n = recv(mFd, data + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return got == size;
}

bool RawPeer::handshake(const std::string& token, const std::string& name) {
  // The whole welcome is read: a socket closed with unread data resets the connection.
  char header[20];
  if (!send(frame(kHelloType, token + "\n" + name)) || !receive(header, sizeof header)) return false;
  uint32_t size = 0;
  // The unsigned cast keeps a byte above 0x7f from spreading its sign into the higher bits. Bytes
  // 05 01 00 00 give 5 + 256 = 261.
  for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<uint8_t>(header[16 + i])) << (8 * i);
  std::string welcome(size, '\0');
  return size < 4096 && receive(welcome.data(), size);
}

bool RawPeer::waitClosed() {
  char skipped[4096];
  for (auto deadline = Clock::now() + kPatience; Clock::now() < deadline;) {
    pollfd wait = {mFd, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    // Both an orderly close (0) and a reset (-1) count as closed.
    if (recv(mFd, skipped, sizeof skipped, 0) <= 0) return true;
  }
  return false;
}

void LinkTest::SetUp() {
  for (const char* name : {"XDG_RUNTIME_DIR", "MORVANE_LINK_PORT", "MORVANE_LINK_TIMEOUT_MS", "HOME"}) {
    const char* value = std::getenv(name);
    // The marker tells an unset variable from one set to empty, so TearDown can unset the former.
    mSavedEnvironment.push_back({name, value ? value : std::string("\x01")});
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "livelink-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  mRuntime = pattern;
  setenv("XDG_RUNTIME_DIR", mRuntime.c_str(), 1);
  setenv("MORVANE_LINK_PORT", "0", 1);
  unsetenv("MORVANE_LINK_TIMEOUT_MS");  // the default, ample even for a loaded machine
  Mailbox::get().clear();
  ASSERT_EQ(morvane_link_init("Test Host"), MORVANE_LINK_SUCCESS);
  ASSERT_EQ(morvane_link_add_trampoline(Mailbox::trampoline), MORVANE_LINK_SUCCESS);
}

void LinkTest::TearDown() {
  morvane_link_shutdown();
  for (auto& [name, value] : mSavedEnvironment) {
    if (value == "\x01") unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  std::error_code ignored;
  std::filesystem::remove_all(mRuntime, ignored);
}

uint16_t LinkTest::openEndpoint() {
  uint32_t endpoint = 0;
  EXPECT_EQ(morvane_link_open_default_tcp(&endpoint), MORVANE_LINK_SUCCESS);
  EXPECT_NE(endpoint, 0u);
  EXPECT_EQ(morvane_link_broadcast_tcp(), MORVANE_LINK_SUCCESS);
  return static_cast<uint16_t>(std::stoi(announced("morvane-link-tcp", "address")));
}

}  // namespace linktest
