#include <signal.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "VLEngine/doc/bigdoc/DocFileReplacer.h"
#include "VLEngine/doc/journal/DocJournal.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "startup/StartupTestSupport.h"
#include "startup/StopSignals.h"

namespace vl::test {
namespace {

using StopSignalTest = StartupFixture;

// Signals of the tests' own, queued: a second one sent at once is not merged into the first.
int testSignal() { return SIGRTMIN + 3; }

sigset_t testSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, testSignal());
  return signals;
}

// The statuses the stops of a test ended the process with, in order. A real exit ends the process at
// the first; a test's returns, so a stop under way and a later one both get here, from threads that may
// outlive the test's wait.
struct Exits {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> statuses;

  static std::function<void(int)> recorder(const std::shared_ptr<Exits>& exits) {
    return [exits](int status) {
      std::lock_guard<std::mutex> lock(exits->mutex);
      exits->statuses.push_back(status);
      exits->changed.notify_all();
    };
  }
  // False when fewer than `count` stops ended within a generous deadline.
  bool waitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return statuses.size() >= count; });
  }
  std::vector<int> taken() {
    std::lock_guard<std::mutex> lock(mutex);
    return statuses;
  }
};

// A reader of the settings held inside their lock, as a main thread stuck inside a settings write would
// hold it, until release() or the end of the scope: whatever assertion ends a test, the reader is let go
// and joined first.
class HeldSettingsLock {
 public:
  HeldSettingsLock() = default;
  HeldSettingsLock(const HeldSettingsLock&) = delete;
  HeldSettingsLock& operator=(const HeldSettingsLock&) = delete;
  ~HeldSettingsLock() { release(); }

  // False when the reader did not get inside the lock.
  [[nodiscard]] bool hold() {
    hooked_ = true;
    UserDefaults::setRereadHookForTesting([state = state_] {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->inside = true;
      state->changed.notify_all();
      state->changed.wait(lock, [&] { return state->released; });
    });
    if (!files::atomicWrite(UserDefaults::directory() + "/vellisto.json", "{ not json", 0600)) return false;
    reader_ = std::thread([] { (void)UserDefaults::standard().object("anything"); });
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::seconds(20), [&] { return state_->inside; });
  }

  void release() {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->released = true;
    }
    state_->changed.notify_all();
    if (reader_.joinable()) reader_.join();
    if (hooked_) UserDefaults::setRereadHookForTesting(nullptr);
    hooked_ = false;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool released = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread reader_;
  bool hooked_ = false;
};

// A full disk for as long as this lives: neither a journal nor a doc file takes a change.
class FullDisk {
 public:
  FullDisk() {
    DocJournal::setFaultHookForTesting([](const std::string&, std::string_view) { return ENOSPC; });
    DocFileReplacer::setBeforeRenameHookForTesting(
        [](const std::string&, const std::string&) { return false; });
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  ~FullDisk() {
    DocJournal::setFaultHookForTesting(nullptr);
    DocFileReplacer::setBeforeRenameHookForTesting(nullptr);
  }
};

// The line a stop while busy logs once it has taken the end, slow to go out (stderr at a loaded logout):
// while this lives the line holds its stop for kHoldMs between taking the end and starting its save's
// bound, and the test learns that the end is taken from it.
class SlowStopLine {
 public:
  static constexpr int kHoldMs = 100;

  SlowStopLine() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().seen = false;
    state().previous = setLogSink(&sink);
  }
  SlowStopLine(const SlowStopLine&) = delete;
  SlowStopLine& operator=(const SlowStopLine&) = delete;
  ~SlowStopLine() { setLogSink(state().previous); }

