/*
 * Runs one thread around a poll loop that accepts peers, reads their frames through a PeerSession
 * and dispatches the results. Other threads add listeners and connections to the tables under
 * mMutex, then write to the wake descriptor so the loop takes a fresh snapshot. Session state
 * belongs to the receiving thread, while sending may happen on any thread under the connection's
 * own write mutex. Stopping first half-closes the connections and drains them for a limited time,
 * then shuts down whatever remains.
 */
#include "receiver.h"

#include "sockets.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace mvn::livelink {

namespace {
using Clock = std::chrono::steady_clock;

constexpr size_t kMaxConnections = 256;
constexpr size_t kReadChunk = 64 * 1024;
// How long closing waits for peers to read what was sent and close their side.
constexpr std::chrono::milliseconds kDrainTime{500};
}  // namespace

// Shared by the table, the loop's snapshot and any sender. The descriptor is closed when the last
// of them lets go, so its number cannot be reused for another socket while someone still writes to
// it.
struct Receiver::Connection {
  Connection(uint32_t context, int fd, PeerSession session, Clock::time_point deadline)
      : context(context), fd(fd), session(std::move(session)), deadline(deadline) {}
  ~Connection() { close(fd); }

  const uint32_t context;
  const int fd;
  std::mutex writeMutex;  // one writer at a time on the socket
  // Read and changed on the receiving thread only.
  PeerSession session;
  Clock::time_point deadline;  // for the hello, while not admitted
  bool announced = false;      // connection-established delivered
  // The loop's snapshot can still hold a connection that was dropped earlier in the same round;
  // this flag tells it so.
  bool closed = false;
};

// Without a wake descriptor no thread is started, which is what started() reports.
Receiver::Receiver(Settings settings, Dispatch dispatch)
    : mSettings(std::move(settings)), mDispatch(std::move(dispatch)),
      mWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), mReadBuffer(kReadChunk),
      mThread(mWakeFd >= 0 ? std::thread([this] { run(); }) : std::thread()) {}

Receiver::~Receiver() {
  // The thread must have ended before the descriptors it polls are closed. Listeners stay open
  // until this point; a stopping loop merely ignores them.
  stop();
  if (mWakeFd >= 0) close(mWakeFd);
  for (int fd : mListeners) close(fd);
}

void Receiver::stop() {
  // Set before the wake-up: the other way round, the thread could wake, see no stop and go back to
  // sleep.
  mStopping.store(true);
  if (!mThread.joinable()) return;
  wake();
  mThread.join();
}

void Receiver::wake() {
  uint64_t one = 1;
  if (write(mWakeFd, &one, sizeof one) < 0) {
    // The counter is already non-zero: the thread wakes anyway.
  }
}

// The caller holds mMutex. After 4294967295 the counter wraps to 0, which is skipped, and
// continues with 1.
uint32_t Receiver::nextContext() {
  if (++mLastContext == 0) ++mLastContext;  // 0 is never a connection
  return mLastContext;
}

void Receiver::addListener(int fd) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mListeners.push_back(fd);
  }
  wake();
}

uint32_t Receiver::adoptConnection(int fd, const std::string& peerName) {
  uint32_t context;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    context = nextContext();
    // The deadline is only a filler, since it is checked just for peers not yet admitted.
    mConnections[context] = std::make_shared<Connection>(context, fd, PeerSession::admitted(peerName), Clock::now());
  }
  wake();
  return context;
}

MorvaneLinkError Receiver::send(uint32_t context, const TypeId& type, const std::string& payload) {
  ConnectionPtr connection;
  {
    // Only the lookup takes the table mutex. The send may block on a slow peer and must not hold
    // up access to the other connections.
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mConnections.find(context);
    if (found != mConnections.end()) connection = found->second;
  }
  if (!connection || mStopping.load()) return MORVANE_LINK_NOTLOADED;
  // Held for the whole frame, so frames from two writers cannot mix on the stream.
  std::lock_guard<std::mutex> lock(connection->writeMutex);
  return sendAll(connection->fd, encodeFrame(type, payload)) ? MORVANE_LINK_SUCCESS : MORVANE_LINK_SEND_FAIL;
}

void Receiver::announce(const ConnectionPtr& connection) {
  connection->announced = true;
  mDispatch(connection->context, kConnectionEstablishedType, connection->session.peerName());
}

void Receiver::drop(const ConnectionPtr& connection) {
  if (connection->closed) return;
  connection->closed = true;
  shutdown(connection->fd, SHUT_RDWR);  // a writer still holding it fails at once
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mConnections.erase(connection->context);
  }
  // By now the context is out of the table, so a trampoline that writes to it gets
  // MORVANE_LINK_NOTLOADED. A peer that was never announced, for example one with a wrong token,
  // disappears without a message.
  if (connection->announced && !mStopping.load())
    mDispatch(connection->context, kConnectionClosedType, connection->session.peerName());
}

