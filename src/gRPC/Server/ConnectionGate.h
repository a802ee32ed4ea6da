#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Mutex.h"

namespace vl {

// The sync port's door. Anyone on the LAN can open a TCP connection to it, and each open connection
// holds a file descriptor of this program; so the gate, not the gRPC server, listens and accepts, keeps
// at most Options::maxConnections open, closes connections that made no admitted call for a while,
// and hands every connection it keeps to the gRPC server.
//
// "Admitted" is the server's word on each call (a right password, a known token); the gate only hears
// it through noteCall(). A connection that has not been admitted for untrustedIdleMs is closed, one
// that was admitted once gets trustedIdleMs. One never admitted, from an address none was admitted from
// lately, is closed once it has sent more than Options::strangerBytes and gRPC has read past any call's
// header in it (kHeaderRoom), unless a call on it named a token the server knows (vouch()): the gate
// looks at such connections every kFloodCheck while there are any. When the gate is full, a new connection
// pushes out the oldest one that was never admitted; when every one was, the new one is closed at once.
//
// What floods is header bytes, which HTTP/2 does not hold back; a call's body is held to the window
// gRPC grants. A device's first call on a connection may be big (its newest records, an image), but its
// header, which names its token, comes first and is small: the server vouches for the connection as that
// header arrives, and the body then comes in whole. gRPC may read the body before the vouch is heard, so
// a connection is given kFloodGrace for it once gRPC read past its header, and only then closed.
// Counting what gRPC read, not only what came, keeps a device's call from being cut while gRPC is busy
// elsewhere and has not read its header yet. A vouch heard only once its connection was cut, on a
// machine too busy to hear it in time, makes the address known, so that the device's next call gets
// through.
//
// gRPC names a connection handed over this way "fd:<n>"; addressOf() gives its address in gRPC's
// own form ("ipv4:10.0.0.7:5301"), for what limits attempts per address.
//
// The gate keeps a duplicate of each connection's descriptor, so that it can shut the connection down
// while gRPC still holds it, and notices from the descriptor gRPC was given that gRPC let it go. One
// thread polls the listening socket and sweeps the connections every sweepMs; the lock guards the table,
// and only the known addresses' lock is taken under it.
//
// gRPC starts reading a connection inside the call that takes it, and a peer that keeps sending can keep
// that call busy until the connection closes: so the gate's thread only queues each connection it keeps,
// and hand-over threads give them to gRPC, one more whenever a connection would wait (never more than
// the table holds connections; a few stay waiting for the next). Accepting and sweeping never wait for
// gRPC, and a connection still queued or inside a slow hand-over is swept like any other, which ends
// that hand-over. The queue's lock is a leaf; neither lock is held while gRPC is called. stop() is
// bounded: a hand-over still in gRPC then (blocked on something other than its connection) is left to
// end on its own. The state hand-overs share is owned by them as well as by the gate, so a hand-over left
// behind touches nothing that went with the gate; what the Handover itself reaches is its owner's to
// keep alive while it runs.
class ConnectionGate {
 public:
  // The addresses (without their ports) whose connections were admitted, and when last: shared by the
  // gates of one server's runs, so that a device is known again after a restart. The lock is a leaf.
  struct KnownHosts {
    Mutex mutex;
    std::map<std::string, std::chrono::steady_clock::time_point> admitted VL_GUARDED_BY(mutex);
  };

  struct Options {
    std::size_t maxConnections = 32;
    double untrustedIdleMs = 5000;
    double trustedIdleMs = 120000;
    double sweepMs = 250;
    // A device needs a few connections (a poll, a push, an image each way); more of them admitted would
    // let one device hold the whole gate against the others.
    std::size_t admittedPerDevice = 4;
    // What a connection may have sent before it is admitted or vouched for, from an address no
    // connection was admitted from within trustedIdleMs: a sign-in takes well under a kilobyte. gRPC
    // reads a header until it has all of it (16 MB at most) on whichever of its threads polls, the
    // server's own among them, and every call waits behind that read: a stranger's header flood is cut
    // here instead. A device's bigger first call (a first sync, a push, an image) names its token in its
    // header, and is vouched for before its body counts.
    std::size_t strangerBytes = 64 * 1024;
    // Made by the gate when not given.
    std::shared_ptr<KnownHosts> knownHosts;
    // Runs before each hand-over thread is made; a throw of std::system_error stands for a thread the
    // system refuses. For tests.
    std::function<void()> handoverThreadStarting;
  };
  // Takes the connection; from then on gRPC owns the descriptor. It may not return for a long while,
  // and may still run after stop() returned and the gate is gone.
  using Handover = std::function<void(int fd)>;

