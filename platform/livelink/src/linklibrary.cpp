/*
 * Carries out the C calls on one shared state. Init creates the token and a receiver with its own
 * thread; the open calls hand that receiver listening sockets, and broadcast publishes the newest
 * one's address with the token. Connect reads such an announcement, performs the handshake on the
 * caller's thread and then gives the socket to the receiver. Outgoing messages are sent on the
 * caller's thread, incoming ones reach the trampolines on the receiver's. Handshakes, sends and
 * the final join work on a copied or moved receiver pointer with the main mutex released, so they
 * do not block other calls.
 */
#include "linklibrary.h"

#include "sockets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mvn::livelink {

namespace {
constexpr uint16_t kDefaultPort = 41739;
constexpr unsigned long kDefaultTimeoutMs = 5000;

// A setting from the environment: digits only, at most `maximum`; `fallback` when unset.
bool numericSetting(const char* name, unsigned long maximum, unsigned long fallback, unsigned long& value) {
  const char* text = std::getenv(name);
  // An empty variable counts as unset.
  if (!text || !*text) {
    value = fallback;
    return true;
  }
  // The digit check refuses signs and blanks, which strtoul would accept: "-1" would become a huge
  // number. Nine digits give at most 999999999, which fits even a 32-bit unsigned long.
  if (std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 9) return false;
  value = std::strtoul(text, nullptr, 10);
  return value <= maximum;
}
}  // namespace

LinkLibrary& LinkLibrary::instance() {
  static LinkLibrary library;
  return library;
}

MorvaneLinkError LinkLibrary::init(const char* applicationName) {
  if (!applicationName || !*applicationName) return MORVANE_LINK_INVALID;
  std::lock_guard<std::mutex> lock(mMutex);
  // A running receiver keeps its token; replacing it would make announcements already written
  // useless.
  if (mReceiver) return MORVANE_LINK_INVALID;
  unsigned long timeout = 0;
  // The time a peer has to present its token, and a connecting side waits for the welcome.
  if (!numericSetting("MORVANE_LINK_TIMEOUT_MS", 600000, kDefaultTimeoutMs, timeout)) return MORVANE_LINK_INVALID;
  // Each init draws a new token, so one handed out before a shutdown no longer admits anyone.
  std::string token = randomToken();
  if (token.empty()) return MORVANE_LINK_ERROR;
  mName = applicationName;
  mToken = token;
  mTimeout = std::chrono::milliseconds(timeout);
  auto receiver = std::make_shared<Receiver>(
      Receiver::Settings{mName, mToken, mTimeout},
      [this](uint32_t context, const TypeId& type, const std::string& payload) { dispatch(context, type, payload); });
  // mReceiver is still unset here, so after this failure the library counts as uninitialised and
  // init can be tried again.
  if (!receiver->started()) return MORVANE_LINK_ERROR;
  mReceiver = receiver;
  return MORVANE_LINK_SUCCESS;
}

MorvaneLinkError LinkLibrary::addTrampoline(morvane_link_trampoline_fp trampoline) {
  if (!trampoline) return MORVANE_LINK_INVALID;
  std::lock_guard<std::mutex> lock(mTrampolineMutex);
  // Duplicates are kept: a function added twice is called twice per message.
  mTrampolines.push_back(trampoline);
  return MORVANE_LINK_SUCCESS;
}

// Runs on the receiving thread. The type and payload pointers are valid only during the call, so a
// trampoline must copy what it wants to keep.
void LinkLibrary::dispatch(uint32_t context, const TypeId& type, const std::string& payload) {
  std::vector<morvane_link_trampoline_fp> trampolines;
  {
    std::lock_guard<std::mutex> lock(mTrampolineMutex);
    // The copy lets a trampoline add another one without deadlocking on this mutex; the newcomer
    // is first called for the next message.
    trampolines = mTrampolines;
  }
  for (auto trampoline : trampolines) trampoline(context, type.data(), payload.c_str());
}

