// The asynchronous mode of the TCP server: sessions that are small state machines on
// non-blocking connections, run by a few I/O threads that wait on the sessions' sockets and by up
// to 20 worker threads. Part of the wltServer unit (wlt/wltServer.h includes it).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/Thread.h"

namespace halyard {

class TwltAsyncConnection;
class TwltConnection;
class TwltTCPServer;
class TwltTransport;
class TwltSessionList;
class TwltAsyncServerSession;

enum class TSessionState : std::uint8_t {
  ssInactive,
  ssAccept,
  ssActive,
  ssEndOfFile,
  ssWorking,
  ssBlockedRead,
  ssBlockedWrite,
  ssQueued,
  ssCompleted
};
// A set of states, bit n for the state at position n.
using TSessionStates = std::uint16_t;
constexpr TSessionStates StateSet(TSessionState state) {
  return static_cast<TSessionStates>(1u << static_cast<unsigned>(state));
}
constexpr bool InStates(TSessionState state, TSessionStates states) {
  return (states & StateSet(state)) != 0;
}

using TStateHandler = std::function<void()>;

// A counting semaphore: Signal adds a unit, Wait takes one within a time-out.
class TwltSemaphore {
 public:
  void Signal();
  // False when no unit came within `timeoutMs` (negative: no limit).
  bool Wait(int timeoutMs);
  int Counter() const;

 private:
  mutable std::mutex FLock;
  std::condition_variable FSignal;
  int FCounter = 0;
};

class TwltIOThread;
class TwltWorkerThread;

// The asynchronous sessions of all servers and the threads that run them.
class TwltSessionList {
 public:
  static constexpr int kMaxSessions = 1024;
  static constexpr int kSessionsPerIOThread = 64;
  static constexpr int kMaxWorkers = 20;
  static constexpr int kRunsPerRound = 64;
  static constexpr std::uint16_t kAdded = 65;
  static constexpr std::uint16_t kIOStopped = 81;
  static constexpr std::uint16_t kWorkerDone = 87;

  TwltSessionList();
  // Resets every session's connection, ends the threads, then frees the sessions.
  ~TwltSessionList();
  TwltSessionList(const TwltSessionList&) = delete;
  TwltSessionList& operator=(const TwltSessionList&) = delete;

  // Takes the session over (it is freed when it has finished); starts one I/O thread for every
  // 64 sessions. A full list frees the session and logs "too many Async connections.  dropping.".
  void Add(TwltAsyncServerSession* session);
  // A session wants a worker thread: at most 20 are made, on demand.
  void SignalWorker();
  int available() const;
  // The next session, round-robin, whose lock could be taken and whose state is in `states`;
  // returned locked (the caller unlocks it), or null.
  TwltAsyncServerSession* GetIdle(TSessionStates states);
  // Frees the finished sessions (inactive or at end of stream) that no thread holds.
  void check_completed();
  void Remove(TwltAsyncServerSession* session);
  void SendControl(std::uint16_t cmd);
  bool WaitForWork(int timeoutMs) { return WorkersAvail.Wait(timeoutMs); }
  int IOThreads() const;
  int WorkerThreads() const;
  int WorkingSessions() const;
  // A worker has served one signalled session.
  void FinishWork() { --FWorkingSessions; }
  int ControlHandle() const { return FControl; }
  // Readable from the list's destruction on, for every I/O thread at once (never drained).
  int StopHandle() const { return FStop; }
  // Drops one control message, if one is there.
  void DrainControl();

 private:
  mutable std::mutex CS;
  std::vector<TwltAsyncServerSession*> FSessions;
  std::vector<TwltIOThread*> FIOThreads;
  std::vector<TwltWorkerThread*> FWorkerThreads;
  int LastIdle = 0;
  std::atomic<int> FWorkingSessions{0};
  TwltSemaphore WorkersAvail;
  int FControl = -1;  // an eventfd that wakes the I/O threads' waits
  int FStop = -1;
};

// An I/O thread: runs ready sessions and waits on the sockets of blocked ones.
class TwltIOThread : public TThread {
 public:
  explicit TwltIOThread(TwltSessionList& sessions);
  ~TwltIOThread() override;
  // One round: at most 64 ready sessions run, then one wait of at most `timeoutMs` on the
  // blocked ones.
  void doio(int timeoutMs);

 protected:
  void Execute() override;

 private:
  TwltSessionList& Fsessions;
  std::vector<TwltAsyncServerSession*> active;
};

// A worker thread: runs sessions in the working state.
class TwltWorkerThread : public TThread {
 public:
  explicit TwltWorkerThread(TwltSessionList& sessions);
  ~TwltWorkerThread() override;
  void dowork(int timeoutMs);

 protected:
  void Execute() override;

 private:
  TwltSessionList& Fsessions;
};

// The process-wide asynchronous session list, made on first use.
TwltSessionList& GetSessionList();
// Frees the process-wide session list when there is one (FreeServerLists calls it).
void FreeSessionList();

}  // namespace halyard
