#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "startup/StartupTestSupport.h"
#include "startup/StopSignals.h"

namespace vl::test {
namespace {

using StopSignalTest = StartupFixture;

// The ways a stop signal reaches a program whose main thread is busy (here: this test, which runs no
// main queue while it waits): after the grace the records already appended are written from the
// signal's thread and the process ends with everything saved; a second signal does so at once. The quit
// posted to the main queue never ran.
TEST_F(StopSignalTest, ABusyMainThreadIsStoppedOnceTheRecordsAreWritten) {
  struct Case {
    const char* name;
    int signals;
    double graceMs;
  };
  for (const Case& c : {Case{"after the grace", 1, 200}, Case{"on a second signal", 2, 600000}}) {
    SCOPED_TRACE(c.name);
    startProgram();
    for (int i = 0; i < 200; ++i)
      VLEngine::shared().append(std::string(c.name) + " record " + std::to_string(i), std::nullopt,
                                std::nullopt, kClip);

    struct Exit {
      std::mutex mutex;
      std::condition_variable changed;
      std::optional<int> status;
    };
    auto exited = std::make_shared<Exit>();
    auto quitRan = std::make_shared<bool>(false);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGRTMIN + 3);  // queued: a second one sent at once is not merged into the first
    StopSignals::Options options;
    options.graceMs = c.graceMs;
    options.quit = [quitRan] { *quitRan = true; };
    options.exit = [exited](int status) {
      std::lock_guard<std::mutex> lock(exited->mutex);
      exited->status = status;
      exited->changed.notify_all();
    };
    const pthread_t watcher = StopSignals::watch(signals, options);
    for (int i = 0; i < c.signals; ++i) ASSERT_EQ(::pthread_kill(watcher, SIGRTMIN + 3), 0);

    std::unique_lock<std::mutex> lock(exited->mutex);
    ASSERT_TRUE(exited->changed.wait_for(lock, std::chrono::seconds(20), [&] {
      return exited->status.has_value();
    })) << "a busy main thread kept the program from stopping";
    EXPECT_EQ(*exited->status, 0);
    lock.unlock();
    EXPECT_FALSE(*quitRan);
    // Read before the fixture's own stop writes anything.
    std::optional<std::string> doc = firstDocText();
    ASSERT_TRUE(doc);
    for (int i : {0, 199})
      EXPECT_NE(doc->find(std::string(c.name) + " record " + std::to_string(i)), std::string::npos) << i;
    dispatch::MainLoop::runUntilIdle();
    EXPECT_TRUE(*quitRan);
  }
}

// What a stop waits for is bounded however the stop under way got stuck: a later stop (a second
// Ctrl-C, the display found gone) does not wait for a main thread that took the end and never
// reports, and the stop while busy does not wait past its bound for the settings lock, which a main
// thread stuck inside a settings write would hold.
TEST_F(StopSignalTest, AStopEndsWithinItsBoundWhereverTheStopUnderWayIsStuck) {
  struct Case {
    const char* name;
    bool mainThreadTookTheEnd;
    int status;
  };
  for (const Case& c : {Case{"the main thread took the end and never reports", true, StopSignals::kUnsaved},
                        Case{"the settings lock is held", false, 0}}) {
    SCOPED_TRACE(c.name);
    startProgram();
    VLEngine::shared().append(std::string(c.name) + " record", std::nullopt, std::nullopt, kClip);

    // A reader of the settings held inside the lock, as long as the test keeps it there.
    struct Held {
      std::mutex mutex;
      std::condition_variable changed;
      bool inside = false;
      bool released = false;
    };
    auto held = std::make_shared<Held>();
    std::thread reader;
    if (!c.mainThreadTookTheEnd) {
      UserDefaults::setRereadHookForTesting([held] {
        std::unique_lock<std::mutex> lock(held->mutex);
        held->inside = true;
        held->changed.notify_all();
        held->changed.wait(lock, [&] { return held->released; });
      });
      ASSERT_TRUE(files::atomicWrite(UserDefaults::directory() + "/vellisto.json", "{ not json", 0600));
      reader = std::thread([] { (void)UserDefaults::standard().object("anything"); });
      std::unique_lock<std::mutex> lock(held->mutex);
      ASSERT_TRUE(held->changed.wait_for(lock, std::chrono::seconds(20), [&] { return held->inside; }));
    }

    struct Exit {
      std::mutex mutex;
      std::condition_variable changed;
      std::optional<int> status;
    };
    auto exited = std::make_shared<Exit>();
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGRTMIN + 3);
    StopSignals::Options options;
    options.graceMs = c.mainThreadTookTheEnd ? 600000 : 100;
    options.saveMs = 500;
    options.quit = [] {};
    options.exit = [exited](int status) {
      std::lock_guard<std::mutex> lock(exited->mutex);
      exited->status = status;
      exited->changed.notify_all();
    };
    const pthread_t watcher = StopSignals::watch(signals, options);
    if (c.mainThreadTookTheEnd) {
      // As main() does once its queued work is done; the second signal then is a later stop.
      ASSERT_TRUE(StopSignals::takeEnd());
      for (int i = 0; i < 2; ++i) ASSERT_EQ(::pthread_kill(watcher, SIGRTMIN + 3), 0);
    } else {
      ASSERT_EQ(::pthread_kill(watcher, SIGRTMIN + 3), 0);
    }

    std::unique_lock<std::mutex> lock(exited->mutex);
    const bool ended =
        exited->changed.wait_for(lock, std::chrono::seconds(20), [&] { return exited->status.has_value(); });
    lock.unlock();
    if (reader.joinable()) {
      {
        std::lock_guard<std::mutex> release(held->mutex);
        held->released = true;
      }
      held->changed.notify_all();
      reader.join();
      UserDefaults::setRereadHookForTesting(nullptr);
    }
    if (!ended) {
      ADD_FAILURE() << "the stop waited past its bound";
      continue;
    }
    EXPECT_EQ(*exited->status, c.status);
    if (!c.mainThreadTookTheEnd) {
      std::optional<std::string> doc = firstDocText();
      ASSERT_TRUE(doc);
      EXPECT_NE(doc->find(std::string(c.name) + " record"), std::string::npos);
    }
    dispatch::MainLoop::runUntilIdle();
  }
}

}  // namespace
}  // namespace vl::test
