/*
 * Runs many server sessions on a few threads by treating each session as a state machine. I/O
 * threads run the active sessions, then poll the sockets of those blocked on reading or writing
 * and make them active again when the socket is ready; worker threads run sessions in the working
 * state. A thread claims a session with TryLock, through GetIdle, and keeps it until UnLock, so
 * one thread at a time drives it. The list's mutex CS guards the vectors, and an eventfd wakes
 * waiting I/O threads when sessions are added or a worker is done. Finished sessions are freed by
 * check_completed.
 */
#include "wlt/wltAsyncSession.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

#include "core/FailureKit.h"
#include "core/RetryOnEintr.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltLog.h"
#include "wlt/wltServer.h"

namespace halyard {

namespace {

constexpr const char* kDefaultHandler = "Default state handler...";
constexpr const char* kNotLocked = "session should be locked.";
constexpr const char* kTooMany = "too many Async connections.  dropping.";
constexpr const char* kAddingIOThread = "Adding I/O Thread %d";
constexpr const char* kIOThreadFailure = "%s: %s";
constexpr const char* kIOSessionFailed = "IOThread: session failed with %s %s";
constexpr const char* kWorkerSocketError = "WorkerThread: socket error %s: %s";
constexpr const char* kWorkerFailed = "WorkerThread: session failed with %s: %s";
constexpr const char* kMissingSession = "WorkerThread: missing worker session.";
// The longest wait before a thread looks at Terminated again. New work and shutdown end the wait
// earlier, through the eventfds or the semaphore.
constexpr int kThreadWaitMs = 10000;
constexpr const char* kSessionEndWhere = "TwltAsyncServerSession.Destroy";
constexpr const char* kSessionListWhere = "TwltSessionList.Destroy";

// Guards the pointer below, not the contents of the list, which has its own mutex.
std::mutex gSessionListLock;
TwltSessionList* gSessionList = nullptr;

// Runs one of a session's polls; a failure is logged and ends the session.
template <typename Poll>
void RunLogged(TwltAsyncServerSession& session, Poll poll) {
  try {
    poll();
  } catch (const Exception& e) {
    LogException(kIOSessionFailed, {e.ClassName(), e.Message()}, e);
    // Inactive is a finished state, so a later check_completed frees the session once it is
    // unlocked.
    session.SetActive(false);
  }
}

// Closes a session's connection abortively, as the list does when it goes.
void ResetConnection(TwltAsyncServerSession& session) {
  try {
    if (session.connection() != nullptr) session.connection()->Reset();
  } catch (const Exception&) {
    // An abortive close that fails leaves nothing more to do for that connection.
  }
}

void RunReady(TwltAsyncServerSession& session) {
  RunLogged(session, [&] { session.poll_active(); });
  // A session that turned to working while it was active is carried on at once by this same
  // thread, under the lock it already holds.
  if (session.state() == TSessionState::ssWorking)
    RunLogged(session, [&] { session.poll_work(); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TwltSemaphore

void TwltSemaphore::Signal() {
  std::lock_guard<std::mutex> guard(FLock);
  ++FCounter;
  FSignal.notify_one();
}

bool TwltSemaphore::Wait(int timeoutMs) {
  std::unique_lock<std::mutex> lock(FLock);
  // The count decides, not the notification: a unit signalled before the wait began is still
  // found, and a spurious wake-up goes back to waiting.
  auto available = [this] { return FCounter > 0; };
  if (timeoutMs < 0) FSignal.wait(lock, available);
  else if (!FSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), available)) return false;
  --FCounter;
  return true;
}

int TwltSemaphore::Counter() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FCounter;
}

// ---------------------------------------------------------------------------------------------
// TwltAsyncServerSession

TwltAsyncServerSession::TwltAsyncServerSession(TwltTCPServer& server, TwltConnection* connection,
                                               TwltTransport* listener)
    : TwltTCPServerSession(server, connection, listener) {
  StateHandler = [this] { DefaultStateHandler(); };
  SetState(TSessionState::ssActive);
  beginsession();
  // The cast gives null both for a null connection and for one of another type, and either is
  // refused, since the read and write methods use Fsess without a test.
  Fsess = dynamic_cast<TwltAsyncConnection*>(connection);
  if (Fsess == nullptr) throw EInvalidCast("Invalid class typecast");
  Fsess->SetAsync(true);
}

TwltAsyncServerSession::~TwltAsyncServerSession() {
  RunHandingFailureOn(
      kSessionEndWhere, [&] { endsession(); },
      [](const Exception& e) { LogException(kIOSessionFailed, {e.ClassName(), e.Message()}, e); });
}

void TwltAsyncServerSession::SetActive(bool value) {
  // Activating changes an inactive session only; one that is blocked or working keeps its state.
  if (!value) SetState(TSessionState::ssInactive);
  else if (state() == TSessionState::ssInactive) SetState(TSessionState::ssActive);
}

void TwltAsyncServerSession::Execute() {
  SetActive(true);
  while (Active()) StateHandler();
}

void TwltAsyncServerSession::DefaultStateHandler() {
  // Leaving the active state is what ends the loops in poll_active and Execute; without it they
  // would call this handler forever.
  SetState(TSessionState::ssInactive);
  LogMessage(kDefaultHandler);
}

// The handler is called again for as long as it leaves the state active, so it has to block,
// finish or hand over for the thread to move on.
void TwltAsyncServerSession::poll_active() {
  while (state() == TSessionState::ssActive) StateHandler();
}

void TwltAsyncServerSession::poll_work() {
  while (state() == TSessionState::ssWorking) StateHandler();
}

bool TwltAsyncServerSession::readln_avail(std::string& s, int maxlen) {
  return FinishRead(Fsess->readln_async(buf, maxlen), s);
}

bool TwltAsyncServerSession::read_avail(std::string& s, int maxlen) {
  return FinishRead(Fsess->read_async(buf, maxlen), s);
}

// Turns the result of a read into the next state. The caller's string is emptied even on failure,
// while buf is left as it is, so the next attempt is given the same buffer.
bool TwltAsyncServerSession::FinishRead(bool ok, std::string& s) {
  s.clear();
  if (ok) {
    s = std::move(buf);
    // A moved-from string has unspecified contents, so it is emptied explicitly before its next
    // use.
    buf.clear();
    SetState(TSessionState::ssActive);
  } else {
    // End of stream lets check_completed free the session; a blocked read makes doio poll its
    // socket for input.
    SetState(Fsess->eof() ? TSessionState::ssEndOfFile : TSessionState::ssBlockedRead);
  }
  return ok;
}

// Replaces whatever buf holds. Reads use the same buffer, so a queued write has to finish before
// the next read or queue_write.
void TwltAsyncServerSession::queue_write(const std::string& s) {
  buf = s;
  buf_index = 0;
}

bool TwltAsyncServerSession::write_avail() {
  // With nothing queued the write counts as done and the state stays unchanged.
  if (buf.empty()) return true;
  bool ok = Fsess->write_async(buf, buf_index);
  if (ok) {
    SetState(TSessionState::ssActive);
    buf.clear();
  } else {
    // buf is kept, so that the handler can call write_avail again once doio has seen the socket
    // writable.
    SetState(TSessionState::ssBlockedWrite);
  }
  return ok;
}

bool TwltAsyncServerSession::write_flush() {
  return Fsess->flush_async();
}

// Never waits. The lock is not recursive: a second try by the holder fails as well. Whoever gets
// true must call UnLock.
bool TwltAsyncServerSession::TryLock() {
  return FLock.exchange(1) == 0;
}

void TwltAsyncServerSession::UnLock() {
  HALYARD_ASSERT(FLock.load() == 1, kNotLocked);
  FLock.store(0);
}

// ---------------------------------------------------------------------------------------------
// TwltSessionList

TwltSessionList::TwltSessionList()
    : FControl(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      FStop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TwltSessionList::~TwltSessionList() {
  {
    std::lock_guard<std::mutex> guard(CS);
    for (TwltAsyncServerSession* session : FSessions)
      RunWithoutRaising(kSessionListWhere, [&] { ResetConnection(*session); });
  }
  // The threads are moved to local vectors and joined without CS, because they take CS in GetIdle
  // and check_completed; waiting for them with it held would deadlock.
  std::vector<TwltIOThread*> io;
  std::vector<TwltWorkerThread*> workers;
  {
    std::lock_guard<std::mutex> guard(CS);
    io.swap(FIOThreads);
    workers.swap(FWorkerThreads);
  }
  // Every thread is told first and woken after: a wake-up that one thread takes never leaves
  // another waiting out its time-out.
  for (auto at = io.rbegin(); at != io.rend(); ++at) (*at)->Terminate();
  for (auto at = workers.rbegin(); at != workers.rend(); ++at) (*at)->Terminate();
  std::uint64_t stop = kIOStopped;
  if (FStop != -1) RetryOnEintr([&] { return ::write(FStop, &stop, sizeof stop); });
  // One unit for each worker. A worker that takes one sees Terminated and returns without looking
  // for a session.
  for (std::size_t i = 0; i < workers.size(); ++i) WorkersAvail.Signal();
  for (auto at = io.rbegin(); at != io.rend(); ++at) {
    (*at)->WaitFor();
    delete *at;
  }
  for (auto at = workers.rbegin(); at != workers.rend(); ++at) {
    (*at)->WaitFor();
    delete *at;
  }
  // The threads have ended, so no session can be in use and the session locks need not be taken.
  // The eventfds are closed last because the I/O threads poll them.
  for (TwltAsyncServerSession* session : FSessions) delete session;
  FSessions.clear();
  if (FControl != -1) ::close(FControl);
  if (FStop != -1) ::close(FStop);
}

void TwltSessionList::Add(TwltAsyncServerSession* session) {
  std::lock_guard<std::mutex> guard(CS);
  int count = static_cast<int>(FSessions.size());
  if (count >= kMaxSessions) {
    LogMessage(kTooMany);
    // The list owns the session from the call on, even when it is full, so the caller must not use
    // the pointer afterwards unless it knows the session is still alive.
    delete session;
    return;
  }
  // Rounds up from the count before this session is added, with at least one thread: 64 gives 127
  // / 64 = 1 and 65 gives 128 / 64 = 2. Threads are not removed when sessions go.
  int wanted = std::max(1, (count + kSessionsPerIOThread - 1) / kSessionsPerIOThread);
  while (static_cast<int>(FIOThreads.size()) < wanted) {
    LogFmt(kAddingIOThread, {static_cast<int>(FIOThreads.size()) + 1});
    auto* thread = new TwltIOThread(*this);
    FIOThreads.push_back(thread);
    thread->Start();
  }
  FSessions.push_back(session);
  // Wakes an I/O thread from its poll, so that the new session need not wait for the time-out.
  SendControl(kAdded);
}

void TwltSessionList::SignalWorker() {
  {
    std::lock_guard<std::mutex> guard(CS);
    int working = ++FWorkingSessions;
    // A thread is added when more sessions are working than there are workers. With two workers, a
    // third session starts another; a 21st starts none, and its semaphore unit waits until a
    // worker is free.
    if (working <= kMaxWorkers && static_cast<int>(FWorkerThreads.size()) < working) {
      auto* thread = new TwltWorkerThread(*this);
      FWorkerThreads.push_back(thread);
      thread->Start();
    }
  }
  WorkersAvail.Signal();
}

int TwltSessionList::available() const {
  std::lock_guard<std::mutex> guard(CS);
  return static_cast<int>(FSessions.size());
}

int TwltSessionList::IOThreads() const {
  std::lock_guard<std::mutex> guard(CS);
  return static_cast<int>(FIOThreads.size());
}

int TwltSessionList::WorkerThreads() const {
  std::lock_guard<std::mutex> guard(CS);
  return static_cast<int>(FWorkerThreads.size());
}

int TwltSessionList::WorkingSessions() const {
  return FWorkingSessions.load();
}

TwltAsyncServerSession* TwltSessionList::GetIdle(TSessionStates states) {
  std::lock_guard<std::mutex> guard(CS);
  if (FSessions.empty()) return nullptr;
  int size = static_cast<int>(FSessions.size());
  // Sessions may have been removed since the last search, leaving the position past the end.
  if (LastIdle >= size) LastIdle = 0;
  int start = LastIdle;
  do {
    TwltAsyncServerSession* session = FSessions[static_cast<std::size_t>(LastIdle)];
    // The lock comes before the look at the state, since another thread holding the session could
    // still change it.
    if (session->TryLock()) {
      if (InStates(session->state(), states)) return session;
      session->UnLock();
    }
    // Goes round once at most: from position 2 of 4 the order is 2, 3, 0, 1. A match leaves
    // LastIdle where it is, and the next search steps past that session while it is still locked.
    LastIdle = (LastIdle + 1) % size;
  } while (LastIdle != start);
  return nullptr;
}

void TwltSessionList::check_completed() {
  std::lock_guard<std::mutex> guard(CS);
  // Goes backwards, so that erasing an entry moves only entries already visited.
  for (int at = static_cast<int>(FSessions.size()) - 1; at >= 0; --at) {
    TwltAsyncServerSession* session = FSessions[static_cast<std::size_t>(at)];
    if (!session->TryLock()) continue;
    TSessionState state = session->state();
    if (state == TSessionState::ssInactive || state == TSessionState::ssEndOfFile) {
      FSessions.erase(FSessions.begin() + at);
      // Freed while still locked and with CS held, so GetIdle cannot hand it out in between. A
      // session locked elsewhere is left for a later call.
      delete session;
    } else {
      session->UnLock();
    }
  }
}

// Takes the pointer out without freeing the session, which is then the caller's to free. A session
// not in the list changes nothing.
void TwltSessionList::Remove(TwltAsyncServerSession* session) {
  std::lock_guard<std::mutex> guard(CS);
  FSessions.erase(std::remove(FSessions.begin(), FSessions.end(), session), FSessions.end());
}

void TwltSessionList::SendControl(std::uint16_t cmd) {
  // An eventfd takes eight-byte writes and adds them up: 65 and 87 sent before a read arrive as
  // 152. The commands therefore serve as wake-ups and cannot be told apart by the reader.
  std::uint64_t value = cmd;
  if (FControl != -1) RetryOnEintr([&] { return ::write(FControl, &value, sizeof value); });
}

void TwltSessionList::DrainControl() {
  std::uint64_t drained = 0;
  // Several I/O threads may wake for one message: those that find it taken go on.
  (void)::read(FControl, &drained, sizeof drained);
}

// ---------------------------------------------------------------------------------------------
// TwltIOThread

TwltIOThread::TwltIOThread(TwltSessionList& sessions) : TThread(true), Fsessions(sessions) {
  NameThreadForDebugging("WLT I/O thread", ThreadID());
}

TwltIOThread::~TwltIOThread() {
  // Waits here, not in the base class, because Execute uses members of this class that are gone
  // once this destructor ends.
  TerminateAndWait();
}

void TwltIOThread::Execute() {
  while (!Terminated()) {
    try {
      doio(kThreadWaitMs);
    } catch (const Exception& e) {
      // A failed round is logged and the loop goes on, so one error does not cost the list a
      // thread.
      LogException(kIOThreadFailure, {e.ClassName(), e.Message()}, e);
    }
  }
}

void TwltIOThread::doio(int timeoutMs) {
  // The limit keeps a steady supply of active sessions from holding back the blocked ones.
  for (int run = 0; run < TwltSessionList::kRunsPerRound; ++run) {
    TwltAsyncServerSession* session = Fsessions.GetIdle(StateSet(TSessionState::ssActive));
    if (session == nullptr) break;
    RunReady(*session);
    session->UnLock();
  }
  // Waiting with poll, every blocked session can take part in one wait.
  active.clear();
  std::vector<pollfd> fds{{Fsessions.ControlHandle(), POLLIN, 0},
                          {Fsessions.StopHandle(), POLLIN, 0}};
  constexpr std::size_t kFirstSession = 2;
  const TSessionStates blocked =
      StateSet(TSessionState::ssBlockedRead) | StateSet(TSessionState::ssBlockedWrite);
  // Blocked sessions stay locked through the wait, so no other I/O thread polls the same socket.
  // The loop ends when GetIdle finds no further one to lock.
  while (TwltAsyncServerSession* session = Fsessions.GetIdle(blocked)) {
    bool reading = session->state() == TSessionState::ssBlockedRead;
    int handle = session->connection() != nullptr ? session->connection()->handle() : -1;
    if (handle == -1) {
      // A connection without a socket can never become ready.
      session->SetActive(false);
      session->UnLock();
      continue;
    }
    fds.push_back({handle, static_cast<short>(reading ? POLLIN : POLLOUT), 0});
    active.push_back(session);
  }
  // Frees sessions that finished in the runs above before a wait that may be long; those gathered
  // in active are locked and passed over.
  Fsessions.check_completed();
  int ready = RetryOnEintr([&] { return ::poll(fds.data(), fds.size(), timeoutMs); });
  if (ready > 0) {
    // The stop handle needs no branch: it ends the poll, and Execute then sees Terminated.
    if (fds[0].revents & POLLIN) Fsessions.DrainControl();
    for (std::size_t at = 0; at < active.size(); ++at) {
      TwltAsyncServerSession& session = *active[at];
      // The first two entries are the control and stop handles, so active[0] belongs to fds[2].
      short events = fds[at + kFirstSession].revents;
      if (events & (POLLERR | POLLNVAL)) {
        session.SetActive(false);
      } else if (events & (POLLIN | POLLOUT | POLLHUP)) {
        // A hang-up also leads here, so the handler can read what is left and meet the end of
        // stream itself. The state must be active first, or poll_active would do nothing.
        session.SetState(TSessionState::ssActive);
        RunReady(session);
      }
    }
  }
  // Sessions without an event are released too; still blocked, they can be gathered again in the
  // next round.
  for (TwltAsyncServerSession* session : active) session->UnLock();
  active.clear();
  Fsessions.check_completed();
}

// ---------------------------------------------------------------------------------------------
// TwltWorkerThread

TwltWorkerThread::TwltWorkerThread(TwltSessionList& sessions)
    : TThread(true), Fsessions(sessions) {
  NameThreadForDebugging("WLT worker", ThreadID());
}

TwltWorkerThread::~TwltWorkerThread() {
  TerminateAndWait();
}

void TwltWorkerThread::Execute() {
  while (!Terminated()) dowork(kThreadWaitMs);
}

void TwltWorkerThread::dowork(int timeoutMs) {
  // Terminated is tested after the wait as well, because shutdown signals units that stand for no
  // session.
  if (!Fsessions.WaitForWork(timeoutMs) || Terminated()) return;
  TwltAsyncServerSession* session = Fsessions.GetIdle(StateSet(TSessionState::ssWorking));
  if (session == nullptr) {
    LogMessage(kMissingSession);
  } else {
    // A session that fails, memory that ran out included, is logged and made inactive; the
    // others go on.
    if (const std::shared_ptr<const Exception> failure =
            RunKeepingFailure([&] { session->poll_work(); })) {
      const Exception& e = *failure;
      const char* shown =
          dynamic_cast<const EwltSocketError*>(&e) ? kWorkerSocketError : kWorkerFailed;
      LogWithoutRaising([&] { LogException(shown, {e.ClassName(), e.Message()}, e); });
      session->SetActive(false);
    }
    Fsessions.FinishWork();
    session->UnLock();
  }
  // Wakes an I/O thread to take up the session in its new state; sent after UnLock, so GetIdle can
  // lock it.
  Fsessions.SendControl(TwltSessionList::kWorkerDone);
}

// ---------------------------------------------------------------------------------------------
// The process-wide list

TwltSessionList& GetSessionList() {
  std::lock_guard<std::mutex> guard(gSessionListLock);
  if (gSessionList == nullptr) gSessionList = new TwltSessionList();
  return *gSessionList;
}

void FreeSessionList() {
  TwltSessionList* list = nullptr;
  {
    std::lock_guard<std::mutex> guard(gSessionListLock);
    // The pointer is cleared under the lock but the list is deleted outside it, because its
    // destructor waits for threads. A later GetSessionList makes a new list.
    list = std::exchange(gSessionList, nullptr);
  }
  delete list;
}

}  // namespace halyard
