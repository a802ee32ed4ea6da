#include "startup/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "VLEngine/doc/bigdoc/Vellisto_BigDoc.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Mutex.h"
#include "startup/AppDelegate.h"

namespace vl {

namespace {

// Waits for one of `signals` for at most `ms`; the signal, or 0 when the time ran out.
int waitForSignal(const sigset_t& signals, double ms) {
  timespec left{};
  left.tv_sec = static_cast<time_t>(ms / 1000);
  left.tv_nsec = static_cast<long>(std::fmod(ms, 1000.0) * 1e6);
  for (;;) {
    const int received = ::sigtimedwait(&signals, nullptr, &left);
    if (received > 0) return received;
    if (errno == EAGAIN) return 0;
    // EINTR: another signal's handler ran; the full grace again is harmless next to a stuck main thread.
  }
}

// What a report needs beyond its taker's save bound: the changes the disk did not take counted under each
// doc's lock, and one log line (stderr may be slow at a loaded logout). Spent only waiting for a taker
// that is stuck; one that reports ends the wait at once.
constexpr double kReportMs = 2000;

std::chrono::steady_clock::time_point afterMs(double ms) {
  return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double, std::milli>(ms));
}

// Who ends the program: the first to take the end does the last write and the report; the status is
// kept for whoever comes later. A leaf lock.
struct End {
  Mutex mutex;
  ConditionVariable decided;
  bool taken VL_GUARDED_BY(mutex) = false;
  // By when the taker's report is due: whoever comes later waits no longer.
  std::chrono::steady_clock::time_point reportDue VL_GUARDED_BY(mutex);
  std::optional<int> status VL_GUARDED_BY(mutex);
  StopSignals::Options options VL_GUARDED_BY(mutex);
};

void take(End& state) VL_REQUIRES(state.mutex) {
  state.taken = true;
  state.reportDue = afterMs(state.options.saveMs + kReportMs);
}

End& end() {
  static End* state = new End();
  return *state;
}

void decide(int status) {
  End& state = end();
  MutexLock lock(state.mutex);
  if (!state.status) state.status = status;
  state.decided.notify_all();
}

}  // namespace

void StopSignals::stopWithoutMainThread(const char* why) {
  End& state = end();
  MutexLock lock(state.mutex);
  const Options options = state.options;
  if (state.taken) {
    // Another end writes and reports: this one ends with its status, once its taker had its save bound
    // and the time a report needs. The due date is read again on every wake, since the taker moves it to
    // where its bound really started. A taker stuck beyond it (a main thread held inside its report, a
    // save that never got going) does not hold this end up.
    while (!state.status && std::chrono::steady_clock::now() < state.reportDue) {
      const auto due = state.reportDue;
      (void)state.decided.wait_until(lock, due);
    }
    const int status = state.status.value_or(kUnsaved);
    const bool decided = state.status.has_value();
    lock.unlock();
    if (!decided) logWarningf("vellisto: %s; the stop under way did not end in time, so this one ends", why);
    if (options.exit) options.exit(status);
    return;
  }
  take(state);
  lock.unlock();
  logWarningf("vellisto: %s; saving the records without the main thread and stopping", why);
  {
    // The save's bound starts only now, however long the line above took: a later stop that counted
    // from the take would end the process just before this stop's report, when the save uses its whole
    // bound. Moved once, from before the old due date, so a later stop stays bounded.
    MutexLock restart(state.mutex);
    if (std::chrono::steady_clock::now() < state.reportDue)
      state.reportDue = afterMs(options.saveMs + kReportMs);
  }
  int status = kUnsaved;
  if (AppDelegate::saveWhileMainThreadIsBusy(options.saveMs)) {
    status = reportEnd();
  } else {
    logWarning("vellisto: stopped with its record writes unfinished");
    decide(status);
  }
  if (options.exit) options.exit(status);
}

bool StopSignals::takeEnd() {
  End& state = end();
  MutexLock lock(state.mutex);
  if (state.taken) return false;
  take(state);
  return true;
}

int StopSignals::reportEnd() {
  int status = 0;
  // What the disk took neither as a journal entry nor in the last write of its doc.
  if (const std::uint64_t unsaved = Vellisto_BigDoc::unsavedChangeCount()) {
    logErrorf("vellisto: stopped with %llu changes of the history the disk did not take; they are lost",
              static_cast<unsigned long long>(unsaved));
    status = kChangesLost;
  } else {
    log("vellisto: stopped");
  }
  decide(status);
  return status;
}

pthread_t StopSignals::watch(const sigset_t& signals, Options options) {
  {
    // A program (or a test's run of one) starts with nobody ending it.
    End& state = end();
    MutexLock lock(state.mutex);
    state.taken = false;
    state.status.reset();
    state.options = options;
  }
  // The thread inherits the mask in force when it is made: blocked from its start, a signal sent to it
  // alone can never take the default action.
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous);
  std::thread watcher([signals, options = std::move(options)] {
    int received = 0;
    while (::sigwait(&signals, &received) != 0) {
    }
    logf("vellisto: received signal %d, stopping", received);
    auto taken = std::make_shared<std::atomic<bool>>(false);
    dispatch::Queue::main()->async([taken, quit = options.quit] {
      taken->store(true);
      if (quit) quit();
    });
    const int again = waitForSignal(signals, options.graceMs);
    if (again != 0) {
      logWarningf("vellisto: received signal %d again", again);
      stopWithoutMainThread("stopped again");
      return;
    }
    if (!taken->load()) {
      stopWithoutMainThread("the main thread is busy");
      return;
    }
    // The main thread is quitting; one more signal means it got stuck on the way.
    while (::sigwait(&signals, &received) != 0) {
    }
    logWarningf("vellisto: received signal %d again", received);
    stopWithoutMainThread("stopped again");
  });
  const pthread_t id = watcher.native_handle();
  watcher.detach();
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return id;
}

}  // namespace vl
