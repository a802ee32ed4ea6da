#include "gRPC/Server/ConnectionGate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
// Not <netinet/tcp.h>: its tcp_info lacks what the kernel counts as received.
#include <linux/sockios.h>
#include <linux/tcp.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"

namespace vl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBacklog = 64;
// How long stop() lets hand-overs in progress end on their own before it shuts their connections down;
// the rest of its bound is for the hand-overs that reading a closed connection ends.
constexpr auto kHandoverStopWait = std::chrono::milliseconds(500);
// What a stranger's answer, once our handler gave it, has to go out before the sweep may close it.
constexpr auto kAnswerGrace = std::chrono::milliseconds(1000);

std::chrono::steady_clock::duration millis(double ms) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// The form gRPC gives its peers, so that limits per address read both alike.
std::string addressText(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    return std::string("ipv4:") + text + ":" + std::to_string(ntohs(v4.sin_port));
  }
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
      ::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
      return std::string("ipv4:") + text + ":" + std::to_string(ntohs(v6.sin6_port));
    }
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    return std::string("ipv6:[") + text + "]:" + std::to_string(ntohs(v6.sin6_port));
  }
  return "unknown";
}

// The part of an address before its port: "ipv4:10.0.0.7:5301" is from "ipv4:10.0.0.7".
std::string hostOf(const std::string& address) { return address.substr(0, address.rfind(':')); }

// What the peer has sent on a connection, and what of it gRPC has read (less what still waits in the
// socket); nothing where the kernel does not count it.
struct Received {
  std::uint64_t sent = 0;
  std::uint64_t read = 0;
};
std::optional<Received> bytesReceived(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
    return std::nullopt;
  int unread = 0;
  if (::ioctl(fd, SIOCINQ, &unread) != 0 || unread < 0) unread = 0;
  const auto waiting = static_cast<std::uint64_t>(unread);
  return Received{info.tcpi_bytes_received,
                  info.tcpi_bytes_received > waiting ? info.tcpi_bytes_received - waiting : 0};
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

ConnectionGate::ConnectionGate(Options options)
    : options_(std::move(options)),
      knownHosts_(options_.knownHosts ? options_.knownHosts : std::make_shared<KnownHosts>()) {}

ConnectionGate::~ConnectionGate() {
  stop();
  closeQuietly(listener_);
}

bool ConnectionGate::listen(const std::string& ip, int port) {
  std::string host = ip;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  if (const int err = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); err != 0) {
    logErrorf("sync server: can't bind %s: %s", ip.c_str(), ::gai_strerror(err));
    return false;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    logErrorf("sync server: no socket: %s", std::strerror(errno));
    return false;
  }
  // A restart may bind at once despite connections of the last run winding down; a second program on
  // the same port still fails, as no port is shared.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, kBacklog) != 0) {
    logErrorf("sync server: can't bind %s:%d: %s", ip.c_str(), port, std::strerror(errno));
    ::close(fd);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                      : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    logErrorf("sync server: no wake-up pipe: %s", std::strerror(errno));
    ::close(fd);
    return false;
  }
  listener_ = fd;
  return true;
}

void ConnectionGate::start(Handover handover) {
  if (listener_ < 0 || thread_.joinable()) return;
  handovers_->handover = std::move(handover);
  handovers_->most = options_.maxConnections + options_.maxConnections / 2;
  thread_ = std::thread([this] { run(); });
}

void ConnectionGate::queueHandover(int fd) {
  MutexLock lock(handovers_->mutex);
  handovers_->waiting.push_back(fd);
  startHandoverLocked();
}

bool ConnectionGate::startHandoverLocked() {
  // A hand-over may stay in gRPC as long as its peer keeps sending: one that waits gets a thread of its
  // own rather than waiting behind it. There are never more than the table holds connections.
  if (handovers_->stopping || handovers_->idle >= handovers_->waiting.size() ||
      handovers_->running >= handovers_->most) {
    handovers_->changed.notify_one();
    return true;
  }
  try {
    if (options_.handoverThreadStarting) options_.handoverThreadStarting();
    handoverThreads_.emplace_back([share = handovers_] { handOver(share); });
    ++handovers_->running;
    handovers_->refused = false;
    return true;
  } catch (const std::system_error& error) {
    // The gate's thread asks again each round; until then a running thread may take the connection.
    if (!handovers_->refused) logWarningf("sync server: no hand-over thread: %s", error.what());
    handovers_->refused = true;
    handovers_->changed.notify_one();
    return false;
  }
}

