#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Flooder.h"
#include "NetTestSupport.h"
#include "SyncTestSupport.h"
#include "gRPC/Client/SyncNetworkClient.h"
#include "gRPC/Server/SyncNetworkServer.h"
#include "platform/dispatch/Dispatch.h"
#include "sync/client/ClientSession.h"
#include "sync_network.grpc.pb.h"

namespace {

using vl::Json;
using vl::SyncNetworkClient;
using vl::SyncNetworkServer;
using vl::test::bytes;
using vl::test::bytesOfSize;
using vl::test::code;
using vl::test::FakeHandler;
using vl::test::record;
using vl::test::Replies;
using vl::test::within;

constexpr std::size_t kSlice = 3145728;
const Json kToken = Json{{"access_token", "T"}};
const Json kAuth = Json{{"network_id", "N"}, {"device_id", "D"}, {"device_name", "d"}, {"password", "p"}};

// Twenty records of `each` bytes: a device's first sync, or a push of what it copied while away.
Json twentyRecords(std::size_t each) {
  Json list = Json::array();
  for (int i = 0; i < 20; ++i)
    list.push_back(record("n" + std::to_string(i), std::string(each, static_cast<char>('a' + i))));
  return list;
}

struct ClientServer : ::testing::Test {
  std::shared_ptr<FakeHandler> handler = std::make_shared<FakeHandler>();
  SyncNetworkServer server{handler};
  SyncNetworkClient client{SyncNetworkClient::Options{.closeWaitSeconds = 2}};
  Replies replies;
  int port = 0;

  void SetUp() override {
    server.startWithIp("127.0.0.1", 0);  // a free port of its own for every test
    port = server.boundPort();
    ASSERT_GT(port, 0);
    client.connectWithIp("127.0.0.1", port);
  }

  // A call that gets the client's address in: a stranger's connection is cut long before it has sent a
  // big first call.
  void getIn() {
    client.byeWithRequest(kToken, onLoop());
    ASSERT_EQ(code(replies.next()), 200);
  }

  // Pushes `count` records of a mebibyte each in one call, which the server takes whole.
  void pushMebibyteRecords(int count) {
    Json batch = Json::array();
    for (int i = 0; i < count; ++i)
      batch.push_back(record("s" + std::to_string(i), std::string(1024 * 1024, 'y')));
    client.sendChunksWithRequest(Json{{"access_token", "T"}, {"chunks", batch}}, onLoop());
    EXPECT_EQ(code(replies.next()), 200);
    EXPECT_EQ(handler->seen().back().request["chunks"].size(), static_cast<std::size_t>(count));
  }

  // Sends `request` from `device` as its session sends a failed first sync: again on the next tick
  // while the connection is lost (500), at most as many times as the session allows failures in a row.
  // The code of each attempt.
  std::vector<int> sendAsTheSessionDoes(SyncNetworkClient& device, const Json& request, bool push,
                                        int attempts = vl::ClientSession::Timing{}.maxFailedPolls) {
    const vl::ClientSession::Timing session;
    std::vector<int> codes;
    while (codes.size() < static_cast<std::size_t>(attempts) && (codes.empty() || codes.back() == 500)) {
      if (!codes.empty())
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(session.pollIntervalMs));
      if (push) {
        device.sendChunksWithRequest(request, replies.callback());
      } else {
        device.getChunksWithRequest(request, replies.callback());
      }
      codes.push_back(code(replies.next(60)));
    }
    return codes;
  }

  // Replies from the client arrive on its loop thread, and nowhere else.
  SyncNetworkClient::Callback onLoop() {
    auto inner = replies.callback();
    return [this, inner](Json reply) {
      if (!client.isLoopThread()) reply["off_loop"] = true;
      inner(std::move(reply));
    };
  }
};

