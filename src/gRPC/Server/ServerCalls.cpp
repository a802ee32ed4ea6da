#include "gRPC/Server/ServerCalls.h"

#include <grpcpp/impl/codegen/proto_utils.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "gRPC/Common/SyncDictionary.h"

namespace vl {

namespace {

using AsyncService = SyncAsyncService;

// Answers that only a caller with a right password or an admitted token gets.
bool admits(int code) { return code == 200 || code == 601; }

// The device a call speaks for: Auth by the device's id (each Auth issues a new token, so tokens would
// let one device sign in on every connection), every other call by its token, which one device holds
// at a time.
template <class Request>
std::string deviceOf(const Request& request) {
  if constexpr (std::is_same_v<Request, syncnetwork::AuthRequest>) {
    return "device:" + request.device_id();
  } else {
    return "token:" + request.access_token();
  }
}

const char* const kGetChunksMethod = "/syncnetwork.SyncNetworkService/GetChunks";
const char* const kSendChunksMethod = "/syncnetwork.SyncNetworkService/SendChunks";

// On the arrivals' thread, as a call's header is in: a token the server knows vouches for the call's
// connection, so that its body, however big, is not taken for a flood.
void vouchFor(ServerEnvironment& environment, const grpc::ServerContext& context,
              const ConnectionGate::Caller& caller) {
  const auto& metadata = context.client_metadata();
  const auto found = metadata.find(syncwire::kAccessTokenHeader);
  if (found == metadata.end()) return;
  if (environment.provider.knowsToken(std::string(found->second.data(), found->second.size())))
    environment.gate.vouch(caller);
}

template <class Context = grpc::ServerContext>
class ServerCallOf : public LoopTag {
 protected:
  explicit ServerCallOf(ServerEnvironment& environment) : environment_(environment) {}

  // Starts an operation unless the server is going away; false means the call must simply end.
  bool next(const std::function<void()>& operation) {
    return environment_.loop.begin([&](grpc::CompletionQueue*) { operation(); });
  }

  // Asks gRPC for the next call of a method; false once the server is shutting down.
  bool ask(const std::function<void()>& request) {
    return environment_.requests.request(environment_.loop, request);
  }

  // What goes on the queue: the loop turns a tag back into a LoopTag, so it must leave as one.
  void* tag() { return static_cast<LoopTag*>(this); }

  // On the arrivals' thread: asks for the next call there, like every ask on that thread.
  bool askArrival(const std::function<void()>& request) {
    return environment_.requests.request(environment_.arrivals, request);
  }

  // On the arrivals' thread, once the next call was asked for: takes the call's caller, vouches for it
  // and has the loop thread go on with `then`. False when the loop takes no more work: the call must
  // simply end. No operation of the call's is under way until `then` starts one, so nothing of it comes
  // back to proceed() meanwhile.
  bool arrived(std::function<void()> then) {
    // Before the token check, which may wait for the handler: the caller is the call's as it arrived.
    caller_ = environment_.gate.caller(context_.peer());
    vouchFor(environment_, context_, caller_);
    return environment_.loop.post(std::move(then));
  }

  ServerEnvironment& environment_;
  Context context_;
  // Taken by arrived(), for every later word of the call's about its connection.
  ConnectionGate::Caller caller_;
};

using ServerCall = ServerCallOf<>;

template <class Request, class Response>
class UnaryServerCall final : public ServerCall {
 public:
  using Writer = grpc::ServerAsyncResponseWriter<Response>;
  using Listen = void (AsyncService::*)(grpc::ServerContext*, Request*, Writer*, grpc::CompletionQueue*,
                                        grpc::ServerCompletionQueue*, void*);
  using Handle = Response (ServerProvider::*)(const Request&, const std::string& peer);

  static void listen(ServerEnvironment& environment, Listen request, Handle handle) {
    auto* call = new UnaryServerCall(environment, request, handle);
    if (!call->ask([&] {
          (environment.service.*request)(&call->context_, &call->request_, &call->writer_, environment.queue,
                                         environment.queue, call->tag());
        })) {
      delete call;
    }
  }

  void proceed(bool ok) override {
    if (!ok || answered_) {
      delete this;  // the server is shutting down, or the answer has gone out
      return;
    }
    listen(environment_, listen_, handle_);
    const ConnectionGate::Caller caller = environment_.gate.answering(context_.peer());
    response_ = std::invoke(handle_, environment_.provider, request_, caller.address);
    environment_.gate.noteCall(caller, admits(response_.status().code()), deviceOf(request_));
    answered_ = true;
    if (!next([&] { writer_.Finish(response_, grpc::Status::OK, tag()); })) delete this;
  }

