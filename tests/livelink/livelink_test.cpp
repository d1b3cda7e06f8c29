// The live-link library: announcement, admission by token, frame limits, many peers, connecting and
// writing, and shutting down with peers connected.
#include "linkfixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

namespace linktest {
namespace {

const uint8_t* kEstablished = morvane_link_connection_established;
const uint8_t* kClosed = morvane_link_connection_closed;

// Makes a condition for Mailbox::waitFor that holds from the count-th message of the type on. It
// asks for at least that many, so exact numbers need a check of their own afterwards. The type is
// captured as a pointer and must outlive the condition.
auto countOf(const uint8_t* type, size_t count) {
  return [type, count](const std::vector<Delivered>& messages) {
    size_t seen = 0;
    for (const Delivered& message : messages) seen += message.type == typeOf(type);
    return seen >= count;
  };
}

TEST_F(LinkTest, AnnouncesThePortAndARandomTokenInAPrivateFile) {
  uint16_t port = openEndpoint();
  EXPECT_NE(port, 0);
  std::string file = mRuntime + "/morvane-link-tcp";
  struct stat info;
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mask drops the file-type bits. The file holds the token that admits a peer, so no one but
  // its owner may read it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(token().size(), 64u);
  EXPECT_EQ(token().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(announced("morvane-link-tcp", "application"), "Test Host");

  // A new session has a new token, and its old file is gone while it is shut down.
  std::string first = token();
  ASSERT_EQ(morvane_link_shutdown(), MORVANE_LINK_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(morvane_link_init("Test Host"), MORVANE_LINK_SUCCESS);
  openEndpoint();
  EXPECT_NE(token(), first);
}

TEST_F(LinkTest, WithoutARuntimeFolderAPrivateFolderUnderTheHomeServes) {
  ASSERT_EQ(morvane_link_shutdown(), MORVANE_LINK_SUCCESS);
  unsetenv("XDG_RUNTIME_DIR");
  // The home folder is the test's temporary folder, so the fallback folder is created inside it
  // and goes away with it in TearDown.
  setenv("HOME", mRuntime.c_str(), 1);
  ASSERT_EQ(morvane_link_init("Test Host"), MORVANE_LINK_SUCCESS);
  // The endpoint is opened by hand here because openEndpoint() reads the port through
  // XDG_RUNTIME_DIR, which is unset in this test.
  uint32_t endpoint = 0;
  ASSERT_EQ(morvane_link_open_default_tcp(&endpoint), MORVANE_LINK_SUCCESS);
  ASSERT_EQ(morvane_link_broadcast_tcp(), MORVANE_LINK_SUCCESS);
  struct stat info;
  ASSERT_EQ(stat((mRuntime + "/.morvane-link").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(mRuntime + "/.morvane-link/morvane-link-tcp"));
}

struct Intruder {
  const char* label;
  // A function rather than fixed bytes, because the token is known only once the endpoint has been
  // broadcast.
  std::function<std::string(const std::string& token)> firstBytes;
};

// Whatever a peer sends instead of the right hello, its connection closes, nothing is delivered, and an
// honest peer is served as before.
TEST_F(LinkTest, PeersWithoutTheTokenAreClosedAndChangeNothing) {
  // A short time for the hello, for the peer that says nothing.
  ASSERT_EQ(morvane_link_shutdown(), MORVANE_LINK_SUCCESS);
  // Half a second is far below the ten seconds that waitClosed allows, so the silent peer's
  // closing is seen in time.
  setenv("MORVANE_LINK_TIMEOUT_MS", "500", 1);
  ASSERT_EQ(morvane_link_init("Test Host"), MORVANE_LINK_SUCCESS);
  ASSERT_EQ(morvane_link_add_trampoline(Mailbox::trampoline), MORVANE_LINK_SUCCESS);
  uint16_t port = openEndpoint();
  // Each entry breaks one condition of admission. The wrong token keeps the right length and
  // differs in content alone, while the short one has 63 of the 64 digits. The oversized hello
  // declares 1048576 bytes but is followed by far fewer, so its payload never completes.
  const Intruder intruders[] = {
      {"wrong token", [](const std::string& t) { return frame(kHelloType, std::string(t.size(), 'f') + "\nx"); }},
      {"token one digit short", [](const std::string& t) { return frame(kHelloType, t.substr(1) + "\nx"); }},
      {"right token without a name", [](const std::string& t) { return frame(kHelloType, t + "\n"); }},
      {"message before the hello", [](const std::string& t) { return frame(kMessageType, t + "\nx"); }},
      {"hello too large to be one", [](const std::string& t) { return frameWithSize(kHelloType, 1u << 20, t); }},
      {"bytes that are no frame", [](const std::string&) { return std::string(64, '\xff'); }},
  };
  for (const Intruder& intruder : intruders) {
    RawPeer peer(port);
    ASSERT_TRUE(peer.connected());
    // A well-formed message follows in the same send, so reading on past a refused hello would
    // deliver it and upset the count below. The result of send is ignored, as the connection may
    // close before everything is written.
    peer.send(intruder.firstBytes(token()) + frame(kMessageType, "/intruder.mvnar"));
    EXPECT_TRUE(peer.waitClosed()) << intruder.label;
  }
  RawPeer silent(port);  // says nothing: closed when the time for the hello is over
  EXPECT_TRUE(silent.waitClosed());

  RawPeer honest(port);
  ASSERT_TRUE(honest.handshake(token(), "Desktop"));
  ASSERT_TRUE(honest.send(frame(kMessageType, "/honest.mvnar")));
  ASSERT_TRUE(Mailbox::get().waitFor(countOf(kMessageType.data(), 1)));
  std::vector<Delivered> messages = Mailbox::get().snapshot();
  // One notice and one message, both from the honest peer. The refused peers must leave no trace,
  // not even a connection notice, because they were never admitted.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].type, typeOf(kEstablished));
  EXPECT_EQ(messages[0].payload, "Desktop");
  EXPECT_EQ(messages[1].payload, "/honest.mvnar");
  EXPECT_EQ(messages[1].context, messages[0].context);
}

struct FrameCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> delivered;  // payloads of the messages delivered
  bool closes;
};

TEST_F(LinkTest, FramesAreDeliveredWithinTheLimitsAndOffendingOnesCloseTheConnection) {
  uint16_t port = openEndpoint();
  const std::string largest(1u << 20, 'a');
  // The two frames over the limit carry one byte or none of what they declare, so they must be
  // refused by their header. The payload with a NUL is built with an explicit length of 5; from
  // the literal alone the string would end after "ab". The case with "kept" shows that a violation
  // does not take back the good frame before it.
  const FrameCase cases[] = {
      {"payload of exactly the limit", frame(kMessageType, largest), {largest}, false},
      {"empty payload", frame(kMessageType, ""), {""}, false},
      {"frames back to back", frame(kMessageType, "one") + frame(kMessageType, "two"), {"one", "two"}, false},
      {"payload one byte over the limit", frameWithSize(kMessageType, (1u << 20) + 1, "a"), {}, true},
      {"declared size far over the limit", frameWithSize(kMessageType, 0xffffffffu, ""), {}, true},
      {"NUL inside the payload", frame(kMessageType, std::string("ab\0cd", 5)), {}, true},
      {"good frame, then a bad one", frame(kMessageType, "kept") + frame(kMessageType, std::string("\0", 1)),
       {"kept"}, true},
      {"the library's own connection notice", frame(typeOf(kEstablished), "forged"), {}, true},
      {"a second hello", frame(kHelloType, std::string(64, '0') + "\nagain"), {}, true},
  };
  for (const FrameCase& c : cases) {
    // The payloads below are compared with this case's list exactly, so the messages of the case
    // before must go first.
    Mailbox::get().clear();
    RawPeer peer(port);
    ASSERT_TRUE(peer.handshake(token(), "Peer")) << c.label;
    ASSERT_TRUE(peer.send(c.bytes)) << c.label;
    if (c.closes) {
      EXPECT_TRUE(peer.waitClosed()) << c.label;
      ASSERT_TRUE(Mailbox::get().waitFor(countOf(kClosed, 1))) << c.label;
    } else {
      ASSERT_TRUE(Mailbox::get().waitFor(countOf(kMessageType.data(), c.delivered.size()))) << c.label;
    }
    std::vector<std::string> payloads;
    // Connection notices share the mailbox, so the comparison takes only messages of the test's
    // own type.
    for (const Delivered& message : Mailbox::get().ofType(kMessageType.data())) payloads.push_back(message.payload);
    EXPECT_EQ(payloads, c.delivered) << c.label;
  }
}

TEST_F(LinkTest, AFrameSplitIntoSingleBytesArrivesWhole) {
  RawPeer peer(openEndpoint());
  ASSERT_TRUE(peer.handshake(token(), "Slow"));
  // 16 type bytes, 4 size bytes and 17 payload bytes make 37 sends, so the header as well as the
  // payload has to be put together from pieces.
  for (char byte : frame(kMessageType, "/split/path.mvnar")) ASSERT_TRUE(peer.send(std::string(1, byte)));
  ASSERT_TRUE(Mailbox::get().waitFor(countOf(kMessageType.data(), 1)));
  EXPECT_EQ(Mailbox::get().ofType(kMessageType.data())[0].payload, "/split/path.mvnar");
}

// Peers on their own threads, connected at once: each one's messages arrive in its order, under its
// context, between its connection notices.
TEST_F(LinkTest, ManyPeersAtOnceKeepTheirOwnOrder) {
  uint16_t port = openEndpoint();
  // Read once before the threads start and copied into each, so they need neither the environment
  // nor the discovery file.
  const std::string secret = token();
  constexpr int kPeers = 24, kMessages = 20;
  std::vector<std::thread> peers;
  for (int p = 0; p < kPeers; ++p)
    peers.emplace_back([port, secret, p] {
      RawPeer peer(port);
      // A refused peer just ends its thread; the main thread notices through the missing closed
      // notice, when the wait below fails.
      if (!peer.handshake(secret, "peer " + std::to_string(p))) return;
      for (int m = 0; m < kMessages; ++m) peer.send(frame(kMessageType, std::to_string(p) + ":" + std::to_string(m)));
    });
  for (auto& thread : peers) thread.join();
  // The closed notice should be the last message of a context, so with all 24 in, the snapshot
  // should hold the 24 * 20 = 480 messages too.
  ASSERT_TRUE(Mailbox::get().waitFor(countOf(kClosed, kPeers)));

  std::map<uint32_t, std::string> names;
  std::map<uint32_t, std::vector<std::string>> received;
  std::map<uint32_t, bool> ended;
  for (const Delivered& message : Mailbox::get().snapshot()) {
    if (message.type == typeOf(kEstablished)) {
      names[message.context] = message.payload;
    } else if (message.type == typeOf(kClosed)) {
      // A context without an established notice has an empty name here, so a closed notice that
      // came without one fails the comparison.
      EXPECT_EQ(message.payload, names[message.context]);
      ended[message.context] = true;
    } else {
      EXPECT_TRUE(names.count(message.context) && !ended[message.context]);
      received[message.context].push_back(message.payload);
    }
  }
  ASSERT_EQ(names.size(), static_cast<size_t>(kPeers));
  for (auto& [context, name] : names) {
    // Skips the five characters of "peer ": the name "peer 7" gives "7", and its messages must
    // read "7:0" to "7:19" in that order.
    std::string number = name.substr(5);
    ASSERT_EQ(received[context].size(), static_cast<size_t>(kMessages)) << name;
    for (int m = 0; m < kMessages; ++m) EXPECT_EQ(received[context][m], number + ":" + std::to_string(m));
  }
}

TEST_F(LinkTest, ShutdownWithPeersConnectedClosesThemAndDeliversNothingMore) {
  uint16_t port = openEndpoint();
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (int p = 0; p < 8; ++p) {
    peers.push_back(std::make_unique<RawPeer>(port));
    ASSERT_TRUE(peers.back()->handshake(token(), "idle " + std::to_string(p)));
  }
  // Connected but without a hello, so it adds nothing to the eight established notices awaited
  // next. Shutdown has to close it all the same.
  std::unique_ptr<RawPeer> unadmitted = std::make_unique<RawPeer>(port);
  ASSERT_TRUE(Mailbox::get().waitFor(countOf(kEstablished, 8)));
  // One peer keeps sending while the library shuts down.
  std::atomic<bool> sending{true};
  // Ends when a send fails on the closed connection or when the flag is cleared. It writes to the
  // first peer's socket while waitClosed below reads from it.
  std::thread chatter([&] {
    while (sending.load() && peers[0]->send(frame(kMessageType, "late"))) {
    }
  });
  ASSERT_EQ(morvane_link_shutdown(), MORVANE_LINK_SUCCESS);
  // Any number of "late" messages may have arrived by now. What matters is that the number stays
  // the same once shutdown has returned.
  size_t deliveredAtShutdown = Mailbox::get().snapshot().size();
  for (auto& peer : peers) EXPECT_TRUE(peer->waitClosed());
  EXPECT_TRUE(unadmitted->waitClosed());
  sending.store(false);
  // Joined before the final count, so that no send is still under way when it is compared, and
  // before the peer it uses is destroyed.
  chatter.join();
  EXPECT_EQ(Mailbox::get().snapshot().size(), deliveredAtShutdown);
  EXPECT_FALSE(RawPeer(port).connected());
  EXPECT_FALSE(std::filesystem::exists(mRuntime + "/morvane-link-tcp"));
  EXPECT_EQ(morvane_link_write_message(1, kMessageType.data(), "x"), MORVANE_LINK_NOTLOADED);
}

// This process is both sides: it connects to its own announced endpoint and messages go both ways.
TEST_F(LinkTest, AConnectingPeerProvesTheTokenAndWritesBothWays) {
  openEndpoint();
  uint32_t outgoing = 0;
  ASSERT_EQ(morvane_link_connect_tcp(&outgoing), MORVANE_LINK_SUCCESS);
  // Both ends report to the same mailbox: one notice for the connecting side and one for the
  // accepting side.
  ASSERT_TRUE(Mailbox::get().waitFor(countOf(kEstablished, 2)));
  uint32_t incoming = 0;
  for (const Delivered& message : Mailbox::get().ofType(kEstablished)) {
    EXPECT_EQ(message.payload, "Test Host");
    // Both notices carry the same name, since one process plays both parts; only the context tells
    // the sides apart.
    if (message.context != outgoing) incoming = message.context;
  }
  ASSERT_NE(incoming, 0u);
  ASSERT_EQ(morvane_link_write_message(outgoing, kMessageType.data(), "to the endpoint"), MORVANE_LINK_SUCCESS);
  ASSERT_EQ(morvane_link_write_message(incoming, kMessageType.data(), "to the peer"), MORVANE_LINK_SUCCESS);
  ASSERT_TRUE(Mailbox::get().waitFor(countOf(kMessageType.data(), 2)));
  std::map<uint32_t, std::string> byContext;
  for (const Delivered& message : Mailbox::get().ofType(kMessageType.data())) byContext[message.context] = message.payload;
  // A message written on one context arrives under the context of the other end, so the texts
  // appear crossed over.
  EXPECT_EQ(byContext[incoming], "to the endpoint");
  EXPECT_EQ(byContext[outgoing], "to the peer");

  EXPECT_EQ(morvane_link_write_message(outgoing, kEstablished, "forged"), MORVANE_LINK_INVALID);
  EXPECT_EQ(morvane_link_write_message(outgoing, kMessageType.data(), nullptr), MORVANE_LINK_INVALID);
  EXPECT_EQ(morvane_link_write_message(outgoing, kMessageType.data(), std::string((1u << 20) + 1, 'a').c_str()),
            MORVANE_LINK_INVALID);
  // An unknown context is told apart from a bad argument: the type and payload are valid here, and
  // the result is NOTLOADED instead of INVALID.
  EXPECT_EQ(morvane_link_write_message(999999, kMessageType.data(), "x"), MORVANE_LINK_NOTLOADED);
}

TEST_F(LinkTest, UnixEndpointsServeLikeTcpOnes) {
  uint32_t endpoint = 0, outgoing = 0;
  ASSERT_EQ(morvane_link_open_default_unix(&endpoint), MORVANE_LINK_SUCCESS);
  ASSERT_EQ(morvane_link_broadcast_unix(), MORVANE_LINK_SUCCESS);
  // Kept now because the socket file is looked for after the shutdown, to see that it was removed.
  std::string socketPath = announced("morvane-link-unix", "address");
  ASSERT_EQ(morvane_link_connect_unix(&outgoing), MORVANE_LINK_SUCCESS);
  // Written without waiting for a notice, so the connect call must return with a connection that
  // can already be used.
  ASSERT_EQ(morvane_link_write_message(outgoing, kMessageType.data(), "/over/unix.mvnar"), MORVANE_LINK_SUCCESS);
  ASSERT_TRUE(Mailbox::get().waitFor(countOf(kMessageType.data(), 1)));
  EXPECT_EQ(Mailbox::get().ofType(kMessageType.data())[0].payload, "/over/unix.mvnar");
  ASSERT_EQ(morvane_link_shutdown(), MORVANE_LINK_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(socketPath));
}

// What a connecting peer reports when the endpoint is missing, refuses, stays silent or rejects it.
TEST_F(LinkTest, ConnectingReportsEachWayItCanFail) {
  uint32_t context = 0;
  // Nothing has been broadcast yet, so the runtime folder holds no discovery file to read.
  EXPECT_EQ(morvane_link_connect_tcp(&context), MORVANE_LINK_OPEN_FAIL);

  auto announce = [&](uint16_t port, const std::string& secret) {
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // text is on disk before the next connect reads it.
    std::ofstream(mRuntime + "/morvane-link-tcp") << "address=" << port << "\ntoken=" << secret << "\n";
  };
  uint32_t endpoint = 0;
  ASSERT_EQ(morvane_link_open_tcp(0, &endpoint), MORVANE_LINK_SUCCESS);
  ASSERT_EQ(morvane_link_broadcast_tcp(), MORVANE_LINK_SUCCESS);
  uint16_t live = static_cast<uint16_t>(std::stoi(announced("morvane-link-tcp", "address")));
  // Saved before announce overwrites the file, so the later cases differ in the endpoint alone and
  // not in the token.
  std::string secret = token();

  announce(live, std::string(64, '0'));
  // The port is live and only the token is wrong, so the connection is made and then rejected.
  EXPECT_EQ(morvane_link_connect_tcp(&context), MORVANE_LINK_INVALID);

  // The endpoint's port, closed by the shutdown.
  ASSERT_EQ(morvane_link_shutdown(), MORVANE_LINK_SUCCESS);
  setenv("MORVANE_LINK_TIMEOUT_MS", "200", 1);
  ASSERT_EQ(morvane_link_init("Test Host"), MORVANE_LINK_SUCCESS);
  announce(live, secret);
  EXPECT_EQ(morvane_link_connect_tcp(&context), MORVANE_LINK_CONN_FAIL);

  // A listener that never answers.
  int silent = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind picks a free one, which getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size), 0);
  announce(ntohs(address.sin_port), secret);
  // The system completes connections to a listening socket without an accept call. Connecting
  // therefore succeeds, and the failure comes from waiting 200 ms for an answer: READ_FAIL, not
  // CONN_FAIL.
  EXPECT_EQ(morvane_link_connect_tcp(&context), MORVANE_LINK_READ_FAIL);
  close(silent);
}

TEST_F(LinkTest, CallsOutOfOrderAreRefused) {
  uint32_t endpoint = 0;
  // SetUp has already started the library, so a second start is refused.
  EXPECT_EQ(morvane_link_init("Again"), MORVANE_LINK_INVALID);
  EXPECT_EQ(morvane_link_broadcast_tcp(), MORVANE_LINK_NOTLOADED);  // nothing open yet
  EXPECT_EQ(morvane_link_add_trampoline(nullptr), MORVANE_LINK_INVALID);
  // Above 65535, the highest port number.
  setenv("MORVANE_LINK_PORT", "70000", 1);
  EXPECT_EQ(morvane_link_open_default_tcp(&endpoint), MORVANE_LINK_INVALID);
  // Starts with digits, so it would pass as port 12 if the rest of the text were ignored.
  setenv("MORVANE_LINK_PORT", "12ab", 1);
  EXPECT_EQ(morvane_link_open_default(&endpoint), MORVANE_LINK_INVALID);
  ASSERT_EQ(morvane_link_shutdown(), MORVANE_LINK_SUCCESS);
  EXPECT_EQ(morvane_link_shutdown(), MORVANE_LINK_NOTLOADED);
  EXPECT_EQ(morvane_link_open_tcp(0, &endpoint), MORVANE_LINK_NOTLOADED);
  // Tried after the shutdown, so the refusal is due to the empty name and not to a library that is
  // already running.
  EXPECT_EQ(morvane_link_init(""), MORVANE_LINK_INVALID);
  EXPECT_STREQ(morvane_link_version(), "1.0.0");
}

}  // namespace
}  // namespace linktest