TEST_F(ClientServer, UnaryCallsCarryDictionariesBothWays) {
  handler->setReplies([](const std::string& operation, const Json&) -> Json {
    Json reply = vl::test::succeed();
    if (operation == "auth") {
      reply["access_token"] = "TOKEN";
      reply["network_id"] = "NET";
      reply["netowrk_name"] = "Living room";
    } else if (operation == "getChunks") {
      reply["timestamp"] = 1700000123.25;
      reply["chunks"] = Json::array({record("s9", "from server")});
      reply["req_sigs"] = Json::array({"s1"});
    } else if (operation == "sendChunks") {
      reply["sigs"] = Json::array({"s2", "s3"});
    }
    return reply;
  });

  client.authWithRequest(
      Json{{"network_id", "NET"}, {"device_id", "D1"}, {"device_name", "Laptop"}, {"password", "pw"}},
      onLoop());
  Json reply = replies.next();
  EXPECT_EQ(reply, (Json{{"status", {{"code", 200}, {"msg", "Succeed."}}},
                         {"access_token", "TOKEN"},
                         {"network_id", "NET"},
                         {"network_name", "Living room"}}));

  client.getChunksWithRequest(
      Json{{"access_token", "TOKEN"}, {"timestamp", 0}, {"chunks", Json::array({record("s1", "mine")})}},
      onLoop());
  reply = replies.next();
  EXPECT_EQ(code(reply), 200);
  EXPECT_EQ(reply["timestamp"], 1700000123.25);
  EXPECT_EQ(reply["chunks"], Json::array({record("s9", "from server")}));
  EXPECT_EQ(reply["req_sigs"], Json::array({"s1"}));

  client.sendChunksWithRequest(Json{{"access_token", "TOKEN"}, {"chunks", Json::array({record("s2", "x")})}},
                               onLoop());
  reply = replies.next();
  EXPECT_EQ(reply["sigs"], Json::array({"s2", "s3"}));

  client.byeWithRequest(Json{{"access_token", "TOKEN"}}, onLoop());
  EXPECT_EQ(replies.next(), vl::test::succeed());

  auto seen = handler->seen();
  ASSERT_EQ(seen.size(), 4u);
  // Auth also learns where the call came from, for limiting failed attempts per address.
  EXPECT_EQ(seen[0].request["peer"].get<std::string>().rfind("ipv4:127.0.0.1:", 0), 0u);
  seen[0].request.erase("peer");
  EXPECT_EQ(
      seen[0].request,
      (Json{{"device_id", "D1"}, {"network_id", "NET"}, {"device_name", "Laptop"}, {"password", "pw"}}));
  EXPECT_EQ(
      seen[1].request,
      (Json{{"access_token", "TOKEN"}, {"timestamp", 0.0}, {"chunks", Json::array({record("s1", "mine")})}}));
  EXPECT_EQ(seen[2].request["chunks"], Json::array({record("s2", "x")}));
  EXPECT_EQ(seen[3].request, (Json{{"access_token", "TOKEN"}}));
  // Every handler ran on the one server loop thread.
  const auto threads = handler->threads();
  for (const auto& id : threads) EXPECT_EQ(id, threads.front());
  EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST_F(ClientServer, UploadGoesInThreeSlicesAndEnds) {
  // A device sends an image once it got in.
  ASSERT_NO_FATAL_FAILURE(getIn());
  const Json data = bytesOfSize(7000000);
  client.sendMediametaWithRequest(Json{{"data", data}, {"access_token", "T"}, {"chunk_sig", "IMG"}},
                                  onLoop());
  EXPECT_EQ(replies.next(), vl::test::succeed());  // the response's chunk_sig is not passed on

  auto seen = handler->seen();
  seen.erase(seen.begin());
  ASSERT_EQ(seen.size(), 4u);
  const std::size_t sizes[] = {kSlice, kSlice, 708544};
  std::vector<std::uint8_t> joined;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].operation, "sendMediametaMessage");
    EXPECT_EQ(seen[i].request["total_packages"], 3);
    EXPECT_EQ(seen[i].request["access_token"], "T");
    const auto& slice = seen[i].request["data"].get_binary();
    EXPECT_EQ(slice.size(), sizes[i]);
    joined.insert(joined.end(), slice.begin(), slice.end());
  }
  EXPECT_TRUE(joined == static_cast<const std::vector<std::uint8_t>&>(data.get_binary()));
  EXPECT_EQ(seen[3].operation, "sendMediametaEnd");
  // The end carries the stream's token, so the handler can tell whose upload it finishes.
  EXPECT_EQ(seen[3].request, (Json{{"chunk_sig", "IMG"}, {"access_token", "T"}, {"slices", 3}}));

  // An empty image: no slice at all, the stream ends at once and the end handler still answers.
  client.sendMediametaWithRequest(Json{{"data", bytes("")}}, onLoop());
  EXPECT_EQ(code(replies.next()), 200);
  EXPECT_EQ(handler->seen().back().request, (Json{{"chunk_sig", ""}, {"access_token", ""}, {"slices", 0}}));
}

