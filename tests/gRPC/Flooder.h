// Hostile peers of the sync port, for the gate's tests and bench_sync_flood: a connection that says
// nothing, one that floods the port with a header that never ends, and a crowd that keeps floods going.
#pragma once

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vl::test {

// A peer on the LAN that opens a connection to the sync port and says nothing.
class Stranger {
 public:
  // Without `connectNow` the socket is made and connects only on connect().
  explicit Stranger(int port, bool connectNow = true) : fd_(::socket(AF_INET, SOCK_STREAM, 0)), port_(port) {
    if (connectNow) connect();
  }
  // From `source`, a loopback address other than the server's own: a peer elsewhere on the LAN.
  void bindTo(const char* source) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &address.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  void connect() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Stranger() { ::close(fd_); }
  Stranger(const Stranger&) = delete;
  Stranger& operator=(const Stranger&) = delete;
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  // Whether the server has closed the connection (end of stream or reset), without waiting.
  bool closedByServer() {
    if (closed_) return true;
    pollfd watched{fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&watched, 1, 0) <= 0) return false;
    char byte = 0;
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
    closed_ = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    return closed_;
  }

 private:
  int fd_;
  int port_;
  bool connected_ = false;
  bool closed_ = false;
};

// HTTP/2 as a hostile peer speaks it: the preface, its SETTINGS, then one header block that never
// ends. Its headers are `headerBytes` long each (one name, a value of all 'a'), sent frame by frame in
// CONTINUATION frames as fast as the server takes them, one after the other, until the server closes
// the connection or the flooder is dropped.
class Flooder {
 public:
  // With `acknowledge` it first takes the server's settings, its limits among them, as a client would.
  // From `source` when given, else from 127.0.0.1. Without `floodNow` it connects and says nothing
  // until start().
  Flooder(int port, std::size_t headerBytes, bool acknowledge = false, const char* source = nullptr,
          bool floodNow = true)
      : stranger_(port, source == nullptr), headerBytes_(headerBytes), acknowledge_(acknowledge) {
    if (source) {
      stranger_.bindTo(source);
      stranger_.connect();
    }
    if (floodNow) start();
  }
  void start() {
    if (stranger_.connected() && !thread_.joinable()) thread_ = std::thread([this] { flood(); });
  }
  ~Flooder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  Flooder(const Flooder&) = delete;
  Flooder& operator=(const Flooder&) = delete;
  bool connected() const { return stranger_.connected(); }
  // What the flooder's end took; a few megabytes more than the server did, in the sockets' buffers.
  std::size_t sent() const { return sent_; }
  // What the server's end had taken (acknowledged) when the flood ended: what gRPC read and what waited
  // in the server's socket, not what waited in the flooder's.
  std::size_t taken() const { return taken_; }
  // The server refused more (a reset, a broken pipe, or the end of its stream).
  bool closedByServer() const { return closed_; }

  // A frame's nine bytes of head.
  static std::string frameHead(std::size_t length, std::uint8_t type, std::uint8_t flags,
                               std::uint32_t stream) {
    const std::uint8_t head[9] = {static_cast<std::uint8_t>(length >> 16),
                                  static_cast<std::uint8_t>(length >> 8),
                                  static_cast<std::uint8_t>(length),
                                  type,
                                  flags,
                                  static_cast<std::uint8_t>(stream >> 24),
                                  static_cast<std::uint8_t>(stream >> 16),
                                  static_cast<std::uint8_t>(stream >> 8),
                                  static_cast<std::uint8_t>(stream)};
    return std::string(reinterpret_cast<const char*>(head), sizeof head);
  }
  static constexpr std::uint8_t kHeaders = 1, kSettings = 4, kContinuation = 9;