void ConnectionGate::tendHandovers(Time now) {
  std::vector<std::thread::id> ended;
  {
    MutexLock lock(handovers_->mutex);
    ended.swap(handovers_->ended);
    startHandoverLocked();
  }
  // An ended thread has only its return left.
  for (const std::thread::id id : ended) {
    const auto it = std::find_if(handoverThreads_.begin(), handoverThreads_.end(),
                                 [id](const std::thread& thread) { return thread.get_id() == id; });
    if (it == handoverThreads_.end()) continue;
    it->join();
    handoverThreads_.erase(it);
  }
  // A queued connection the sweep shut down waited past a stranger's time for a thread: the gate
  // closes it rather than keep its descriptor until a hand-over comes.
  std::set<int> givenUp;
  {
    MutexLock lock(mutex_);
    for (const auto& [fd, connection] : connections_) {
      if (connection.closing) givenUp.insert(fd);
    }
  }
  if (givenUp.empty()) return;
  std::vector<int> dropped;
  {
    MutexLock lock(handovers_->mutex);
    auto& waiting = handovers_->waiting;
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (givenUp.count(*it) == 0) {
        ++it;
        continue;
      }
      dropped.push_back(*it);
      it = waiting.erase(it);
    }
  }
  if (dropped.empty()) return;
  // Only the gate's thread adds entries: the numbers still name the entries read above.
  MutexLock lock(mutex_);
  for (int fd : dropped) {
    if (auto it = connections_.find(fd); it != connections_.end()) {
      closeQuietly(it->second.copy);
      connections_.erase(it);
    }
    closeQuietly(fd);
  }
  report(now, "sync server: " + std::to_string(dropped.size()) +
                  " queued connections closed: no hand-over thread took them");
}

void ConnectionGate::handOver(const std::shared_ptr<Handovers>& share) {
  // Fifteen characters at most: a longer name is refused and the thread keeps the gate's.
  pthread_setname_np(pthread_self(), "vl-sync-handovr");
  MutexLock lock(share->mutex);
  while (!share->stopping) {
    if (share->waiting.empty()) {
      // A few wait for the next connections; the rest end.
      if (share->idle >= kIdleHandoverThreads) break;
      ++share->idle;
      share->changed.wait(lock);
      --share->idle;
      continue;
    }
    const int fd = share->waiting.front();
    share->waiting.pop_front();
    share->inside.insert(fd);
    lock.unlock();
    share->handover(fd);
    lock.lock();
    share->inside.erase(fd);
  }
  --share->running;
  share->ended.push_back(std::this_thread::get_id());
  share->changed.notify_all();
}

void ConnectionGate::stop() {
  const bool started = thread_.joinable();
  if (started) {
    const Time began = Clock::now();
    // First, so that no hand-over starts while the gate winds down.
    {
      MutexLock lock(handovers_->mutex);
      handovers_->stopping = true;
      handovers_->changed.notify_all();
    }
    const char byte = 0;
    if (::write(wake_[1], &byte, 1) != 1) logWarning("sync server: the connection gate's wake-up failed");
    thread_.join();
    // A connection that never got in has no answer of ours to wait for: it is shut down now, rather than
    // left to gRPC's shutdown, which would read on whatever a flood of it still sends.
    {
      MutexLock lock(mutex_);
      for (auto& [fd, connection] : connections_) {
        if (connection.everAdmitted || connection.answering > 0 || connection.closing) continue;
        ::shutdown(connection.copy, SHUT_RDWR);
        connection.closing = true;
      }
    }
    std::deque<int> unsent;
    std::set<int> stuck;
    {
      Handovers& share = *handovers_;
      MutexLock lock(share.mutex);
      unsent.swap(share.waiting);
      const Time deadline = began + kHandoverStopWait;
      while (share.running > 0 && Clock::now() < deadline) share.changed.wait_until(lock, deadline);
      stuck = share.inside;
    }
    // Never given to gRPC: still the gate's to close.
    for (int fd : unsent) closeQuietly(fd);
    if (!stuck.empty()) {
      // gRPC reads a connection inside its hand-over until the connection ends: ending it ends the call.
      logWarningf("sync server: %zu connection hand-overs still in gRPC; their connections are shut down",
                  stuck.size());
      MutexLock lock(mutex_);
      for (int fd : stuck) {
        if (auto it = connections_.find(fd); it != connections_.end()) ::shutdown(it->second.copy, SHUT_RDWR);
      }
    }
    if (const std::size_t left = endHandovers(began + kStopBound); left > 0) {
      logWarningf(
          "sync server: %zu connection hand-overs still in gRPC %lld ms after the stop began; "
          "left to end on their own",
          left, static_cast<long long>(kStopBound.count()));
    }
  }
  closeQuietly(wake_[0]);
  closeQuietly(wake_[1]);
  closeQuietly(listener_);
  MutexLock lock(mutex_);
  for (auto& [fd, connection] : connections_) closeQuietly(connection.copy);
  connections_.clear();
}

