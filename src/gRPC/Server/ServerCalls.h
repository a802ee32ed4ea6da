#pragma once

#include <grpcpp/grpcpp.h>

#include "gRPC/Common/EventLoop.h"
#include "gRPC/Server/ConnectionGate.h"
#include "gRPC/Server/ServerProvider.h"
#include "platform/foundation/Mutex.h"
#include "sync_network.grpc.pb.h"

namespace vl {

// Every call asynchronous; the image download writes its messages as bytes built around the image's
// own (MediaSlices), so its slices are not copied into messages first.
using SyncAsyncService = syncnetwork::SyncNetworkService::WithAsyncMethod_Auth<
    syncnetwork::SyncNetworkService::WithAsyncMethod_GetChunks<
        syncnetwork::SyncNetworkService::WithAsyncMethod_SendChunks<
            syncnetwork::SyncNetworkService::WithRawMethod_GetMediameta<
                syncnetwork::SyncNetworkService::WithAsyncMethod_SendMediameta<
                    syncnetwork::SyncNetworkService::WithAsyncMethod_Bye<
                        syncnetwork::SyncNetworkService::Service>>>>>>;

// gRPC can lose a call asked for while its server begins to shut down: the ask is never answered, and
// the queue, which waits for it, never drains. So every ask, on the loop thread, and the start of the
// shutdown, on the closing thread, take this lock, and no call is asked for once the shutdown began.
class CallRequests {
 public:
  // Runs `ask` through the loop's begin() unless closed; false when it did not run.
  bool request(EventLoop& loop, const std::function<void()>& ask) VL_EXCLUDES(mutex_);
  // From now on no call is asked for; one being asked has been, once this returns.
  void close() VL_EXCLUDES(mutex_);

 private:
  Mutex mutex_;
  bool closed_ VL_GUARDED_BY(mutex_) = false;
};

// What the calls of one running server share; it outlives every call (the loop is joined first).
struct ServerEnvironment {
  EventLoop& loop;
  SyncAsyncService& service;
  grpc::ServerCompletionQueue* queue;
  ServerProvider& provider;
  // Told of every answered call, whether it admitted its connection; names connections by address.
  ConnectionGate& gate;
  CallRequests& requests;
};

// Puts one waiting call per method on the queue. Each call, once a client makes it, puts up the next
// waiting call for its method, runs its handler on the loop thread and answers with gRPC status OK.
// Unknown methods are answered UNIMPLEMENTED by gRPC itself.
void listenForCalls(ServerEnvironment& environment);

}  // namespace vl
