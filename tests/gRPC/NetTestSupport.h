#pragma once

#include <arpa/inet.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace vl::test {

// A TCP socket on 127.0.0.1 that never says a word. Without a port it listens (the kernel completes
// the handshake: a server that accepts a call and never answers); with one it connects (a client that
// never speaks).
class SilentSocket {
 public:
  explicit SilentSocket(int peerPort = 0) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(peerPort));
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    socklen_t length = sizeof address;
    if (peerPort) {
      connected_ = ::connect(fd_, raw, length) == 0;
    } else if (::bind(fd_, raw, length) == 0 && ::listen(fd_, 16) == 0) {
      ::getsockname(fd_, raw, &length);
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentSocket() { ::close(fd_); }
  int port() const { return port_; }
  bool connected() const { return connected_; }

 private:
  int fd_;
  int port_ = 0;
  bool connected_ = false;
};

// Whether `done` came true within `seconds`, looking every 10 ms.
template <typename Done>
bool within(double seconds, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::poll(nullptr, 0, 10);
  }
  return true;
}

// Loopback addresses of this process's own (Linux answers on all of 127.0.0.0/8), up to four of them
// (`which` 0 to 3): the kernel hands a port that was just let go of out again at once, and another test
// process that binds it on 127.0.0.1 is not reached through them. A process number has 22 bits at most.
inline std::string ownLoopbackAddress(unsigned which = 0) {
  const auto pid = static_cast<unsigned>(::getpid());
  return "127." + std::to_string((which & 3) << 6 | ((pid >> 16) & 0x3f)) + "." +
         std::to_string((pid >> 8) & 0xff) + "." + std::to_string(pid & 0xff);
}

// A slow link to a server on 127.0.0.1: each connection made to port() is carried on to `serverPort` from
// `source` (a loopback address of the test's own, which the server has never seen), with what the client
// sends paced to `bytesPerSecond`, as a device on a busy LAN sends it. What the server sends is not paced.
class PacedRelay {
 public:
  PacedRelay(int serverPort, std::string source, double bytesPerSecond)
      : serverPort_(serverPort), source_(std::move(source)), bytesPerSecond_(bytesPerSecond) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::listen(listener_, 16) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
    accepting_ = std::thread([this] { accept(); });
  }
  ~PacedRelay() {
    stop_ = true;
    accepting_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& link : links_) link.join();
    ::close(listener_);
  }
  PacedRelay(const PacedRelay&) = delete;
  PacedRelay& operator=(const PacedRelay&) = delete;
  int port() const { return port_; }
  // Bytes the client sent that reached the server, over every connection.
  std::size_t carried() const { return carried_; }

 private:
  void accept() {
    while (!stop_) {
      pollfd watched{listener_, POLLIN, 0};
      if (::poll(&watched, 1, 10) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      links_.emplace_back([this, client] { carry(client); });
    }
  }
  int connectToServer() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source_.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(serverPort_));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  // One connection, both ways, until either end closes or the relay stops.
  void carry(int client) {
    const int server = connectToServer();
    const auto began = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    std::string pending;
    char buffer[16384];
    bool open = server >= 0;
    while (open && !stop_) {
      // What the pace allows by now; the rest of what the client sent waits.
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      const auto allowed = static_cast<std::size_t>(elapsed * bytesPerSecond_) + 4096;
      if (!pending.empty() && allowed > sent) {
        const std::size_t take = std::min(pending.size(), allowed - sent);
        const ssize_t n = ::send(server, pending.data(), take, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
          pending.erase(0, static_cast<std::size_t>(n));
          sent += static_cast<std::size_t>(n);
          carried_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          open = false;
        }
      }
      pollfd watched[2] = {{client, static_cast<short>(pending.size() < (1u << 20) ? POLLIN : 0), 0},
                           {server, POLLIN, 0}};
      if (::poll(watched, 2, 2) <= 0) continue;
      if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) pending.append(buffer, static_cast<std::size_t>(n));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) open = false;
      }
      if (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(server, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0 && ::send(client, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) open = false;
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) open = false;
      }
    }
    if (server >= 0) ::close(server);
    ::close(client);
  }

  const int serverPort_;
  const std::string source_;
  const double bytesPerSecond_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> carried_{0};
  std::mutex mutex_;
  std::list<std::thread> links_;
  std::thread accepting_;
};

inline std::shared_ptr<grpc::Channel> rawChannel(int port, int maxSend = -1) {
  grpc::ChannelArguments args;
  if (maxSend > 0) args.SetMaxSendMessageSize(maxSend);
  args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  return grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials(),
                                   args);
}

// Sends `bytes` as the request of `method` without any schema, the way a foreign or broken peer would.
inline grpc::Status rawUnary(const std::shared_ptr<grpc::Channel>& channel, const std::string& method,
                             const std::string& bytes) {
  grpc::GenericStub stub(channel);
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  grpc::CompletionQueue queue;
  grpc::Slice slice(bytes);
  grpc::ByteBuffer request(&slice, 1);
  auto call = stub.PrepareUnaryCall(&context, method, request, &queue);
  call->StartCall();
  grpc::ByteBuffer reply;
  grpc::Status status;
  call->Finish(&reply, &status, reinterpret_cast<void*>(1));
  void* tag = nullptr;
  bool ok = false;
  queue.Next(&tag, &ok);
  queue.Shutdown();
  while (queue.Next(&tag, &ok)) {
  }
  return status;
}

}  // namespace vl::test