TEST_F(ClientServer, DownloadHandsEachSliceToTheMediaHandlerInOrder) {
  const Json image = bytesOfSize(2 * kSlice + 5);
  // The image is the handler's own: the server's loop reads it, and the test meets that thread only
  // through gRPC, so a reference to the test's copy would outlive its reads in no order ThreadSanitizer sees.
  handler->setReplies([image](const std::string&, const Json& request) -> Json {
    if (request.at("chunk_sig").get<std::string>() == "later")
      return Json{{"status", {{"code", 601}, {"msg", "Get mediameta later."}}}};
    Json reply = vl::test::succeed();
    reply["data"] = image;
    return reply;
  });
  std::mutex mutex;
  std::vector<Json> messages;
  std::atomic<bool> offLoop{false};
  client.setMediaHandler([&](const Json& message) {
    if (!client.isLoopThread()) offLoop = true;
    std::lock_guard<std::mutex> lock(mutex);
    messages.push_back(message);
  });

  Json reply = client.getMediametaWithRequest(Json{{"access_token", "T"}, {"chunk_sig", "IMG"}});
  EXPECT_EQ(reply, (Json{{"status", {{"code", 200}, {"msg", "Succeed"}}}}));
  {
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(messages.size(), 3u);
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(messages[i]["code"], 200);
      EXPECT_EQ(messages[i]["chunk_sig"], "IMG");
      EXPECT_EQ(messages[i]["total_packages"], 3);
      EXPECT_EQ(messages[i]["end"].get<bool>(), i == 2);
      EXPECT_FALSE(messages[i].contains("status"));
      const auto& slice = messages[i]["data"].get_binary();
      joined.insert(joined.end(), slice.begin(), slice.end());
    }
    EXPECT_TRUE(joined == static_cast<const std::vector<std::uint8_t>&>(image.get_binary()));
    messages.clear();
  }
  EXPECT_FALSE(offLoop);

  reply = client.getMediametaWithRequest(Json{{"access_token", "T"}, {"chunk_sig", "later"}});
  EXPECT_EQ(code(reply), 200);
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(
      messages[0],
      (Json{
          {"code", 601}, {"chunk_sig", "later"}, {"data", bytes("")}, {"total_packages", 0}, {"end", true}}));
}

TEST_F(ClientServer, RefusedAndFailedCallsAnswer500OnTheLoop) {
  // A request missing a required key makes no call.
  client.getChunksWithRequest(kToken, onLoop());
  Json reply = replies.next();
  EXPECT_EQ(code(reply), 500);
  EXPECT_FALSE(reply.contains("off_loop"));
  EXPECT_EQ(reply.size(), 1u);

  // A token gRPC cannot carry in a header (it would abort the process) fails the call instead.
  for (const std::string& bad :
       std::vector<std::string>{"a\nb", "\xc3\xb6", "a\x01", "a\tb", "a b", std::string(300, 'x')}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    const Json token = Json{{"access_token", bad}};
    client.byeWithRequest(token, onLoop());
    EXPECT_EQ(code(replies.next()), 500);
    client.getChunksWithRequest(Json{{"access_token", bad}, {"timestamp", 0}, {"chunks", Json::array()}},
                                onLoop());
    EXPECT_EQ(code(replies.next()), 500);
    client.sendChunksWithRequest(Json{{"access_token", bad}, {"chunks", Json::array()}}, onLoop());
    EXPECT_EQ(code(replies.next()), 500);
    client.sendMediametaWithRequest(Json{{"data", bytes("png")}, {"access_token", bad}, {"chunk_sig", "I"}},
                                    onLoop());
    EXPECT_EQ(code(replies.next()), 500);
    client.syncByeWithRequest(token);
  }

  // After close every call fails with 500 until the next connect, on the loop thread.
  client.close();
  EXPECT_EQ(client.state(), SyncNetworkClient::State::Closed);
  client.byeWithRequest(kToken, onLoop());
  reply = replies.next();
  EXPECT_EQ(code(reply), 500);
  EXPECT_FALSE(reply.contains("off_loop"));
  EXPECT_EQ(code(client.getMediametaWithRequest(Json{{"access_token", "T"}, {"chunk_sig", "S"}})), 500);
  client.syncByeWithRequest(kToken);  // fails quietly and returns

  client.connectWithIp("127.0.0.1", port);
  client.byeWithRequest(kToken, onLoop());
  EXPECT_EQ(code(replies.next()), 200);
  EXPECT_EQ(handler->operations(), std::vector<std::string>{"bye"});  // nothing refused reached the server
}