  // False when no stop took the end within a generous deadline.
  static bool waitForIt() {
    std::unique_lock<std::mutex> lock(state().mutex);
    return state().changed.wait_for(lock, std::chrono::seconds(20), [] { return state().seen; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool seen = false;
    LogSink previous = nullptr;
  };
  static State& state() {
    static State* shared = new State();
    return *shared;
  }
  static void sink(const std::string& line) {
    LogSink previous;
    {
      std::lock_guard<std::mutex> lock(state().mutex);
      previous = state().previous;
    }
    if (previous) previous(line);
    if (line.find("saving the records without the main thread") == std::string::npos) return;
    {
      std::lock_guard<std::mutex> lock(state().mutex);
      state().seen = true;
    }
    state().changed.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
  }
};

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

    auto exits = std::make_shared<Exits>();
    auto quitRan = std::make_shared<bool>(false);
    StopSignals::Options options;
    options.graceMs = c.graceMs;
    options.quit = [quitRan] { *quitRan = true; };
    options.exit = Exits::recorder(exits);
    const pthread_t watcher = StopSignals::watch(testSignals(), options);
    for (int i = 0; i < c.signals; ++i) ASSERT_EQ(::pthread_kill(watcher, testSignal()), 0);

    ASSERT_TRUE(exits->waitFor(1)) << "a busy main thread kept the program from stopping";
    EXPECT_EQ(exits->taken().front(), 0);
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

    HeldSettingsLock held;
    if (!c.mainThreadTookTheEnd) {
      ASSERT_TRUE(held.hold());
    }

    auto exits = std::make_shared<Exits>();
    StopSignals::Options options;
    options.graceMs = c.mainThreadTookTheEnd ? 600000 : 100;
    options.saveMs = 500;
    options.quit = [] {};
    options.exit = Exits::recorder(exits);
    const pthread_t watcher = StopSignals::watch(testSignals(), options);
    if (c.mainThreadTookTheEnd) {
      // As main() does once its queued work is done; the second signal then is a later stop.
      ASSERT_TRUE(StopSignals::takeEnd());
      for (int i = 0; i < 2; ++i) ASSERT_EQ(::pthread_kill(watcher, testSignal()), 0);
    } else {
      ASSERT_EQ(::pthread_kill(watcher, testSignal()), 0);
    }

    const bool ended = exits->waitFor(1);
    held.release();
    if (!ended) {
      ADD_FAILURE() << "the stop waited past its bound";
      continue;
    }
    EXPECT_EQ(exits->taken().front(), c.status);
    if (!c.mainThreadTookTheEnd) {
      std::optional<std::string> doc = firstDocText();
      ASSERT_TRUE(doc);
      EXPECT_NE(doc->find(std::string(c.name) + " record"), std::string::npos);
    }
    dispatch::MainLoop::runUntilIdle();
  }
}

// The display going away together with a SIGTERM at logout, while the disk is full: the stop under way
// starts its save's bound a while after taking the end (its warning line is slow to go out), uses the
// whole bound (the installed applications wait for a settings lock that is never let go) and reports
// only after it. The later stop waits for that report instead of ending the process just before it, so
// the changes the disk did not take are said and the exit status tells it.
TEST_F(StopSignalTest, ALaterStopLetsTheStopUnderWayReportAfterASaveThatUsedItsWholeBound) {
  startProgram();
  HeldSettingsLock held;
  ASSERT_TRUE(held.hold());
  FullDisk full;
  SlowStopLine slowLine;
  VLEngine::shared().append("refused record", std::nullopt, std::nullopt, kClip);

  auto exits = std::make_shared<Exits>();
  StopSignals::Options options;
  options.graceMs = 100;
  options.saveMs = 500;
  options.quit = [] {};
  options.exit = Exits::recorder(exits);
  const pthread_t watcher = StopSignals::watch(testSignals(), options);
  ASSERT_EQ(::pthread_kill(watcher, testSignal()), 0);
  ASSERT_TRUE(SlowStopLine::waitForIt()) << "the signal's stop never began";
  StopSignals::stopWithoutMainThread("the X display went away");

  ASSERT_TRUE(exits->waitFor(2)) << "the stop under way never ended";
  held.release();
  EXPECT_EQ(exits->taken(), (std::vector<int>{StopSignals::kChangesLost, StopSignals::kChangesLost}))
      << "the later stop ended the process before the report of the stop under way";
  EXPECT_TRUE(StartupLog::contains("changes of the history the disk did not take; they are lost"));
  dispatch::MainLoop::runUntilIdle();
}

}  // namespace
}  // namespace vl::test