 private:
  // A literal header, never indexed by name, whose value is `length` bytes long: what follows is the value.
  static std::string headerStart(std::size_t length) {
    std::string start = std::string("\x00\x07x-flood", 9) + "\x7f";
    for (length -= 127; length >= 128; length >>= 7) start += static_cast<char>(0x80 | (length & 0x7f));
    return start + static_cast<char>(length);
  }
  bool send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && !stop_) {
      const ssize_t n =
          ::send(stranger_.fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        sent_ += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
      // Whatever the server says is read and dropped, so that its writes never hold up its reading; its
      // end of stream ends the flood.
      pollfd watched{stranger_.fd(), POLLIN | POLLOUT, 0};
      ::poll(&watched, 1, 50);
      char sink[4096];
      const ssize_t got = ::recv(stranger_.fd(), sink, sizeof sink, MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
    }
    return done == bytes.size();
  }
  // Reads frames up to the server's SETTINGS and acknowledges them.
  bool acknowledge() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string bytes;
    while (std::chrono::steady_clock::now() < deadline) {
      for (std::size_t at = 0; bytes.size() - at >= 9;) {
        const auto* head = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        const std::size_t length = std::size_t{head[0]} << 16 | std::size_t{head[1]} << 8 | head[2];
        if (head[3] == kSettings && (head[4] & 1) == 0) return send(frameHead(0, kSettings, 1, 0));
        if (bytes.size() - at - 9 < length) break;
        at += 9 + length;
        bytes.erase(0, at);
        at = 0;
      }
      pollfd watched{stranger_.fd(), POLLIN, 0};
      if (::poll(&watched, 1, 10) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::recv(stranger_.fd(), chunk, sizeof chunk, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
      if (n > 0) bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return false;
  }
  void flood() {
    constexpr std::size_t kFrame = 16384;  // the largest frame a server takes before it says otherwise
    std::string opening = std::string("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") + frameHead(0, kSettings, 0, 0);
    bool open = send(opening) && (!acknowledge_ || acknowledge());
    const std::string first = headerStart(headerBytes_);
    open = open && send(frameHead(first.size(), kHeaders, 0, 1) + first);
    std::size_t left = headerBytes_;
    while (open && !stop_) {
      std::string payload;
      while (payload.size() < kFrame) {
        if (left == 0) {
          payload += headerStart(headerBytes_);
          left = headerBytes_;
        }
        const std::size_t take = std::min(left, kFrame - payload.size());
        payload.append(take, 'a');
        left -= take;
      }
      open = send(frameHead(payload.size(), kContinuation, 0, 1) + payload);
    }
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(stranger_.fd(), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
        length >= offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
      taken_ = static_cast<std::size_t>(info.tcpi_bytes_acked);
    closed_ = !open && !stop_;
  }

  Stranger stranger_;
  const std::size_t headerBytes_;
  const bool acknowledge_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> closed_{false};
  std::atomic<std::size_t> sent_{0};
  std::atomic<std::size_t> taken_{0};
  std::thread thread_;
};

// Strangers elsewhere on the LAN who keep `count` header floods of `headerBytes` headers going against
// the sync port from `source`, each flood replaced as soon as the server closes it, on a thread of the
// crowd's own until finish(), which the crowd's end calls too.
class FloodCrowd {
 public:
  struct Tally {
    // Connections that began a flood, those of them the server closed, and those the port refused.
    std::size_t floods = 0, cut = 0, refused = 0;
    // Bytes the floods sent, all together and the most that one flood the server closed had sent; and
    // the most the server took of one it closed.
    std::size_t sent = 0, mostSentByOneCut = 0, mostTakenOfOneCut = 0;
  };

  FloodCrowd(int port, std::size_t count, std::size_t headerBytes, const char* source)
      : port_(port), headerBytes_(headerBytes), source_(source), open_(count) {
    thread_ = std::thread([this] { run(); });
  }
  ~FloodCrowd() { finish(0); }
  FloodCrowd(const FloodCrowd&) = delete;
  FloodCrowd& operator=(const FloodCrowd&) = delete;

  // So far, the floods still open included.
  Tally tally() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Tally now = tally_;
    for (const auto& flooder : open_) now.sent += flooder ? flooder->sent() : 0;
    return now;
  }
  // Stops replacing floods, gives the server up to `seconds` to close those still open and drops the
  // rest, which are not counted as cut.
  Tally finish(double seconds) {
    if (thread_.joinable()) {
      finishSeconds_ = seconds;
      finishing_ = true;
      thread_.join();
    }
    return tally();
  }

 private:
  // The flood is over for the crowd: it goes into the tally.
  void count(std::unique_ptr<Flooder>& flooder) {
    std::unique_ptr<Flooder> gone;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!flooder) return;
      if (flooder->closedByServer()) {
        ++tally_.cut;
        tally_.mostSentByOneCut = std::max(tally_.mostSentByOneCut, flooder->sent());
        tally_.mostTakenOfOneCut = std::max(tally_.mostTakenOfOneCut, flooder->taken());
      }
      tally_.sent += flooder->sent();
      gone = std::move(flooder);
    }
    // Outside the lock: dropping a flood waits for its thread.
  }
  void run() {
    while (!finishing_) {
      for (auto& slot : open_) {
        if (slot && !slot->closedByServer()) continue;
        count(slot);
        auto next = std::make_unique<Flooder>(port_, headerBytes_, false, source_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (next->connected()) {
          ++tally_.floods;
          slot = std::move(next);
        } else {
          ++tally_.refused;
        }
      }
      ::poll(nullptr, 0, 5);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(finishSeconds_.load());
    const auto allClosed = [&] {
      return std::all_of(open_.begin(), open_.end(), [](const auto& f) { return !f || f->closedByServer(); });
    };
    while (!allClosed() && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 5);
    for (auto& slot : open_) count(slot);
  }

  const int port_;
  const std::size_t headerBytes_;
  const char* const source_;
  std::atomic<bool> finishing_{false};
  std::atomic<double> finishSeconds_{0};
  mutable std::mutex mutex_;
  Tally tally_;
  // Written by the crowd's thread under the lock; read by it without.
  std::vector<std::unique_ptr<Flooder>> open_;
  std::thread thread_;
};

}  // namespace vl::test
