#pragma once

#include <pthread.h>
#include <signal.h>

#include <functional>

namespace vl {

// What a stop request (SIGINT, SIGTERM) does. The signals are blocked in every thread and taken by one
// thread of their own with sigwait, so the request runs as ordinary code instead of inside a signal
// handler. The first one asks the main thread to quit the ordinary way. A main thread that has not taken
// that up within `graceMs` is busy (a huge text being laid out, a stuck call): the records on their way to
// disk are then written from the signal's thread, what quitting saves is saved, and the process ends
// without the main thread. A second signal does the same at once, and so does an end that comes as no
// signal (the X display going away).
//
// However the program ends, one last write runs and one report closes it: what the disk did not take is
// said, and the exit status tells it (kChangesLost).
class StopSignals {
 public:
  // Exit status when the record writes did not finish in time.
  static constexpr int kUnsaved = 4;
  // Exit status when the writes finished but the disk did not take every change of the history.
  static constexpr int kChangesLost = 5;

  struct Options {
    double graceMs = 3000;
    // How long a stop while busy waits for record writes (and what quitting saves besides); a later stop
    // waits for the one under way that long from where its save began, and then the time a report needs.
    double saveMs = 10000;
    // Posted to the main queue: the ordinary quit.
    std::function<void()> quit;
    // Ends the process; it does not return in the program (tests record the status).
    std::function<void(int status)> exit;
  };

  // Starts the watching thread; `signals` need not be blocked in the caller, the thread blocks them for
  // itself from its first instruction. Its id is returned so a signal can be sent to that thread alone.
  static pthread_t watch(const sigset_t& signals, Options options);

  // The stop without the main thread, from any thread (the one that found the X display gone may be the
  // main one): the last write, the report and the exit of the options watch() was given. The first end
  // taken is the one that ends the process; a later caller ends with its status once it is known, or
  // with kUnsaved once the taker's save bound (saveMs from where that save began, or from the take for a
  // main thread that took it) and the time its report needs have passed. It returns only where that exit
  // returns (tests).
  static void stopWithoutMainThread(const char* why);
  // The main thread's own end, once its queued work is done: false when a stop without the main thread
  // took the end first and is ending the process (the caller must then wait for that).
  [[nodiscard]] static bool takeEnd();
  // The report every end closes with, after its last write: the changes of the history the disk did not
  // take (kChangesLost), or that the program stopped (0). The status is kept for a stop that comes later
  // (the display found gone while the process exits).
  static int reportEnd();
};

}  // namespace vl