 private:
  UnaryServerCall(ServerEnvironment& environment, Listen request, Handle handle)
      : ServerCall(environment), listen_(request), handle_(handle), writer_(&context_) {}

  Listen listen_;
  Handle handle_;
  Request request_;
  Response response_;
  Writer writer_;
  bool answered_ = false;
};

// GetMediameta: the slices are written one at a time, each after the previous write completed.
class DownloadServerCall final : public ServerCall {
 public:
  static void listen(ServerEnvironment& environment) {
    auto* call = new DownloadServerCall(environment);
    if (!call->ask([&] {
          environment.service.RequestGetMediameta(&call->context_, &call->requestBytes_, &call->writer_,
                                                  environment.queue, environment.queue, call->tag());
        })) {
      delete call;
    }
  }

  void proceed(bool ok) override {
    switch (step_) {
      case Step::Waiting: {
        if (!ok) return delete this;
        listen(environment_);
        syncnetwork::GetMediametaRequest request;
        const grpc::Status read = grpc::SerializationTraits<syncnetwork::GetMediametaRequest>::Deserialize(
            &requestBytes_, &request);
        if (!read.ok()) {
          // What gRPC answers a request that does not decode, when it decodes it itself.
          step_ = Step::Finishing;
          if (!next([&] { writer_.Finish(read, tag()); })) delete this;
          return;
        }
        const ConnectionGate::Caller caller = environment_.gate.answering(context_.peer());
        stream_ = std::make_unique<MediametaStream>(environment_.provider.getMediameta(request));
        environment_.gate.noteCall(caller, admits(stream_->statusCode()), deviceOf(request));
        writeNext();
        break;
      }
      case Step::Writing:
        if (ok) {
          writeNext();
        } else {
          finish();  // the client has gone; end the call all the same
        }
        break;
      case Step::Finishing:
        delete this;
        break;
    }
  }

 private:
  enum class Step { Waiting, Writing, Finishing };

  explicit DownloadServerCall(ServerEnvironment& environment) : ServerCall(environment), writer_(&context_) {}

  void writeNext() {
    if (index_ >= stream_->count()) return finish();
    message_ = stream_->wireMessage(index_++);
    step_ = Step::Writing;
    if (!next([&] { writer_.Write(message_, tag()); })) delete this;
  }

  void finish() {
    step_ = Step::Finishing;
    stream_.reset();
    if (!next([&] { writer_.Finish(grpc::Status::OK, tag()); })) delete this;
  }

  Step step_ = Step::Waiting;
  grpc::ByteBuffer requestBytes_;
  grpc::ServerAsyncWriter<grpc::ByteBuffer> writer_;
  std::unique_ptr<MediametaStream> stream_;
  std::size_t index_ = 0;
  grpc::ByteBuffer message_;
};

// SendMediameta: every slice read goes to the upload handler; the end of the stream gives the answer.
class UploadServerCall final : public ServerCall {
 public:
  static void listen(ServerEnvironment& environment) {
    auto* call = new UploadServerCall(environment);
    if (!call->askArrival([&] {
          environment.service.RequestSendMediameta(&call->context_, &call->reader_, environment.queue,
                                                   environment.arrivalQueue, call->tag());
        })) {
      delete call;
    }
  }

  void proceed(bool ok) override {
    switch (step_) {
      case Step::Waiting:
        // On the arrivals' thread.
        if (!ok) return delete this;
        listen(environment_);
        if (!arrived([this] {
              upload_ = environment_.provider.sendMediameta();
              readNext();
            }))
          delete this;
        break;
      case Step::Reading:
        if (ok) {
          if (device_.empty()) device_ = deviceOf(request_);
          upload_->message(request_);
          readNext();
        } else {
          // The stream has ended: cleanly (half-close) or because the client went away; the upload
          // tells the two apart by the slices it was promised.
          response_ = upload_->finish();
          // A stream without slices is answered without a token; it proves nothing.
          environment_.gate.noteCall(caller_, upload_->slices() > 0 && admits(response_.status().code()),
                                     device_);
          step_ = Step::Finishing;
          if (!next([&] { reader_.Finish(response_, grpc::Status::OK, tag()); })) delete this;
        }
        break;
      case Step::Finishing:
        delete this;
        break;
    }
  }

 private:
  enum class Step { Waiting, Reading, Finishing };

  explicit UploadServerCall(ServerEnvironment& environment) : ServerCall(environment), reader_(&context_) {}

  void readNext() {
    step_ = Step::Reading;
    request_.Clear();
    if (!next([&] { reader_.Read(&request_, tag()); })) {
      upload_->finish();
      delete this;
    }
  }