TEST(Client, UnconnectedCallsStillComeBackOnTheLoop) {
  SyncNetworkClient client;
  Replies replies;
  std::atomic<bool> onLoop{false};
  auto inner = replies.callback();
  client.authWithRequest(kAuth, [&](Json reply) {
    onLoop = client.isLoopThread();
    inner(std::move(reply));
  });
  EXPECT_EQ(code(replies.next()), 500);
  EXPECT_TRUE(onLoop);
  EXPECT_EQ(client.state(), SyncNetworkClient::State::Unconnected);
}

TEST(Client, AServerThatNeverAnswersGives408) {
  vl::test::SilentSocket silent;
  SyncNetworkClient::Options options;
  options.unaryTimeLimitSeconds = 0.3;
  options.uploadTimeLimitSeconds = 0.3;
  options.downloadTimeLimitSeconds = 0.3;
  SyncNetworkClient client(options);
  client.connectWithIp("127.0.0.1", silent.port());
  Replies replies;
  client.getChunksWithRequest(Json{{"access_token", "T"}, {"timestamp", 0}}, replies.callback());
  Json reply = replies.next();
  EXPECT_EQ(code(reply), 408);
  EXPECT_EQ(reply.size(), 1u);
  client.sendMediametaWithRequest(Json{{"data", bytes("abc")}, {"access_token", "T"}, {"chunk_sig", "S"}},
                                  replies.callback());
  EXPECT_EQ(code(replies.next()), 408);
  // The download's final status is not examined; what matters is that it returns.
  EXPECT_EQ(code(client.getMediametaWithRequest(Json{{"access_token", "T"}, {"chunk_sig", "S"}})), 200);
}

TEST(Server, FirstCallsFromManyPeersAtOnceAndAStopDuringACall) {
  // A server that has answered nothing yet, asked by several peers at once on every unary method.
  auto handler = std::make_shared<FakeHandler>();
  SyncNetworkServer server(handler);
  server.startWithIp("127.0.0.1", 0);
  ASSERT_TRUE(server.isServing());
  constexpr int kPeers = 4;
  std::vector<std::unique_ptr<SyncNetworkClient>> peers;
  Replies replies;
  for (int i = 0; i < kPeers; ++i) {
    peers.push_back(std::make_unique<SyncNetworkClient>());
    peers.back()->connectWithIp("127.0.0.1", server.boundPort());
  }
  for (auto& peer : peers) {
    peer->authWithRequest(kAuth, replies.callback());
    peer->getChunksWithRequest(Json{{"access_token", "T"}, {"timestamp", 0}}, replies.callback());
    peer->sendChunksWithRequest(Json{{"access_token", "T"}, {"chunks", Json::array({record("s", "x")})}},
                                replies.callback());
    peer->byeWithRequest(kToken, replies.callback());
  }
  for (int i = 0; i < 4 * kPeers; ++i) EXPECT_EQ(code(replies.next()), 200);

  // A stop while a handler runs: the call in flight ends one way or the other, nothing is touched
  // after it is gone, and the server stops.
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  handler->setReplies([&](const std::string&, const Json&) {
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [&] { return release; });
    return vl::test::succeed();
  });
  const std::size_t before = handler->seen().size();
  peers[0]->byeWithRequest(kToken, replies.callback());
  peers[1]->authWithRequest(kAuth, replies.callback());
  ASSERT_TRUE(handler->waitFor(before + 1));
  std::thread stopper([&] { server.close(); });
  while (server.isServing()) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  released.notify_all();
  stopper.join();
  for (int i = 0; i < 2; ++i) {
    const int answer = code(replies.next());
    EXPECT_TRUE(answer == 200 || answer == 500) << answer;
  }
}

