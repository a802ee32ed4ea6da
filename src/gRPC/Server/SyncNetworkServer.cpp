#include "gRPC/Server/SyncNetworkServer.h"

#include <grpcpp/grpcpp.h>
#include <grpcpp/resource_quota.h>
#include <grpcpp/server_posix.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "gRPC/Common/EventLoop.h"
#include "gRPC/Common/SyncDictionary.h"
#include "gRPC/Server/ServerCalls.h"
#include "gRPC/Server/ServerProvider.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "sync_network.grpc.pb.h"

namespace vl {

// One started server. Declaration order is teardown order in reverse: the server goes before the
// service it calls and before the queue it reports to.
struct SyncNetworkServer::Running {
  std::unique_ptr<ConnectionGate> gate;
  std::unique_ptr<EventLoop> loop;
  std::unique_ptr<EventLoop> arrivals;
  std::unique_ptr<SyncAsyncService> service;
  std::unique_ptr<grpc::AsyncGenericService> generic;
  std::unique_ptr<ServerProvider> provider;
  CallRequests requests;
  std::unique_ptr<ServerEnvironment> environment;
  std::unique_ptr<grpc::Server> server;
  int port = 0;
  // Set before the gate stops: a hand-over from then on closes its connection instead of giving it to
  // a server about to shut down.
  std::atomic<bool> closing{false};
};

namespace {

constexpr int kStreamsPerConnection = 16;
// Our calls carry a path and gRPC's own few headers, well under a kilobyte: a peer that sends more is no
// device of ours. gRPC holds a peer to it once the peer took our settings, and checks each header once
// it has all of it; before that only to its own 16 MB. What a stranger can send meanwhile is bounded by
// the gate, which closes it when it has not got in within seconds.
constexpr int kHeaderBytes = 8 * 1024;
constexpr std::size_t kServerMemoryBytes = 256 * 1024 * 1024;

}  // namespace

void SyncNetworkServer::stop(const Options& options, const std::shared_ptr<Running>& run) {
  run->closing = true;
  // A hand-over that starts from now on closes its connection instead; one still in gRPC once the
  // gate's bounded stop returned is left in it, and gRPC disconnects a connection added once its
  // shutdown began.
  run->gate->stop();
  const auto grace = std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(options.closeGraceSeconds));
  run->requests.close();
  // Calls still running get the grace period, then are cancelled; waiting calls end at once.
  run->server->Shutdown(std::chrono::system_clock::now() + grace);
  run->loop->shutdownAndJoin();
  // Once the server is down every call asked for there has come back.
  run->arrivals->shutdownAndJoin();
  if (run->gate->runningHandovers() > 0) keepUntilHandoversEnd(run);
}

struct SyncNetworkServer::RunsLeftBehind {
  Mutex mutex;
  std::vector<std::shared_ptr<Running>> runs VL_GUARDED_BY(mutex);

  // Never destroyed: a run still kept at exit holds a hand-over's server, which must outlive it.
  static RunsLeftBehind& shared() {
    static auto* kept = new RunsLeftBehind();
    return *kept;
  }
};

void SyncNetworkServer::keepUntilHandoversEnd(std::shared_ptr<Running> run) {
  RunsLeftBehind& kept = RunsLeftBehind::shared();
  MutexLock lock(kept.mutex);
  kept.runs.push_back(std::move(run));
}

void SyncNetworkServer::releaseRunsLeftBehind() {
  RunsLeftBehind& kept = RunsLeftBehind::shared();
  std::vector<std::shared_ptr<Running>> runs;
  {
    MutexLock lock(kept.mutex);
    runs.swap(kept.runs);
  }
  for (auto& run : runs) {
    if (run->gate->runningHandovers() > 0) keepUntilHandoversEnd(std::move(run));
  }
  // The others go here, on the caller's thread.
}

SyncNetworkServer::SyncNetworkServer() : SyncNetworkServer(nullptr, Options{}) {}

SyncNetworkServer::SyncNetworkServer(std::shared_ptr<ServerRequestHandler> handler)
    : SyncNetworkServer(std::move(handler), Options{}) {}

SyncNetworkServer::SyncNetworkServer(std::shared_ptr<ServerRequestHandler> handler, Options options)
    : options_(std::move(options)), handler_(std::move(handler)) {
  // A device admitted before a restart is known again after it.
  if (!options_.gate.knownHosts) options_.gate.knownHosts = std::make_shared<ConnectionGate::KnownHosts>();
}

SyncNetworkServer::~SyncNetworkServer() { close(); }

void SyncNetworkServer::setHandler(std::shared_ptr<ServerRequestHandler> handler) {
  MutexLock lock(mutex_);
  handler_ = std::move(handler);
}

std::shared_ptr<ServerRequestHandler> SyncNetworkServer::handler() const {
  MutexLock lock(mutex_);
  return handler_;
}

int SyncNetworkServer::boundPort() const {
  MutexLock lock(mutex_);
  return running_ ? running_->port : 0;
}

bool SyncNetworkServer::isServing() const {
  MutexLock lock(mutex_);
  return running_ != nullptr;
}