std::size_t ConnectionGate::runningHandovers() const {
  MutexLock lock(handovers_->mutex);
  return handovers_->running;
}

std::size_t ConnectionGate::endHandovers(Time deadline) {
  Handovers& share = *handovers_;
  std::vector<std::thread::id> ended;
  std::size_t left = 0;
  {
    MutexLock lock(share.mutex);
    while (share.running > 0 && Clock::now() < deadline) share.changed.wait_until(lock, deadline);
    left = share.running;
    ended.swap(share.ended);
  }
  // An ended thread has only its return left; one still running holds the shared state until it ends.
  for (std::thread& thread : handoverThreads_) {
    if (std::find(ended.begin(), ended.end(), thread.get_id()) != ended.end()) {
      thread.join();
    } else {
      thread.detach();
    }
  }
  handoverThreads_.clear();
  return left;
}

void ConnectionGate::run() {
  pthread_setname_np(pthread_self(), "vl-sync-gate");
  const auto sweepEvery = millis(std::max(1.0, options_.sweepMs));
  const int floodCheckMs = static_cast<int>(kFloodCheck.count());
  bool accepting = true;
  bool strangers = false;
  Time swept = Clock::now();
  for (;;) {
    // While accepting is paused the listener is not watched, so a backlog it cannot take never spins.
    pollfd watched[2] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    const auto untilSweep = std::chrono::ceil<std::chrono::milliseconds>(swept + sweepEvery - Clock::now());
    const int timeoutMs =
        std::clamp(static_cast<int>(untilSweep.count()), 1, strangers ? floodCheckMs : 1 << 30);
    const int ready = ::poll(watched, accepting ? 2 : 1, timeoutMs);
    if (ready < 0 && errno != EINTR) {
      logErrorf("sync server: the connection gate stops: %s", std::strerror(errno));
      return;
    }
    if (watched[0].revents != 0) return;
    const Time now = Clock::now();
    const bool accepted = accepting && (watched[1].revents & POLLIN);
    accepting = !accepted || accept(now);
    {
      MutexLock lock(mutex_);
      strangers = cutFloodsLocked(now);
      if (accepted || now - swept >= sweepEvery) {
        sweepLocked(now);
        swept = now;
      }
    }
    tendHandovers(now);
  }
}

bool ConnectionGate::cutFloodsLocked(Time now) {
  KnownHosts& known = *knownHosts_;
  MutexLock lock(known.mutex);
  bool left = false;
  for (auto& [fd, connection] : connections_) {
    if (connection.closing || connection.everAdmitted || connection.vouched) continue;
    if (const auto host = known.admitted.find(connection.host);
        host != known.admitted.end() && now - host->second <= millis(options_.trustedIdleMs))
      continue;
    const std::optional<Received> received = bytesReceived(connection.copy);
    if (!received) continue;
    left = true;
    // Once gRPC has read past where any call's header ends, a call's arrival is on its way to vouch().
    if (!connection.headerReadAt && received->read >= std::min(kHeaderRoom, options_.strangerBytes))
      connection.headerReadAt = now;
    if (received->sent <= options_.strangerBytes || !connection.headerReadAt ||
        now - *connection.headerReadAt < kFloodGrace)
      continue;
    report(now, "sync server: connection from " + connection.address +
                    " closed: " + std::to_string(received->sent) + " bytes sent without getting in");
    ::shutdown(connection.copy, SHUT_RDWR);
    connection.closing = true;
    connection.cutAsFlood = true;
  }
  return left;
}