// Where the serving device of the test below listens, in the environment of each attempt's process.
constexpr const char* kServingPort = "VL_TEST_FIRST_CALLS_PORT";

// Sixteen devices' first calls, in a process that has made no channel before; it ends with status 0
// when every one was answered 200, else 1 after saying which were not. Each device connects once: more
// of them make more first connects at once (eight met the fault half as often).
[[noreturn]] void firstCallsOfAFreshProcess(int port) {
  constexpr int kClients = 16;
  int failed = 0;
  {
    Replies replies;
    std::vector<std::unique_ptr<SyncNetworkClient>> clients;
    for (int i = 0; i < kClients; ++i) {
      clients.push_back(std::make_unique<SyncNetworkClient>());
      clients.back()->connectWithIp("127.0.0.1", port);
    }
    for (auto& client : clients) {
      client->authWithRequest(kAuth, replies.callback());
      client->getChunksWithRequest(Json{{"access_token", "T"}, {"timestamp", 0}}, replies.callback());
    }
    for (int i = 0; i < 2 * kClients; ++i) {
      const Json reply = replies.next(20);
      if (code(reply) == 200) continue;
      ++failed;
      std::fprintf(stderr, "a first call was answered %s\n", reply.dump().c_str());
    }
  }
  std::exit(failed == 0 ? 0 : 1);
}

// Runs the current test again in a process of its own, told `port`; its exit status, or -1. Its
// output but what it says on stderr is dropped.
int rerunWithServingPort(int port) {
  char self[4096] = {};
  if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char* argv[] = {self, filter.data(), nullptr};
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
  variables.push_back(std::string(kServingPort) + "=" + std::to_string(port));
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, self, &actions, nullptr, argv, envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  // A device that never gets an answer gives up after 20 s a call; one stuck past that is ended.
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    ::poll(nullptr, 0, 10);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Server, TheFirstCallsOfAFreshProcessAreAnswered) {
  // A device's first call meets its process's first connects: each attempt's devices run in a process
  // started afresh, this program again, while the serving device is this process. A process meets the
  // fault once at most, in a few attempts of a hundred: so a hundred of them.
  if (const char* port = std::getenv(kServingPort)) firstCallsOfAFreshProcess(std::atoi(port));
  SyncNetworkServer server(std::make_shared<FakeHandler>());
  server.startWithIp("127.0.0.1", 0);
  ASSERT_TRUE(server.isServing());
  for (int attempt = 0; attempt < 100; ++attempt) {
    EXPECT_EQ(rerunWithServingPort(server.boundPort()), 0)
        << "attempt " << attempt << " (status 1: a first call was not answered)";
  }
}

TEST_F(ClientServer, DeeplyNestedPeerMessagesAreRefusedWithAStatus) {
  // Field 9 is unknown to the service; a peer nests groups under it 100,000 deep. The message is
  // refused while it is read, the call ends with a status, no handler runs and the server serves on.
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += '\x4b';  // start group, field 9
  for (int i = 0; i < 100000; ++i) nested += '\x4c';  // end group, field 9
  // From an address that got in, so that what refuses the message is gRPC.
  ASSERT_NO_FATAL_FAILURE(getIn());
  const std::size_t seenBefore = handler->seen().size();
  auto channel = vl::test::rawChannel(port);
  for (const char* method :
       {"/syncnetwork.SyncNetworkService/GetChunks", "/syncnetwork.SyncNetworkService/Bye"}) {
    SCOPED_TRACE(method);
    const grpc::Status status = vl::test::rawUnary(channel, method, nested);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::INTERNAL);
    EXPECT_FALSE(status.error_message().empty());
  }
  EXPECT_EQ(handler->seen().size(), seenBefore);
  client.byeWithRequest(kToken, onLoop());
  EXPECT_EQ(code(replies.next()), 200);
}