void Receiver::acceptPeers(int listener) {
  int fd = acceptConnection(listener);
  if (fd < 0) return;
  std::lock_guard<std::mutex> lock(mMutex);
  // The count includes peers still to be admitted. A surplus peer is accepted and closed at once,
  // because one left in the queue would make poll return again and again.
  if (mConnections.size() >= kMaxConnections) {
    close(fd);
    return;
  }
  uint32_t context = nextContext();
  mConnections[context] = std::make_shared<Connection>(context, fd, PeerSession::accepting(mSettings.token),
                                                       Clock::now() + mSettings.handshakeTimeout);
}

void Receiver::handle(const ConnectionPtr& connection, std::vector<PeerEvent>& events) {
  for (PeerEvent& event : events) {
    // Checked before each event, since a stop or a drop can come while earlier events of the same
    // read are being dispatched.
    if (mStopping.load() || connection->closed) return;
    if (event.kind == PeerEvent::Kind::kAdmitted) {
      bool welcomed;
      {
        // The welcome goes out before the announcement: a trampoline may answer the announcement
        // with a message, but the connecting side expects the welcome as its first frame.
        std::lock_guard<std::mutex> lock(connection->writeMutex);
        welcomed = sendAll(connection->fd, encodeFrame(kWelcomeType, mSettings.name));
      }
      if (!welcomed) return drop(connection);
      announce(connection);
    } else {
      mDispatch(connection->context, event.type, event.text);
    }
  }
}

void Receiver::readFrom(const ConnectionPtr& connection) {
  // One chunk of at most 64 KiB per round, so a busy peer cannot keep the others waiting; poll
  // reports the rest again.
  ssize_t got = recv(connection->fd, mReadBuffer.data(), mReadBuffer.size(), MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got <= 0) return drop(connection);
  if (mStopping.load()) return;  // closing: what arrives now is not delivered
  std::vector<PeerEvent> events;
  bool valid = connection->session.receive(mReadBuffer.data(), static_cast<size_t>(got), events);
  // Events completed before a violation are still delivered, and only then is the connection
  // dropped.
  handle(connection, events);
  if (!valid) drop(connection);
}

void Receiver::run() {
  Clock::time_point drainUntil{};
  std::vector<ConnectionPtr> connections;
  std::vector<int> listeners;
  std::vector<pollfd> polled;
  for (;;) {
    const bool stopping = mStopping.load();
    {
      // Works on copies so that the mutex is free during poll and dispatch; the shared pointers
      // keep dropped connections alive until the next round.
      std::lock_guard<std::mutex> lock(mMutex);
      connections.clear();
      for (auto& entry : mConnections) connections.push_back(entry.second);
      listeners = stopping ? std::vector<int>() : mListeners;
    }
    // A zero drainUntil means draining has not begun, so this runs once. Closing only the sending
    // half lets peers read what was sent, see the end and close their side.
    if (stopping && drainUntil == Clock::time_point{}) {
      drainUntil = Clock::now() + kDrainTime;
      for (auto& connection : connections) shutdown(connection->fd, SHUT_WR);
    }
    if (stopping && (connections.empty() || Clock::now() >= drainUntil)) break;

    // Connections this side opened are announced here, on this thread, like accepted ones.
    for (auto& connection : connections)
      if (!stopping && connection->session.isAdmitted() && !connection->announced) announce(connection);

    Clock::time_point wakeAt = stopping ? drainUntil : Clock::time_point::max();
    for (auto& connection : connections)
      if (!connection->session.isAdmitted()) wakeAt = std::min(wakeAt, connection->deadline);
    int timeout = -1;
    // The cast truncates, so one millisecond is added: with 2.7 ms left poll waits 3. Without it
    // the loop would wake just before the deadline and spin with a timeout of 0.
    if (wakeAt != Clock::time_point::max())
      timeout = static_cast<int>(std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - Clock::now()).count() + 1));

    // The order fixes the indices used below: the wake descriptor at 0, then listeners, then
    // connections. With two listeners the first connection is at 3.
    polled.assign(1, {mWakeFd, POLLIN, 0});
    for (int fd : listeners) polled.push_back({fd, POLLIN, 0});
    for (auto& connection : connections) polled.push_back({connection->fd, POLLIN, 0});
    if (poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;

    if (polled[0].revents) {
      // Reading resets the counter; otherwise poll would return immediately every time.
      uint64_t count;
      if (read(mWakeFd, &count, sizeof count) < 0) {
        // Nothing to drain: another read got it.
      }
    }
    // Peers accepted here are not in this round's snapshot and are first polled in the next one.
    for (size_t i = 0; i < listeners.size(); ++i)
      if (polled[1 + i].revents) acceptPeers(listeners[i]);
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; i < connections.size(); ++i) {
      const ConnectionPtr& connection = connections[i];
      if (polled[1 + listeners.size() + i].revents) readFrom(connection);
      // Comes after the read, so a valid hello already waiting when the deadline passes still
      // admits the peer.
      if (!connection->closed && !connection->session.isAdmitted() && now >= connection->deadline) drop(connection);
    }
  }
  // Also reached when poll fails. Remaining connections are shut without a closing message, and
  // senders that look one up later find none.
  std::lock_guard<std::mutex> lock(mMutex);
  for (auto& entry : mConnections) {
    entry.second->closed = true;
    shutdown(entry.second->fd, SHUT_RDWR);
  }
  mConnections.clear();
}

}  // namespace mvn::livelink