// The caller holds mMutex and has checked mReceiver. On failure `endpoint` is left untouched and
// no id is used up.
MorvaneLinkError LinkLibrary::listenOn(Transport transport, int fd, std::string address, uint32_t* endpoint) {
  if (fd < 0) return MORVANE_LINK_OPEN_FAIL;
  mReceiver->addListener(fd);
  // Ids start at 1 and continue across shutdown and init, so an old id is not handed out again
  // soon.
  mEndpoints.push_back({++mLastEndpoint, transport, std::move(address)});
  *endpoint = mLastEndpoint;
  return MORVANE_LINK_SUCCESS;
}

MorvaneLinkError LinkLibrary::openTcp(bool useSetting, uint16_t port, uint32_t* endpoint) {
  if (!endpoint) return MORVANE_LINK_INVALID;
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mReceiver) return MORVANE_LINK_NOTLOADED;
  if (useSetting) {
    unsigned long setting = 0;
    if (!numericSetting("MORVANE_LINK_PORT", 65535, kDefaultPort, setting)) return MORVANE_LINK_INVALID;
    port = static_cast<uint16_t>(setting);
  }
  uint16_t bound = 0;
  int fd = listenLoopbackTcp(port, &bound);
  // The port recorded, and later announced, is the one reported as bound, not the one requested.
  return listenOn(Transport::kTcp, fd, std::to_string(bound), endpoint);
}

MorvaneLinkError LinkLibrary::openUnix(uint32_t* endpoint) {
  if (!endpoint) return MORVANE_LINK_INVALID;
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mReceiver) return MORVANE_LINK_NOTLOADED;
  std::string folder = runtimeFolder();
  if (folder.empty()) return MORVANE_LINK_OPEN_FAIL;
  // mLastEndpoint + 1 is the id listenOn is about to assign, and the held mutex keeps it so. In
  // process 4321 the first endpoint's path ends in morvane-link-4321-1.
  std::string path = folder + "/morvane-link-" + std::to_string(getpid()) + "-" + std::to_string(mLastEndpoint + 1);
  return listenOn(Transport::kUnix, listenUnix(path), path, endpoint);
}

MorvaneLinkError LinkLibrary::broadcast(Transport transport) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mReceiver) return MORVANE_LINK_NOTLOADED;
  // Searches from the back, so the newest endpoint of the transport wins: with TCP endpoints 1 and
  // 3 open, 3 is announced.
  auto last = std::find_if(mEndpoints.rbegin(), mEndpoints.rend(),
                           [&](const Endpoint& endpoint) { return endpoint.transport == transport; });
  if (last == mEndpoints.rend()) return MORVANE_LINK_NOTLOADED;
  if (!writeAnnouncement(transport, {last->address, mToken, mName})) return MORVANE_LINK_OPEN_FAIL;
  // Recorded once however often it is broadcast; shutdown withdraws what is listed here.
  if (std::find(mAnnounced.begin(), mAnnounced.end(), transport) == mAnnounced.end()) mAnnounced.push_back(transport);
  return MORVANE_LINK_SUCCESS;
}