  explicit ConnectionGate(Options options);
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  // Binds `ip` (IPv4 or IPv6, numeric) and `port` (0: a free one) and listens. False, logged, when it
  // can't; a second program on the same port is refused (no port sharing).
  [[nodiscard]] bool listen(const std::string& ip, int port);
  int port() const { return port_; }
  // Starts accepting; every connection kept goes to `handover` on a hand-over thread.
  void start(Handover handover);
  // Stops accepting, closes the connections still queued, shuts down those handed over that never got
  // in (unless a call on one is being answered) and lets go of the gate's duplicates; the other
  // connections handed over stay with gRPC, which closes them when it shuts down. No hand-over starts
  // once stop() began; one that has not returned within half a second has its connection shut down,
  // which ends a hand-over that reads it. stop() returns once every hand-over thread has ended, or
  // at the latest kStopBound after it began: the hand-overs still running then are logged and left.
  void stop();

  // Hand-over threads started and not yet ended: after stop(), those it left to end on their own.
  std::size_t runningHandovers() const;

  // Hand-over threads kept waiting for the next connection.
  static constexpr std::size_t kIdleHandoverThreads = 2;
  // How often what strangers sent is looked at while any is open.
  static constexpr std::chrono::milliseconds kFloodCheck{10};
  // What gRPC has read of a connection once it is past the header of the connection's first call, which
  // gRPC refuses beyond 8 KB, and the frames that open a connection.
  static constexpr std::size_t kHeaderRoom = 16 * 1024;
  // How long a connection gRPC read past kHeaderRoom of waits for the vouch of a call whose header was
  // among what it read: the arrival goes from gRPC's reader to a thread that waits for arrivals and does
  // nothing else of ours, which wakes within a millisecond or so unless gRPC has it reading connections
  // itself (any thread waiting on one of gRPC's queues may read any connection, a flood's too). A flood
  // is read that much longer before it is cut, and every call of a device waits behind what is read of
  // it (bench_sync_flood); a vouch later than this finds its connection cut and makes its address known.
  static constexpr std::chrono::milliseconds kFloodGrace{10};
  // The longest stop(): the quit has three seconds in all, and gRPC's own shutdown needs the rest.
  static constexpr std::chrono::milliseconds kStopBound{1000};

  // The connection a call came on. gRPC names it by a descriptor number only, and the number is used
  // again once gRPC lets it go: so a call takes its caller once, as it arrives, and speaks for that
  // connection alone afterwards (a vouch, an admission), or for none once it went. gRPC lets go of a
  // connection's descriptor only when the last call on it is gone, even one whose connection was cut
  // before the call was taken: so while a call of ours holds gRPC's call, its number is its
  // connection's.
  struct Caller {
    int fd = -1;
    ino_t inode = 0;
    // In gRPC's form; the peer's own name when the gate does not know the connection.
    std::string address;
    // Taken by answering(): the connection is not swept until noteCall() for it.
    bool answering = false;
  };
  Caller caller(const std::string& peer);
  // The same, for a call whose request came in whole and that a handler of ours now answers: a slow
  // answer (the docs still loading after an unclean exit) is no stranger's idling, so the connection is
  // not swept under it, and a stranger's first answer gets a moment to go out. Every answering() is
  // followed by one noteCall() with its caller. A stream still being received takes caller() instead:
  // a peer could hold that open at will.
  Caller answering(const std::string& peer);
  // The same, for a caller taken as its call arrived; one whose connection went comes back unknown.
  Caller answering(const Caller& caller);
  // A call of `caller` was answered; `admitted` when it proved the caller, who is `device` (its token)
  // when known. Nothing when the caller's connection is gone, whatever holds its number now. A
  // connection beyond the device's admittedPerDevice stays unadmitted: it is closed like a stranger's.
  void noteCall(const Caller& caller, bool admitted, const std::string& device = {});
  void noteCall(const std::string& peer, bool admitted) { noteCall(caller(peer), admitted); }
  // A call of `caller` has come in whose header names a token the server knows: what follows on its
  // connection is that call's body, not a stranger's flood, and is not cut for its size. Not an
  // admission: the call's answer still says whether the device gets in.
  void vouch(const Caller& caller);
  std::string addressOf(const std::string& peer) { return caller(peer).address; }
  // Connections handed over and not yet let go of by gRPC.
  std::size_t openConnections();