TEST_F(ClientServer, WrongMethodNamesAreUnimplemented) {
  auto channel = vl::test::rawChannel(port);
  for (const char* method : {"/syncnetwork.SyncNetworkService/auth", "/syncnetwork.SyncNetworkService/Nope",
                             "/other.Service/Auth"}) {
    SCOPED_TRACE(method);
    EXPECT_EQ(vl::test::rawUnary(channel, method, "").error_code(), grpc::StatusCode::UNIMPLEMENTED);
  }
  EXPECT_TRUE(vl::test::rawUnary(channel, "/syncnetwork.SyncNetworkService/Auth", "").ok());
}

TEST_F(ClientServer, BrokenAndForeignMessagesLeaveTheServerServing) {
  auto channel = vl::test::rawChannel(port, 100 * 1024 * 1024);
  // Bytes that are not an AuthRequest: the call fails, no handler runs.
  EXPECT_EQ(
      vl::test::rawUnary(channel, "/syncnetwork.SyncNetworkService/Auth", std::string("\x0a\x10\x61", 3))
          .error_code(),
      grpc::StatusCode::INTERNAL);
  EXPECT_TRUE(handler->seen().empty());

  // A newer peer's extra field 9 is ignored; the call goes through.
  EXPECT_TRUE(vl::test::rawUnary(channel, "/syncnetwork.SyncNetworkService/Bye",
                                 std::string("\x0a\x01T\x4a\x02hi", 7))
                  .ok());
  EXPECT_EQ(handler->seen().back().request, kToken);

  // A message above the 64 MiB limit is refused by the server...
  syncnetwork::SendChunksRequest huge;
  huge.add_chunks()->set_context(std::string(65 * 1024 * 1024, 'x'));
  EXPECT_EQ(
      vl::test::rawUnary(channel, "/syncnetwork.SyncNetworkService/SendChunks", huge.SerializeAsString())
          .error_code(),
      grpc::StatusCode::RESOURCE_EXHAUSTED);
  // ...and by our own client before it is sent.
  Json big = record("s", std::string(65 * 1024 * 1024, 'x'));
  client.sendChunksWithRequest(Json{{"access_token", "T"}, {"chunks", Json::array({big})}}, onLoop());
  EXPECT_EQ(code(replies.next()), 500);

  // A 10 MiB batch, well past gRPC's default 4 MiB, is within the limits of both ends.
  pushMebibyteRecords(10);
}

TEST_F(ClientServer, PeersThatStopMidStreamOrNeverSpeakHarmNobody) {
  vl::test::SilentSocket silent(port);
  ASSERT_TRUE(silent.connected());

  auto stub = syncnetwork::SyncNetworkService::NewStub(vl::test::rawChannel(port));
  {
    // An upload that announces three slices, sends one and goes away.
    grpc::ClientContext context;
    syncnetwork::SendMediametaResponse response;
    auto writer = stub->SendMediameta(&context, &response);
    syncnetwork::SendMediametaRequest slice;
    slice.set_chunk_sig("HALF");
    slice.set_total_packages(3);
    slice.set_data("part");
    ASSERT_TRUE(writer->Write(slice));
    ASSERT_TRUE(handler->waitFor(1));
    context.TryCancel();
    writer->Finish();
  }
  ASSERT_TRUE(handler->waitFor(2));
  EXPECT_EQ(handler->operations(), (std::vector<std::string>{"sendMediametaMessage", "sendMediametaAbort"}));

  {
    // A download abandoned after its first slice.
    handler->setReplies([](const std::string&, const Json&) {
      Json reply = vl::test::succeed();
      reply["data"] = bytesOfSize(4 * kSlice);
      return reply;
    });
    grpc::ClientContext context;
    syncnetwork::GetMediametaRequest request;
    request.set_chunk_sig("BIG");
    auto reader = stub->GetMediameta(&context, request);
    syncnetwork::GetMediametaResponse first;
    ASSERT_TRUE(reader->Read(&first));
    EXPECT_FALSE(first.end());
    context.TryCancel();
    reader->Finish();
    handler->setReplies(nullptr);
  }

  // Others are still served, and the server closes promptly with the silent peer still connected.
  client.authWithRequest(kAuth, onLoop());
  EXPECT_EQ(code(replies.next()), 200);
  const auto before = std::chrono::steady_clock::now();
  server.close();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_FALSE(server.isServing());
}