MorvaneLinkError LinkLibrary::connect(Transport transport, uint32_t* context) {
  if (!context) return MORVANE_LINK_INVALID;
  std::shared_ptr<Receiver> receiver;
  std::string name;
  std::chrono::milliseconds timeout;
  {
    // Copies what the handshake needs, as it may last for the whole timeout and must not hold the
    // mutex that long.
    std::lock_guard<std::mutex> lock(mMutex);
    receiver = mReceiver;
    name = mName;
    timeout = mTimeout;
  }
  if (!receiver) return MORVANE_LINK_NOTLOADED;
  std::optional<Announcement> announcement = readAnnouncement(transport);
  if (!announcement) return MORVANE_LINK_OPEN_FAIL;
  int fd = -1;
  // Stays MORVANE_LINK_INVALID when the announced TCP address is not a port number, such as
  // "70000".
  MorvaneLinkError connected = MORVANE_LINK_INVALID;
  if (transport == Transport::kUnix) {
    connected = connectUnix(announcement->address, &fd);
  } else if (announcement->address.find_first_not_of("0123456789") == std::string::npos &&
             announcement->address.size() <= 5 && std::stoul(announcement->address) <= 65535) {
    connected = connectLoopbackTcp(static_cast<uint16_t>(std::stoul(announcement->address)), timeout, &fd);
  }
  if (connected != MORVANE_LINK_SUCCESS) return connected;

  // Present the token; the endpoint answers with its welcome, or closes the connection.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!sendAll(fd, encodeFrame(kHelloType, helloPayload(announcement->token, name)))) {
    close(fd);
    return MORVANE_LINK_SEND_FAIL;
  }
  char header[kHeaderSize];
  std::string payload;
  // Reads exactly the welcome and not a byte more: messages the endpoint sends right behind it
  // must stay in the socket for the receiver's session.
  Received answer = receiveExactly(fd, header, kHeaderSize, deadline);
  if (answer == Received::kAll) {
    // The clamp keeps a huge declared size from being allocated; the one byte above the limit is
    // enough to recognise it as too large.
    payload.resize(std::min<size_t>(payloadSize(header), kMaxPayload + 1));
    answer = payload.size() > kMaxPayload ? Received::kClosed
                                          : receiveExactly(fd, payload.data(), payload.size(), deadline);
  }
  // Runs the welcome through the same frame checks as other traffic, so a NUL byte in the name is
  // refused here too.
  FrameReader reader;
  Frame welcome;
  if (answer == Received::kAll) {
    reader.append(header, kHeaderSize);
    reader.append(payload.data(), payload.size());
    if (reader.next(welcome) != FrameReader::Status::kFrame || welcome.type != kWelcomeType) answer = Received::kClosed;
  }
  if (answer != Received::kAll) {
    close(fd);
    // Closed in time: the endpoint did not accept the token.
    return answer == Received::kTimedOut ? MORVANE_LINK_READ_FAIL : MORVANE_LINK_INVALID;
  }
  *context = receiver->adoptConnection(fd, welcome.payload);
  return MORVANE_LINK_SUCCESS;
}

MorvaneLinkError LinkLibrary::write(uint32_t context, const uint8_t* typeId, const char* payload) {
  if (!typeId || !payload) return MORVANE_LINK_INVALID;
  TypeId type = typeIdFrom(typeId);
  size_t size = std::strlen(payload);
  // The peer's session ends the connection on a reserved type, so such a message is stopped before
  // it is sent.
  if (isReservedType(type) || size > kMaxPayload) return MORVANE_LINK_INVALID;
  std::shared_ptr<Receiver> receiver;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    receiver = mReceiver;
  }
  if (!receiver) return MORVANE_LINK_NOTLOADED;
  return receiver->send(context, type, std::string(payload, size));
}

MorvaneLinkError LinkLibrary::shutdown() {
  std::shared_ptr<Receiver> receiver;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mReceiver) return MORVANE_LINK_NOTLOADED;
    // A trampoline cannot wait for the thread that runs it.
    if (mReceiver->isReceivingThread()) return MORVANE_LINK_INVALID;
    // Announcements go first, while the listeners are still open, so that new peers stop being
    // directed here before the receiver closes.
    for (Transport transport : mAnnounced) withdrawAnnouncement(transport, mToken);
    for (const Endpoint& endpoint : mEndpoints)
      if (endpoint.transport == Transport::kUnix) unlink(endpoint.address.c_str());
    mAnnounced.clear();
    mEndpoints.clear();
    // From here on other calls find no receiver. The join happens outside the mutex because a
    // trampoline still running may call back into the library and need it.
    receiver = std::move(mReceiver);
  }
  // A writer still holding the receiver finds no connection afterwards.
  receiver->stop();
  std::lock_guard<std::mutex> lock(mTrampolineMutex);
  mTrampolines.clear();
  return MORVANE_LINK_SUCCESS;
}

}  // namespace mvn::livelink