  Step step_ = Step::Waiting;
  grpc::ServerAsyncReader<syncnetwork::SendMediametaResponse, syncnetwork::SendMediametaRequest> reader_;
  std::unique_ptr<MediametaUpload> upload_;
  std::string device_;
  syncnetwork::SendMediametaRequest request_;
  syncnetwork::SendMediametaResponse response_;
};

// GetChunks and SendChunks through the generic service: the call comes on the arrivals' thread once its
// header is in, is vouched for there, and is read, answered and finished on the loop thread with the
// same handlers and the same wire messages as a unary call of the generated service.
class GenericUnaryServerCall final : public ServerCallOf<grpc::GenericServerContext> {
 public:
  static void listen(ServerEnvironment& environment) {
    auto* call = new GenericUnaryServerCall(environment);
    if (!call->askArrival([&] {
          environment.generic.RequestCall(&call->context_, &call->stream_, environment.queue,
                                          environment.arrivalQueue, call->tag());
        })) {
      delete call;
    }
  }

  void proceed(bool ok) override {
    switch (step_) {
      case Step::Arriving:
        // On the arrivals' thread.
        if (!ok) return delete this;
        listen(environment_);
        if (!arrived([this] { start(); })) delete this;
        break;
      case Step::Reading:
        if (!ok) return finish(grpc::Status(grpc::StatusCode::INTERNAL, "The call brought no request."));
        if (context_.method() == kGetChunksMethod) {
          answer<syncnetwork::GetChunksRequest, syncnetwork::GetChunksResponse>(&ServerProvider::getChunks);
        } else {
          answer<syncnetwork::SendChunksRequest, syncnetwork::SendChunksResponse>(
              &ServerProvider::sendChunks);
        }
        break;
      case Step::Finishing:
        delete this;
        break;
    }
  }

 private:
  enum class Step { Arriving, Reading, Finishing };

  explicit GenericUnaryServerCall(ServerEnvironment& environment)
      : ServerCallOf(environment), stream_(&context_) {}

  // On the loop thread.
  void start() {
    const std::string& method = context_.method();
    // What gRPC answers a method no service of the server has.
    if (method != kGetChunksMethod && method != kSendChunksMethod)
      return finish(grpc::Status(grpc::StatusCode::UNIMPLEMENTED, ""));
    step_ = Step::Reading;
    if (!next([&] { stream_.Read(&requestBytes_, tag()); })) delete this;
  }

  template <class Request, class Response>
  void answer(Response (ServerProvider::*handle)(const Request&, const std::string& peer)) {
    Request request;
    // What gRPC answers a request that does not decode, when it decodes it itself.
    if (!grpc::SerializationTraits<Request>::Deserialize(&requestBytes_, &request).ok())
      return finish(grpc::Status(grpc::StatusCode::INTERNAL, "The request did not decode."));
    const ConnectionGate::Caller caller = environment_.gate.answering(caller_);
    const Response response = std::invoke(handle, environment_.provider, request, caller.address);
    environment_.gate.noteCall(caller, admits(response.status().code()), deviceOf(request));
    bool own = false;
    if (grpc::Status written =
            grpc::SerializationTraits<Response>::Serialize(response, &responseBytes_, &own);
        !written.ok())
      return finish(written);
    step_ = Step::Finishing;
    if (!next([&] { stream_.WriteAndFinish(responseBytes_, grpc::WriteOptions(), grpc::Status::OK, tag()); }))
      delete this;
  }

  void finish(const grpc::Status& status) {
    step_ = Step::Finishing;
    if (!next([&] { stream_.Finish(status, tag()); })) delete this;
  }

  Step step_ = Step::Arriving;
  grpc::GenericServerAsyncReaderWriter stream_;
  grpc::ByteBuffer requestBytes_;
  grpc::ByteBuffer responseBytes_;
};

}  // namespace

bool CallRequests::request(EventLoop& loop, const std::function<void()>& ask) {
  MutexLock lock(mutex_);
  return !closed_ && loop.begin([&](grpc::CompletionQueue*) { ask(); });
}

void CallRequests::close() {
  MutexLock lock(mutex_);
  closed_ = true;
}

void listenForCalls(ServerEnvironment& environment) {
  using syncnetwork::AuthRequest, syncnetwork::AuthResponse, syncnetwork::ByeRequest,
      syncnetwork::ByeResponse;
  UnaryServerCall<AuthRequest, AuthResponse>::listen(environment, &AsyncService::RequestAuth,
                                                     &ServerProvider::auth);
  DownloadServerCall::listen(environment);
  UnaryServerCall<ByeRequest, ByeResponse>::listen(environment, &AsyncService::RequestBye,
                                                   &ServerProvider::bye);
}

void listenForArrivals(ServerEnvironment& environment) {
  GenericUnaryServerCall::listen(environment);
  UploadServerCall::listen(environment);
}

}  // namespace vl
