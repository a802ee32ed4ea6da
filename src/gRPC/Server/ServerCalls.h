#pragma once

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/grpcpp.h>

#include "gRPC/Common/EventLoop.h"
#include "gRPC/Server/ConnectionGate.h"
#include "gRPC/Server/ServerProvider.h"
#include "platform/foundation/Mutex.h"
#include "sync_network.grpc.pb.h"

namespace vl {

// Every call asynchronous; the image download writes its messages as bytes built around the image's
// own (MediaSlices), so its slices are not copied into messages first. GetChunks and SendChunks, which
// may bring megabytes as a device's first call on a connection, go to the generic service: it hands a
// call over once its header is in, before its body is read (see listenForArrivals()).
using SyncAsyncService = syncnetwork::SyncNetworkService::WithAsyncMethod_Auth<
    syncnetwork::SyncNetworkService::WithGenericMethod_GetChunks<
        syncnetwork::SyncNetworkService::WithGenericMethod_SendChunks<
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
  // GetChunks and SendChunks, and every other method no service above takes (answered UNIMPLEMENTED).
  grpc::AsyncGenericService& generic;
  // Where the calls that may be big say they have come, on a thread of their own that does nothing else
  // of ours: a call whose header is in is known to the gate as soon as that thread takes it, not once the
  // loop is done with what it answers. gRPC may still have the thread read connections while it waits
  // (a stranger's flood among them), so a vouch can come late; see the gate. Each call is then answered
  // on `loop`.
  EventLoop& arrivals;
  grpc::ServerCompletionQueue* arrivalQueue;
  ServerProvider& provider;
  // Told of every answered call, whether it admitted its connection; names connections by address.
  ConnectionGate& gate;
  CallRequests& requests;
};

// Puts one waiting call per method on the queue. Each call, once a client makes it, puts up the next
// waiting call for its method, runs its handler on the loop thread and answers with gRPC status OK.
// On the loop thread: Auth, GetMediameta and Bye, whose requests are small.
void listenForCalls(ServerEnvironment& environment);
// On the arrivals' thread: GetChunks, SendChunks (and unknown methods) and SendMediameta. Each arrival
// puts up the next waiting call, vouches for its connection at the gate when its header names a token
// the server knows (ServerProvider::knowsToken), and hands the call to the loop thread, which reads and
// answers it.
void listenForArrivals(ServerEnvironment& environment);

}  // namespace vl