 private:
  using Time = std::chrono::steady_clock::time_point;
  struct Connection {
    int copy = -1;  // the gate's duplicate
    ino_t inode = 0;
    std::string address{};
    // The address without its port.
    std::string host{};
    // Who the connection was admitted for.
    std::string device{};
    // Or accepted, while it never was.
    Time lastAdmitted{};
    bool everAdmitted = false;
    bool closing = false;
    // A call on it named a known token (vouch()).
    bool vouched = false;
    // When the gate first saw gRPC past kHeaderRoom of it.
    std::optional<Time> headerReadAt{};
    // Shut down for what it sent without getting in.
    bool cutAsFlood = false;
    // Calls our handlers are answering on it, and whether a stranger's answer was given its moment.
    std::size_t answering = 0;
    bool answerGraceGiven = false;
  };

  // What the gate's thread and the hand-over threads share; each hand-over thread owns it too.
  struct Handovers {
    Mutex mutex;
    ConditionVariable changed;
    Handover handover;
    std::deque<int> waiting VL_GUARDED_BY(mutex);
    bool stopping VL_GUARDED_BY(mutex) = false;
    // Threads started and not yet ended, those of them waiting, and how many may run.
    std::size_t running VL_GUARDED_BY(mutex) = 0;
    std::size_t idle VL_GUARDED_BY(mutex) = 0;
    std::size_t most = 0;
    // The connections inside a hand-over now, by number.
    std::set<int> inside VL_GUARDED_BY(mutex);
    // Threads that have ended and wait to be joined.
    std::vector<std::thread::id> ended VL_GUARDED_BY(mutex);
    // The last thread asked for was refused; the next refusal is not logged again.
    bool refused VL_GUARDED_BY(mutex) = false;
  };

  void run();
  // On the gate's thread: queues the connection, and starts a hand-over thread when none waits for it.
  void queueHandover(int fd);
  // Starts a hand-over thread when a queued connection would wait; false when the system refused one.
  bool startHandoverLocked() VL_REQUIRES(handovers_->mutex);
  // On the gate's thread, each round: joins the hand-over threads that ended, asks again for a thread a
  // queued connection still lacks, and closes queued connections the sweep has given up on, as no
  // hand-over would take them in time.
  void tendHandovers(Time now);
  // A hand-over thread: touches nothing of the gate but `share`.
  static void handOver(const std::shared_ptr<Handovers>& share);
  // Waits at most until `deadline` for every hand-over thread to end; the gate's thread has ended.
  // Joins those that did and leaves the others; answers how many were left.
  std::size_t endHandovers(Time deadline);
  // False when accepting must pause (the process is out of descriptors or memory).
  bool accept(Time now);
  // A line about a connection, at most one a second: a flood of connections is not a flood of lines. The
  // next line written counts those left out since the one before, however long ago that was.
  void report(Time now, const std::string& line) VL_REQUIRES(mutex_);
  // Lock held. Drops connections gRPC let go of, shuts down those idle past their limit.
  void sweepLocked(Time now) VL_REQUIRES(mutex_);
  // Lock held. Shuts down the strangers that sent more than a sign-in needs: gRPC reads no more of them
  // than had come when they were. Answers whether strangers are left to look at.
  bool cutFloodsLocked(Time now) VL_REQUIRES(mutex_);
  // Lock held. Shuts down the oldest connection never admitted; false when there is none.
  bool pushOutOldestLocked(Time now) VL_REQUIRES(mutex_);
  // Lock held. The connection `caller` came on, while the gate has it; nullptr once it went.
  Connection* heldLocked(const Caller& caller) VL_REQUIRES(mutex_);
  static bool stillHeld(int fd, ino_t inode);
  static int fdOfPeer(const std::string& peer);

  const Options options_;
  const std::shared_ptr<KnownHosts> knownHosts_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  const std::shared_ptr<Handovers> handovers_ = std::make_shared<Handovers>();
  // The hand-over threads not yet joined: the gate's thread adds and joins them, and stop() once that
  // thread has ended.
  std::list<std::thread> handoverThreads_;
  std::thread thread_;
  Mutex mutex_;
  // By the descriptor number gRPC was given.
  std::map<int, Connection> connections_ VL_GUARDED_BY(mutex_);
  Time lastReport_ VL_GUARDED_BY(mutex_);
  std::size_t unreported_ VL_GUARDED_BY(mutex_) = 0;
};

}  // namespace vl
