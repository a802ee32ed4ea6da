// An admitted device's poll (GetChunks over its own connection, as it asks every half second) while
// strangers elsewhere on the LAN flood the sync port with headers that never end, four at a time, each
// flood replaced as soon as the server cuts it; against the same polls with no flood, in the same run.
//
// Goal: every poll through the flood answered within a second. The bench fails when one is not, or when
// a poll goes unanswered. The machine's load average is printed with the figures, as other work on the
// machine moves them.
//
//   bench_sync_flood [polls]     (default 20 polls each way, every 250 ms)

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/gRPC/Flooder.h"
#include "../tests/gRPC/NetTestSupport.h"
#include "../tests/gRPC/SyncTestSupport.h"
#include "BenchTiming.h"
#include "gRPC/Server/SyncNetworkServer.h"
#include "platform/foundation/Log.h"
#include "sync_network.grpc.pb.h"

namespace {

using vl::bench::msSince;
using vl::bench::Steady;

constexpr double kGoalMs = 1000;
constexpr std::size_t kFloods = 4;
constexpr std::size_t kHeaderBytes = std::size_t{16} << 20;
// A stranger's address, other than the server's own and the device's.
constexpr const char* kStrangers = "127.0.0.2";
constexpr auto kEvery = std::chrono::milliseconds(250);

struct Polls {
  std::vector<double> waits;
  std::string failed;  // what went wrong with the first poll that was not answered
};

// `count` polls, one every kEvery.
Polls pollEvery(syncnetwork::SyncNetworkService::Stub& stub, int count) {
  Polls polls;
  for (int i = 0; i < count; ++i) {
    const auto next = Steady::now() + kEvery;
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
    syncnetwork::GetChunksRequest request;
    request.set_access_token("T");
    syncnetwork::GetChunksResponse response;
    const auto asked = Steady::now();
    const grpc::Status status = stub.GetChunks(&context, request, &response);
    polls.waits.push_back(msSince(asked));
    if (polls.failed.empty() && !status.ok()) polls.failed = "gRPC status " + status.error_message();
    if (polls.failed.empty() && status.ok() && response.status().code() != 200)
      polls.failed = "code " + std::to_string(response.status().code());
    std::this_thread::sleep_until(next);
  }
  return polls;
}

double longest(const std::vector<double>& waits) { return *std::max_element(waits.begin(), waits.end()); }

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  vl::setLogSink([](const std::string&) {});
  vl::SyncNetworkServer server(std::make_shared<vl::test::FakeHandler>());
  server.startWithIp("127.0.0.1", 0);
  vl::bench::require(server.boundPort() > 0, "starting the server on 127.0.0.1");
  auto stub = syncnetwork::SyncNetworkService::NewStub(vl::test::rawChannel(server.boundPort()));
  // The device gets in, and its connection is made, before anything is timed.
  vl::bench::require(pollEvery(*stub, 1).failed.empty(), "the device's first poll");
  const std::string loadBefore = vl::bench::loadAverage();

  const Polls quiet = pollEvery(*stub, count);
  vl::bench::require(quiet.failed.empty(), "a poll with no flood");

  Polls flooded;
  vl::test::FloodCrowd::Tally tally;
  {
    vl::test::FloodCrowd crowd(server.boundPort(), kFloods, kHeaderBytes, kStrangers);
    const auto started = Steady::now();
    for (;;) {
      const vl::test::FloodCrowd::Tally now = crowd.tally();
      if (now.cut > 0 || now.sent > (std::size_t{1} << 20)) break;
      vl::bench::require(msSince(started) < 20000, "getting the floods going");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    flooded = pollEvery(*stub, count);
    tally = crowd.finish(20);
  }
  server.close();

  const double quietMedian = vl::bench::median(quiet.waits), quietLongest = longest(quiet.waits);
  const double floodMedian = vl::bench::median(flooded.waits), floodLongest = longest(flooded.waits);
  std::printf(
      "sync_flood over 127.0.0.1, %d polls each way every %lld ms, load average %s before, %s after\n", count,
      static_cast<long long>(kEvery.count()), loadBefore.c_str(), vl::bench::loadAverage().c_str());
  std::printf("  a poll with no flood (baseline):           median %8.2f ms  longest %8.2f ms\n", quietMedian,
              quietLongest);
  std::printf("  a poll through %zu header floods from %s: median %8.2f ms  longest %8.2f ms\n", kFloods,
              kStrangers, floodMedian, floodLongest);
  std::printf("    ratio to the baseline:                   median %8.1fx   longest %8.1fx\n",
              floodMedian / quietMedian, floodLongest / quietLongest);
  std::printf("  floods: %zu, %zu cut by the server, %zu refused; %.1f MB sent\n", tally.floods, tally.cut,
              tally.refused, tally.sent / 1e6);
  std::printf(
      "    a cut flood sent at most %.2f MB; the server took at most %.2f MB of one (the rest waited in "
      "the flooder's socket)\n",
      tally.mostSentByOneCut / 1e6, tally.mostTakenOfOneCut / 1e6);
  std::printf("  goal: every poll through the flood answered within %.0f ms: %s\n", kGoalMs,
              flooded.failed.empty() && floodLongest < kGoalMs ? "met" : "MISSED");
  if (!flooded.failed.empty()) {
    std::fprintf(stderr, "bench: a poll through the flood went unanswered (%s)\n", flooded.failed.c_str());
    return 1;
  }
  if (floodLongest >= kGoalMs) {
    std::fprintf(stderr, "bench: the longest poll through the flood waited %.0f ms, %.0f ms or more\n",
                 floodLongest, kGoalMs);
    return 1;
  }
  return 0;
}