void ConnectionGate::report(Time now, const std::string& line) {
  if (now - lastReport_ < std::chrono::seconds(1)) {
    ++unreported_;
    return;
  }
  if (unreported_ > 0) {
    logWarningf("%s (and %zu more about connections left out since the line before)", line.c_str(),
                unreported_);
  } else {
    logWarning(line);
  }
  lastReport_ = now;
  unreported_ = 0;
}

bool ConnectionGate::accept(Time now) {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      const int err = errno;
      MutexLock lock(mutex_);
      report(now, std::string("sync server: accepting paused: ") + std::strerror(err));
      return false;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    struct stat st {};
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0 || ::fstat(fd, &st) != 0) {
      const int err = errno;
      closeQuietly(copy);
      ::close(fd);
      MutexLock lock(mutex_);
      report(now, "sync server: connection from " + addressText(peer) + " refused: " + std::strerror(err));
      continue;
    }
    {
      MutexLock lock(mutex_);
      sweepLocked(now);
      std::size_t waiting = 0;
      for (const auto& item : connections_) waiting += item.second.closing ? 0 : 1;
      // Connections being shut down still hold descriptors until gRPC lets go; half the cap again at most.
      const bool full = connections_.size() >= options_.maxConnections + options_.maxConnections / 2 ||
                        (waiting >= options_.maxConnections && !pushOutOldestLocked(now));
      if (full) {
        report(now, "sync server: connection from " + addressText(peer) +
                        " refused: " + std::to_string(connections_.size()) + " connections open");
        closeQuietly(copy);
        ::close(fd);
        continue;
      }
      // A number the kernel hands out again is one gRPC let go of: the old entry is over.
      if (auto stale = connections_.find(fd); stale != connections_.end()) {
        closeQuietly(stale->second.copy);
        connections_.erase(stale);
      }
      const std::string address = addressText(peer);
      connections_[fd] = Connection{
          .copy = copy, .inode = st.st_ino, .address = address, .host = hostOf(address), .lastAdmitted = now};
    }
    queueHandover(fd);
  }
}

bool ConnectionGate::stillHeld(int fd, ino_t inode) {
  // The number is gRPC's now: it may be closed and handed out again by another thread at any moment,
  // so it is not used here, only looked up in the descriptor table. The gate's duplicate keeps the
  // socket, and so its inode, alive: a number that still names that inode is still gRPC's.
  static const bool hasTable = ::access("/proc/self/fd", X_OK) == 0;
  if (!hasTable) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode;
  }
  char link[64] = {};
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
  return length > 0 && std::string_view(link, static_cast<std::size_t>(length)) ==
                           "socket:[" + std::to_string(static_cast<unsigned long long>(inode)) + "]";
}

void ConnectionGate::sweepLocked(Time now) {
  for (auto it = connections_.begin(); it != connections_.end();) {
    Connection& connection = it->second;
    if (!stillHeld(it->first, connection.inode)) {
      closeQuietly(connection.copy);
      it = connections_.erase(it);
      continue;
    }
    const double limit = connection.everAdmitted ? options_.trustedIdleMs : options_.untrustedIdleMs;
    if (!connection.closing && connection.answering == 0 && now - connection.lastAdmitted > millis(limit)) {
      report(now, "sync server: connection from " + connection.address +
                      " closed: " + (connection.everAdmitted ? "idle" : "never admitted"));
      ::shutdown(connection.copy, SHUT_RDWR);
      connection.closing = true;
    }
    ++it;
  }
}