TEST_F(ClientServer, RestartingClosesTheOldServerAndReconnectingMovesCalls) {
  // Starting a server that already runs closes the old one first; the old port no longer answers. On
  // addresses of the test's own: the kernel may hand the old port out again at once, to another process
  // or to the new server.
  server.startWithIp(vl::test::ownLoopbackAddress(0), 0);
  const int old = server.boundPort();
  ASSERT_GT(old, 0);
  client.connectWithIp(vl::test::ownLoopbackAddress(0), old);
  server.startWithIp(vl::test::ownLoopbackAddress(1), 0);
  ASSERT_TRUE(server.isServing());
  client.byeWithRequest(kToken, onLoop());
  EXPECT_EQ(code(replies.next()), 500);
  client.connectWithIp(vl::test::ownLoopbackAddress(1), server.boundPort());
  client.byeWithRequest(kToken, onLoop());
  EXPECT_EQ(code(replies.next()), 200);
  EXPECT_EQ(handler->seen().size(), 1u);
}

// A device that got in before a restart may make a big first call on its new connection, which a stranger
// is cut off long before.
TEST_F(ClientServer, ADeviceThatGotInBeforeARestartPushesABigFirstCallAfterIt) {
  ASSERT_NO_FATAL_FAILURE(getIn());
  server.startWithIp("127.0.0.1", 0);
  ASSERT_GT(server.boundPort(), 0);
  client.connectWithIp("127.0.0.1", server.boundPort());
  pushMebibyteRecords(16);
}

// A device whose address the server has not seen lately (its lease changed, it was away, the server
// restarted) makes a big first call over a slow link: the token its header names gets the call through
// the flood guard. A machine too busy to hear that in time may cut the call once; the device sends it
// again, as its session does a failed first sync, and every record arrives within those resends. The
// same call naming a token the server never issued is cut as a stranger's, every time.
TEST_F(ClientServer, ABigFirstCallNamingAKnownTokenFromANewAddressArrivesWholeWithinTheDevicesResends) {
  handler->knowToken("T");
  struct Case {
    const char* what;
    const char* token;
    bool push;
    // Each of the 20 records; the stranger's call takes seconds on the link, well past the guard's grace.
    std::size_t recordBytes;
    bool taken;
  };
  unsigned source = 1;
  for (const Case& c :
       {Case{"a first sync", "T", false, 12 << 10, true}, Case{"a first push", "T", true, 12 << 10, true},
        Case{"a stranger's", "X", false, 100 << 10, false}}) {
    SCOPED_TRACE(c.what);
    const std::size_t seenBefore = handler->seen().size();
    vl::test::PacedRelay link(port, vl::test::ownLoopbackAddress(source++), 4e6);
    ASSERT_GT(link.port(), 0);
    SyncNetworkClient device{SyncNetworkClient::Options{.closeWaitSeconds = 2}};
    device.connectWithIp("127.0.0.1", link.port());
    const Json request{{"access_token", c.token}, {"timestamp", 0}, {"chunks", twentyRecords(c.recordBytes)}};
    // Once is enough to see a stranger cut.
    const std::vector<int> codes = c.taken ? sendAsTheSessionDoes(device, request, c.push)
                                           : sendAsTheSessionDoes(device, request, c.push, 1);
    std::set<std::string> arrived;
    const std::vector<FakeHandler::Seen> seen = handler->seen();
    for (std::size_t i = seenBefore; i < seen.size(); ++i) {
      for (const Json& chunk : seen[i].request.at("chunks")) arrived.insert(chunk.value("sig", ""));
    }
    if (c.taken) {
      EXPECT_EQ(codes.back(), 200) << codes.size() << " attempts";
      EXPECT_EQ(arrived.size(), 20u) << "records lost";
      EXPECT_GT(link.carried(), std::size_t{240} << 10);
    } else {
      EXPECT_EQ(codes.back(), 500);
      EXPECT_TRUE(arrived.empty()) << "a stranger's records reached the handler";
    }
  }
}