void SyncNetworkServer::startWithIp(const std::string& ip, std::int64_t port) {
  close();
  releaseRunsLeftBehind();
  const std::string target = ip + ":" + std::to_string(port);
  if (port < 0 || port > 65535) {
    logErrorf("sync server: can't bind %s: port out of range", target.c_str());
    return;
  }
  auto run = std::make_shared<Running>();
  run->gate = std::make_unique<ConnectionGate>(options_.gate);
  // The gate listens; gRPC only ever sees the connections it hands over.
  if (!run->gate->listen(ip, static_cast<int>(port))) return;
  run->port = run->gate->port();
  run->service = std::make_unique<SyncAsyncService>();
  run->generic = std::make_unique<grpc::AsyncGenericService>();
  grpc::ServerBuilder builder;
  builder.RegisterService(run->service.get());
  builder.RegisterAsyncGenericService(run->generic.get());
  builder.SetMaxReceiveMessageSize(syncwire::kMaxMessageBytes);
  builder.SetMaxSendMessageSize(syncwire::kMaxMessageBytes);
  builder.AddChannelArgument(GRPC_ARG_HTTP2_STREAM_LOOKAHEAD_BYTES, syncwire::kStreamWindowBytes);
  // What a connection may keep open, and what all of them may hold in memory together: a joined
  // device uses a handful of calls at once, and a peer that opens many must not hold a window each.
  builder.AddChannelArgument(GRPC_ARG_MAX_CONCURRENT_STREAMS, kStreamsPerConnection);
  // Headers past the limit end the connection.
  builder.AddChannelArgument(GRPC_ARG_MAX_METADATA_SIZE, kHeaderBytes);
#ifdef GRPC_ARG_ABSOLUTE_MAX_METADATA_SIZE
  builder.AddChannelArgument(GRPC_ARG_ABSOLUTE_MAX_METADATA_SIZE, kHeaderBytes);
#endif
  grpc::ResourceQuota quota("vl-sync-server");
  quota.Resize(kServerMemoryBytes);
  builder.SetResourceQuota(quota);
  std::unique_ptr<grpc::ServerCompletionQueue> queue = builder.AddCompletionQueue();
  // Without gRPC's listeners (it has none here: the gate listens). That is all it spares the thread
  // that takes arrivals: gRPC's pollers share one set of connections, and a thread waiting on any of
  // its queues may read any connection, a flood among them, before it takes the next arrival (measured
  // with gRPC 1.51 through a flood: about as many reads on this thread as on the loop's). A vouch may so
  // wait behind a read; one heard only after the gate's cut still makes the address known.
  std::unique_ptr<grpc::ServerCompletionQueue> arrivalQueue = builder.AddCompletionQueue(false);
  run->server = builder.BuildAndStart();
  if (!run->server) {
    logErrorf("sync server: can't start serving %s", target.c_str());
    // Nothing was ever placed on the queue; dropping it shuts it down.
    return;
  }
  grpc::ServerCompletionQueue* rawQueue = queue.get();
  grpc::ServerCompletionQueue* rawArrivalQueue = arrivalQueue.get();
  run->loop = std::make_unique<EventLoop>(std::move(queue), "vl-grpc-server");
  run->arrivals = std::make_unique<EventLoop>(std::move(arrivalQueue), "vl-sync-arrive");
  run->provider = std::make_unique<ServerProvider>(handler());
  run->environment = std::make_unique<ServerEnvironment>(
      ServerEnvironment{*run->loop, *run->service, rawQueue, *run->generic, *run->arrivals, rawArrivalQueue,
                        *run->provider, *run->gate, run->requests});
  const int bound = run->port;
  if (!run->arrivals->post([environment = run->environment.get()] { listenForArrivals(*environment); }))
    logErrorf("sync server: its arrivals' loop stopped before it listened on port %d", bound);
  // The calls are put up on the loop thread, like every later operation of theirs.
  if (!run->loop->post([environment = run->environment.get(), bound] {
        listenForCalls(*environment);
        if (logThreshold() <= LogLevel::kInfo) {
          std::printf("server started on port %d\n", bound);
          std::fflush(stdout);
        }
      }))
    logErrorf("sync server: its loop stopped before it listened on port %d", bound);
  // A hand-over the gate's stop left behind may still be in gRPC after the close: it holds the server,
  // and the queue and service gRPC reaches through it, until it returns. Held weakly otherwise, as the
  // gate that keeps this block is the server's own.
  run->gate->start([weak = std::weak_ptr<Running>(run), handingOver = options_.handingOver](int fd) {
    const std::shared_ptr<Running> running = weak.lock();
    if (running && handingOver) handingOver();
    if (!running || running->closing) {
      ::close(fd);
    } else {
      grpc::AddInsecureChannelFromFd(running->server.get(), fd);
    }
  });
  MutexLock lock(mutex_);
  running_ = std::move(run);
}

void SyncNetworkServer::close() {
  std::shared_ptr<Running> run;
  Options options;
  {
    // Read under the lock: a close on the loop thread races the owner's destructor, whose own close
    // takes the lock before the server goes.
    MutexLock lock(mutex_);
    run = std::move(running_);
    options = options_;
  }
  if (!run) return;
  if (run->loop->isCurrent()) {
    logWarning("sync server: close on the server's own loop; stopping from another thread");
    std::thread([options, run] { stop(options, run); }).detach();
    return;
  }
  // On the main thread a handler may be waiting for main-queue work (a list refresh); a group's wait
  // keeps running that work there, so the two never wait for each other for ever.
  dispatch::Group stopped;
  stopped.enter();
  std::thread stopper([options, run, &stopped] {
    stop(options, run);
    stopped.leave();
  });
  stopped.wait();
  stopper.join();
  releaseRunsLeftBehind();
}

}  // namespace vl