bool ConnectionGate::pushOutOldestLocked(Time now) {
  auto oldest = connections_.end();
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    const Connection& connection = it->second;
    if (connection.closing || connection.everAdmitted) continue;
    if (oldest == connections_.end() || connection.lastAdmitted < oldest->second.lastAdmitted) oldest = it;
  }
  if (oldest == connections_.end()) return false;
  report(now, "sync server: connection from " + oldest->second.address + " closed to make room");
  ::shutdown(oldest->second.copy, SHUT_RDWR);
  oldest->second.closing = true;
  return true;
}

int ConnectionGate::fdOfPeer(const std::string& peer) {
  if (peer.compare(0, 3, "fd:") != 0 || peer.size() == 3) return -1;
  char* end = nullptr;
  const long value = std::strtol(peer.c_str() + 3, &end, 10);
  return *end == '\0' && value >= 0 && value < 1 << 30 ? static_cast<int>(value) : -1;
}

ConnectionGate::Caller ConnectionGate::caller(const std::string& peer) {
  const int fd = fdOfPeer(peer);
  MutexLock lock(mutex_);
  // The entry may outlive its connection until the next sweep: only a number that still names the
  // entry's socket is that connection.
  auto it = connections_.find(fd);
  if (it == connections_.end() || !stillHeld(fd, it->second.inode)) return Caller{-1, 0, peer};
  return Caller{fd, it->second.inode, it->second.address};
}

ConnectionGate::Caller ConnectionGate::answering(const std::string& peer) { return answering(caller(peer)); }

ConnectionGate::Connection* ConnectionGate::heldLocked(const Caller& caller) {
  // The entry's duplicate keeps its socket's inode from going to another socket: an entry of the same
  // inode is the caller's connection, though gRPC may have let go of it since (the sweep then drops it).
  auto it = connections_.find(caller.fd);
  return it == connections_.end() || it->second.inode != caller.inode ? nullptr : &it->second;
}

ConnectionGate::Caller ConnectionGate::answering(const Caller& caller) {
  if (caller.fd < 0) return caller;
  MutexLock lock(mutex_);
  Connection* const found = heldLocked(caller);
  if (!found) return Caller{-1, 0, caller.address};
  ++found->answering;
  Caller answered = caller;
  answered.answering = true;
  return answered;
}

void ConnectionGate::noteCall(const Caller& caller, bool admitted, const std::string& device) {
  if (caller.fd < 0 || (!admitted && !caller.answering)) return;
  MutexLock lock(mutex_);
  Connection* const found = heldLocked(caller);
  if (!found) return;
  Connection& connection = *found;
  const Time now = Clock::now();
  if (caller.answering && connection.answering > 0) --connection.answering;
  if (!admitted) {
    // Its answer still has to go out: once per connection, a stranger whose time ran out under our
    // handler gets a moment for it, and no more (a peer making refused calls gains nothing by them).
    if (caller.answering && !connection.everAdmitted && !connection.answerGraceGiven) {
      connection.answerGraceGiven = true;
      connection.lastAdmitted =
          std::max(connection.lastAdmitted, now - millis(options_.untrustedIdleMs) + kAnswerGrace);
    }
    return;
  }
  if (!device.empty() && connection.device != device) {
    std::size_t held = 0;
    for (const auto& [fd, other] : connections_) held += !other.closing && other.device == device ? 1 : 0;
    if (held >= options_.admittedPerDevice) {
      report(now, "sync server: connection from " + connection.address + " not admitted: its device holds " +
                      std::to_string(held) + " connections");
      return;
    }
    connection.device = device;
  }
  connection.lastAdmitted = now;
  connection.everAdmitted = true;
  MutexLock known(knownHosts_->mutex);
  knownHosts_->admitted[connection.host] = now;
}

void ConnectionGate::vouch(const Caller& caller) {
  if (caller.fd < 0) return;
  MutexLock lock(mutex_);
  Connection* const found = heldLocked(caller);
  if (!found) return;
  Connection& connection = *found;
  connection.vouched = true;
  // Its call was heard too late, on a machine too busy to hear it in time: the device's next call, which
  // may be the same big one, comes from where this came from.
  if (connection.cutAsFlood) {
    MutexLock known(knownHosts_->mutex);
    knownHosts_->admitted[connection.host] = Clock::now();
  }
}

std::size_t ConnectionGate::openConnections() {
  MutexLock lock(mutex_);
  return connections_.size();
}

}  // namespace vl