// A device's big first call is cut while its token check waits (a machine too busy to hear its header
// in time), and a stranger connects meanwhile, whose connection may get the number of the one gRPC let
// go of. The vouch heard late speaks for the device's connection alone: the device's resend gets
// through, and the stranger is cut as one once it floods.
TEST_F(ClientServer, AVouchHeardAfterItsCallWasCutSpeaksForThatCallsConnectionAlone) {
  // A stranger is closed for idling only after a minute: one let in stays open until the test ends.
  SyncNetworkServer::Options options;
  options.gate.untrustedIdleMs = 60000;
  SyncNetworkServer patient(handler, options);
  patient.startWithIp("127.0.0.1", 0);
  const int patientPort = patient.boundPort();
  ASSERT_GT(patientPort, 0);
  handler->knowToken("T");
  handler->holdTokenChecks(true);
  vl::test::PacedRelay link(patientPort, vl::test::ownLoopbackAddress(1), 4e6);
  ASSERT_GT(link.port(), 0);
  SyncNetworkClient device{SyncNetworkClient::Options{.closeWaitSeconds = 2}};
  device.connectWithIp("127.0.0.1", link.port());
  const Json request{{"access_token", "T"}, {"timestamp", 0}, {"chunks", twentyRecords(12 << 10)}};
  device.getChunksWithRequest(request, replies.callback());
  const Json cut = replies.next(60);
  const std::string source = vl::test::ownLoopbackAddress(2);
  constexpr std::size_t kHeaderBytes = std::size_t{16} << 20;
  vl::test::Flooder stranger(patientPort, kHeaderBytes, false, source.c_str(), false);
  // Let go before any assertion may end the test: the server's close waits for the arrivals' thread.
  handler->holdTokenChecks(false);
  ASSERT_TRUE(stranger.connected());
  ASSERT_EQ(code(cut), 500) << "the call got through with no vouch: " << cut.dump();

  EXPECT_EQ(sendAsTheSessionDoes(device, request, false).back(), 200);
  stranger.start();
  // Let in, the stranger would be read until gRPC refused its header, at gRPC's own limit.
  EXPECT_TRUE(within(20, [&] { return stranger.closedByServer(); }));
  EXPECT_LT(stranger.taken(), kHeaderBytes) << "the device's vouch let a stranger in";
}

TEST(Server, ReportsItsPortAndSurvivesAFailedBind) {
  auto handler = std::make_shared<FakeHandler>();
  SyncNetworkServer server(handler), second(handler);
  testing::internal::CaptureStdout();
  server.startWithIp("127.0.0.1", 0);
  const int port = server.boundPort();
  ASSERT_GT(port, 0);
  // The port is taken now: a second server binds nothing and prints nothing.
  second.startWithIp("127.0.0.1", port);
  EXPECT_FALSE(second.isServing());
  second.close();
  second.close();
  server.close();  // the line is printed from the loop, which close drains
  server.close();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "server started on port " + std::to_string(port) + "\n");
}

TEST_F(ClientServer, CloseFromItsOwnLoopDoesNotDeadlock) {
  handler->setReplies([this](const std::string&, const Json&) {
    server.close();  // e.g. a handler that ends the network
    return vl::test::succeed();
  });
  client.byeWithRequest(kToken, replies.callback());
  const Json reply = replies.next();
  EXPECT_TRUE(code(reply) == 200 || code(reply) == 500) << reply.dump();
  EXPECT_FALSE(server.isServing());
}

TEST_F(ClientServer, CloseOnTheMainThreadLetsAHandlerWaitingForItFinish) {
  vl::dispatch::MainLoop::adoptCurrentThread();
  std::atomic<bool> refreshed{false};
  handler->setReplies([&refreshed](const std::string&, const Json&) {
    // Like a push that waits for the history list to refresh on the main thread.
    vl::dispatch::Queue::main()->sync([&refreshed] { refreshed = true; });
    return vl::test::succeed();
  });
  client.sendChunksWithRequest(kToken, replies.callback());
  ASSERT_TRUE(handler->waitFor(1));
  server.close();
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(code(replies.next()), 200);
}

}  // namespace
