/*
 * Accepts TCP connections for all active servers on one shared thread and turns each into a
 * session. TwltServerList::poll waits on the listeners and calls AcceptConnection, which wraps the
 * socket and passes it to StartSession; that applies time-outs and limits, then gives the session
 * to a pool thread running RunSession or, in asynchronous mode, to the session list. Listeners and
 * the server list are guarded by the list's FLock, live sessions and peer counts by each server's
 * CS. FLock is taken before gListsLock, gOrphanLock or CS, and gOrphanLock before CS; keep that
 * order to avoid deadlock.
 */
#include "wlt/wltServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "core/RetryOnEintr.h"
#include "core/ebFrame.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltLog.h"
#include "wlt/wltSocks.h"
#include "wlt/wltTextConnection.h"
#include "wlt/wltThreadPool.h"
#include "wlt/wltUtil.h"

namespace halyard {

namespace {

constexpr const char* kListening = "server listening at %s:%d";
constexpr const char* kBindFailed = "bind/listen failed for \"%s\":%d : %s";
constexpr const char* kTransportFailure = "Server transport failure(%s: %s)";
constexpr const char* kAcceptFailed = "wltServer: Failed to accept connection.";
constexpr const char* kLimitExceeded = "wltServer: session limit exceeded.";
constexpr const char* kPeerLimitExceeded = "wltServer: session limit for %s exceeded.";
constexpr const char* kNoThread = "wltServer: Failed to create thread";
constexpr const char* kSessionSocketError = "wltServer: session socket error %s %s";
constexpr const char* kSessionFailed = "wltServer: session failed with %s %s";
constexpr const char* kWalkError = "wltSocks Server Error - %s %s";
constexpr const char* kUnexpected = "CRITICAL: Unexpected Server Exception: %s %s";
constexpr const char* kStillActive =
    "WLT server has still has active sessions after 10 seconds. will keep trying.";
constexpr const char* kGivingUp =
    "WLT server has still has active sessions. giving up, but application may be unstable";
constexpr const char* kNoListeners = "No listeners";
constexpr const char* kInvalidServerCast = "Invalid class typecast";
constexpr const char* kAllAddresses = "0.0.0.0";
constexpr const char* kSessionTaskName = "TCP session";
constexpr const char* kAcceptThreadName = "WLT server";
constexpr int kAcceptWaitMs = 10000;
constexpr int kShutdownStepMs = 100;
constexpr int kShutdownPriority = 500;
constexpr const char* kUnitName = "wltServer";

// Guards the gServerList pointer, not the list's contents. It is held briefly and never while
// waiting for a thread.
std::mutex gListsLock;
// Guards the sessions' hold on their server: a server that gives up waiting for its sessions
// cuts them loose under it, so a session that ends later never reaches the freed server.
std::mutex gOrphanLock;
TwltServerList* gServerList = nullptr;

// The poll procedure of a synchronous session: the whole dialogue, then the session is freed.
bool RunSession(void* data) {
  auto* session = static_cast<TwltTCPServerSession*>(data);
  // The session's own copy: a server that gives up waiting for a stuck handler is freed while
  // the handler still runs.
  TwltExecuteEvent execute = session->server().OnExecute;
  // Two levels of try: an error in the handler or Execute is logged and endsession still runs,
  // while an error in beginsession, such as a failed TLS handshake, skips the dialogue and
  // endsession alike.
  try {
    session->beginsession();
    try {
      if (execute) execute(*session);
      session->Execute();
    } catch (const EwltSocketError& e) {
      LogFmt(kSessionSocketError, {e.ClassName(), e.Message()});
    } catch (const Exception& e) {
      LogException(kSessionFailed, {e.ClassName(), e.Message()}, e);
    }
    session->endsession();
  } catch (const Exception& e) {
    LogException(kSessionFailed, {e.ClassName(), e.Message()}, e);
  }
  delete session;
  return true;
}

// The address a connection's peer is counted under; empty when it cannot be told.
std::string PeerAddressOf(TwltConnection& connection) {
  try {
    return connection.PeerIP();
  } catch (const Exception&) {
    // TakePeerSession admits an empty address without counting it, so a peer whose address cannot
    // be read is not refused.
    return {};
  }
}

// The caller holds the server's CS. A count of 3 becomes 2 and stays; a count of 1 becomes 0 and
// the entry goes, so the map holds only peers with live sessions.
void ForgetPeerSession(std::map<std::string, int>& sessions, const std::string& peer) {
  if (peer.empty()) return;
  auto found = sessions.find(peer);
  if (found != sessions.end() && --found->second <= 0) sessions.erase(found);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TwltTCPServerSession

TwltTCPServerSession::TwltTCPServerSession(TwltTCPServer& server, TwltConnection* connection,
                                           TwltTransport* listener)
    : Fconnection(connection), Flisten_socket(listener), Fserver(server) {
  server.Add(this);
  FActive = true;
}

TwltTCPServerSession::~TwltTCPServerSession() {
  {
    // At the program's end the server list may be gone before the asynchronous sessions.
    std::lock_guard<std::mutex> guard(gListsLock);
    // Gives back the place StartSession took with CountSessions.
    if (gServerList != nullptr) gServerList->ReleaseSession();
  }
  {
    std::lock_guard<std::mutex> guard(gOrphanLock);
    // Fserver may be used only while FOrphaned is false; holding gOrphanLock keeps the server from
    // giving up between the test and the call.
    if (!FOrphaned) Fserver.Remove(this);
  }
  // Null after dequeue, when the connection belongs to the caller.
  delete Fconnection;
}

void TwltTCPServerSession::CompleteAccept() {
  // Does nothing once accepted or after the connection was handed out, so an OnConnect handler may
  // call dequeue and beginsession's own call is then harmless.
  if (Fconnection != nullptr && !FAccepted) {
    Fconnection->AfterAccept();
    FAccepted = true;
  }
}

void TwltTCPServerSession::beginsession() {
  if (Fserver.OnConnect) Fserver.OnConnect(*this);
  CompleteAccept();
}

void TwltTCPServerSession::endsession() {
  if (OnEndSession) OnEndSession(*this);
}

TwltConnection* TwltTCPServerSession::dequeue() {
  CompleteAccept();
  // Leaves null behind, so neither the destructor nor Disconnect touches a connection the caller
  // now owns.
  return std::exchange(Fconnection, nullptr);
}

void TwltTCPServerSession::Disconnect() {
  // Closing a descriptor that the session's thread may be blocked on could hand the number to
  // another socket meanwhile: only wake the thread, which closes when its session ends.
  if (Fconnection != nullptr) Fconnection->Abort();
}

// ---------------------------------------------------------------------------------------------
// TwltTCPServer

TwltTCPServer::TwltTCPServer(TComponent* owner)
    : TComponent(owner),
      FSessionClass([](TwltTCPServer& server, TwltConnection* connection,
                       TwltTransport* listener) {
        return new TwltTCPServerSession(server, connection, listener);
      }),
      FConnectionClass([] { return new TwltTextConnection(); }) {}

TwltTCPServer::~TwltTCPServer() {
  // Must come first: once Remove returns, the accept walk no longer visits this server and cannot
  // add a session behind the wait below.
  GetServerList().Remove(this);
  {
    std::lock_guard<std::mutex> guard(CS);
    for (TwltTCPServerSession* session : FActiveSessions) session->Disconnect();
  }
  bool left = true;
  for (int round = 0; round < kShutdownRounds && left; ++round) {
    // By default 12 rounds of 10000 ms, two minutes in all, tested every 100 ms. A shorter round
    // also shortens the sleep: 20 ms rounds sleep 20 ms at a time.
    std::uint32_t deadline = TickDeadline(FShutdownRoundMs);
    while ((left = SessionCount() > 0) && !TickPassed(deadline))
      TThread::Sleep(std::min(kShutdownStepMs, std::max(1, FShutdownRoundMs)));
    // Counted again, since the last session may have ended after the loop's final test.
    left = SessionCount() > 0;
    if (left) LogMessage(kStillActive);
  }
  if (left) {
    LogMessage(kGivingUp);
    // Same order as in a session's destructor, which holds gOrphanLock when Remove takes CS. A
    // session ending now waits here and then finds FOrphaned set.
    std::lock_guard<std::mutex> orphanGuard(gOrphanLock);
    std::lock_guard<std::mutex> guard(CS);
    for (TwltTCPServerSession* session : FActiveSessions) session->FOrphaned = true;
    FActiveSessions.clear();
  }
  for (auto at = Flisteners.rbegin(); at != Flisteners.rend(); ++at) delete *at;
  Flisteners.clear();
}

int TwltTCPServer::ListenerCount() const {
  TwltServerList& list = GetServerList();
  // The listeners are under the list's lock, not CS, because the accept walk reads them for every
  // server. The lock is not recursive, so code already holding it must not call this.
  std::lock_guard<std::mutex> guard(list.FLock);
  return static_cast<int>(Flisteners.size());
}

int TwltTCPServer::SessionCount() const {
  std::lock_guard<std::mutex> guard(CS);
  return static_cast<int>(FActiveSessions.size());
}

void TwltTCPServer::SetAsync(bool value) {
  FAsync = value;
  // Replaces whatever connection class was set before; a caller with its own class must set it
  // after this call.
  if (value) SetConnectionClass([] { return new TwltAsyncConnection(); });
  else SetConnectionClass([] { return new TwltTextConnection(); });
}

void TwltTCPServer::SetActive(bool value) {
  if (value && !FActive) Activate();
  else if (!value && FActive) Deactivate();
}

void TwltTCPServer::Activate() {
  std::string addresses = FDefaultIP;
  // With neither an address nor a port there is nothing to listen on, and the server stays
  // inactive.
  if (addresses.empty() && FDefaultPort != 0) addresses = kAllAddresses;
  int port = FDefaultPort;
  while (!addresses.empty()) {
    std::string address = wlt::FetchToken(addresses, ' ');
    // Doubled blanks in the address list give empty tokens.
    if (address.empty()) continue;
    TwltTCPListener* listener =
        OnCreateListenSocket ? OnCreateListenSocket() : new TwltTCPListener();
    AddListener(listener, address, port);
    // With port 0 the first listener's port, chosen by the system, is the server's for all.
    if (port == 0 && ListenerCount() > 0) port = Flisteners.front()->LocalPort();
  }
  // One bound address is enough to become active; the ones that failed were only logged.
  if (ListenerCount() == 0) return;
  FServerPort = port;
  FActive = true;
  // Joined last, so the accept thread first sees the server with its port and listeners in place.
  GetServerList().Add(this);
}

// Takes ownership of the listener. It enters Flisteners only once bound, listening and
// non-blocking, so the accept walk never meets a half-prepared one.
void TwltTCPServer::AddListener(TwltTCPListener* listener, const std::string& address, int port) {
  try {
    listener->bind(address, port);
    listener->listen(kListenBacklog);
    // The accept walk must never block on a listener whose connection went away meanwhile.
    listener->SetAsync(true);
    LogFmt(kListening, {listener->LocalIP(), listener->LocalPort()});
    TwltServerList& list = GetServerList();
    {
      std::lock_guard<std::mutex> guard(list.FLock);
      Flisteners.push_back(listener);
    }
    // Makes a running accept wait return and collect its descriptors anew; otherwise a listener
    // added to an active server could go unnoticed for up to 10 seconds.
    list.SendControl(TwltServerList::kAdded);
  } catch (const EwltSocketError& e) {
    LogFmt(kBindFailed, {address, port, e.Message()});
    delete listener;
  }
}

void TwltTCPServer::Deactivate() {
  TwltServerList& list = GetServerList();
  {
    std::lock_guard<std::mutex> guard(list.FLock);
    for (auto at = Flisteners.rbegin(); at != Flisteners.rend(); ++at) {
      try {
        (*at)->shutdown(SHUT_RDWR);
      } catch (const EwltSocketError&) {
        // A listening socket may refuse the shutdown; closing it below is what counts.
      }
    }
  }
  // Called without FLock, which Remove takes itself and the accept thread needs to finish.
  // Afterwards the walk no longer reaches this server, so its listeners can be deleted.
  list.Remove(this);
  {
    std::lock_guard<std::mutex> guard(list.FLock);
    while (!Flisteners.empty()) {
      Flisteners.back()->Close();
      delete Flisteners.back();
      Flisteners.pop_back();
    }
  }
  FServerPort = 0;
  FActive = false;
}

// The accept walk calls this with FLock held. Whatever runs inside it, such as the class factories
// or an asynchronous session's OnConnect, must not call ListenerCount or SetActive, which would
// wait for the same lock.
void TwltTCPServer::AcceptConnection(TwltTransport& listener) {
  std::unique_ptr<TwltConnection> connection(FConnectionClass());
  if (FIOHandler != nullptr) {
    try {
      connection->SetTransport(FIOHandler->AcceptConnection(listener));
    } catch (const Exception& e) {
      LogException(kTransportFailure, {e.ClassName(), e.Message()}, e);
    }
    // The failure is already logged; the unique_ptr frees the connection.
    if (!connection->HasTransport()) return;
  } else if (!connection->Accept(listener)) {
    LogMessage(kAcceptFailed);
    return;
  }
  // StartSession owns the connection from here on, whatever the outcome.
  StartSession(connection.release(), &listener);
}

void TwltTCPServer::QueueConnection(TwltTransport* incoming) {
  std::unique_ptr<TwltConnection> connection(FConnectionClass());
  if (FIOHandler != nullptr) {
    try {
      connection->SetTransport(FIOHandler->QueueConnection(*incoming));
    } catch (const Exception& e) {
      LogException(kTransportFailure, {e.ClassName(), e.Message()}, e);
    }
    if (!connection->HasTransport()) return;
  } else {
    connection->SetTransport(incoming);
  }
  TwltTransport* listener = nullptr;
  {
    TwltServerList& list = GetServerList();
    std::lock_guard<std::mutex> guard(list.FLock);
    if (Flisteners.empty()) throw EwltException(kNoListeners);
    // No listener accepted this transport, so the first one stands in as the session's
    // listen_socket.
    listener = Flisteners.front();
  }
  StartSession(connection.release(), listener);
}

void TwltTCPServer::StartSession(TwltConnection* connection, TwltTransport* listener) {
  TwltTransport& transport = connection->Transport();
  if (transport.Owner() == nullptr) connection->InsertComponent(&transport);
  connection->SetKeepaliveTimeout(kKeepaliveSeconds);
  // Seconds to milliseconds: 30 becomes 30000. With 0 the connection keeps its own time-outs.
  if (FReadTimeout > 0) connection->SetRecvTimeout(FReadTimeout * 1000);
  if (FWriteTimeout > 0) connection->SetSendTimeout(FWriteTimeout * 1000);
  TwltServerList& list = GetServerList();
  // The count is taken first, so a session that is refused never holds a place.
  if (!list.CountSessions()) {
    LogMessage(kLimitExceeded);
    delete connection;
    return;
  }
  // One peer may not take every session of the process.
  std::string peer;
  // Without a limit the address stays empty and the session is not counted, so a limit set later
  // does not take such sessions into account.
  if (FPeerSessionLimit.load() > 0) {
    peer = PeerAddressOf(*connection);
    if (!TakePeerSession(peer)) {
      // No session exists yet whose destructor would give the process-wide place back.
      list.ReleaseSession();
      LogFmt(kPeerLimitExceeded, {peer});
      delete connection;
      return;
    }
  }
  // A session owns the connection and the count from its base's construction on: one that
  // fails later in its own constructor gives both back in the base's destructor.
  TwltTCPServerSession* session = nullptr;
  try {
    session = FSessionClass(*this, connection, listener);
  } catch (...) {
    // When a descendant's constructor throws, the base destructor runs with FPeerAddress still
    // empty and returns no peer place, so it is returned here, exactly once.
    ReleasePeerSession(peer);
    throw;
  }
  // Set before the session is handed to another thread or deleted: from now on its destructor
  // returns the peer's place through Remove.
  session->FPeerAddress = peer;
  if (FAsync) {
    auto* async = dynamic_cast<TwltAsyncServerSession*>(session);
    if (async == nullptr) {
      // The destructor frees the connection and returns both counts, so only the error is left to
      // report.
      delete session;
      throw EInvalidCast(kInvalidServerCast);
    }
    GetSessionList().Add(async);
    return;
  }
  try {
    // From here RunSession owns and deletes the session, possibly before this call returns; do not
    // touch it afterwards.
    list.threadpool().StartPollThread(RunSession, session, kSessionTaskName);
  } catch (const Exception&) {
    LogMessage(kNoThread);
    delete session;
  }
}

void TwltTCPServer::Add(TwltTCPServerSession* session) {
  std::lock_guard<std::mutex> guard(CS);
  FActiveSessions.push_back(session);
}

void TwltTCPServer::Remove(TwltTCPServerSession* session) {
  std::lock_guard<std::mutex> guard(CS);
  FActiveSessions.erase(std::remove(FActiveSessions.begin(), FActiveSessions.end(), session),
                        FActiveSessions.end());
  // Under the same CS as the removal; does nothing for a session that was not counted.
  ForgetPeerSession(FPeerSessions, session->FPeerAddress);
}

bool TwltTCPServer::TakePeerSession(const std::string& peer) {
  if (peer.empty()) return true;
  std::lock_guard<std::mutex> guard(CS);
  // Test and increment happen under one lock, so two connections cannot both take the last place.
  // With a limit of 2, counts 0 and 1 are raised and a third connection finds 2 and is refused.
  auto [entry, made] = FPeerSessions.try_emplace(peer, 0);
  if (entry->second >= FPeerSessionLimit.load()) {
    // A new entry is refused only if the limit fell to 0 after StartSession looked at it; erasing
    // it leaves no zero count behind.
    if (made) FPeerSessions.erase(entry);
    return false;
  }
  ++entry->second;
  return true;
}

void TwltTCPServer::ReleasePeerSession(const std::string& peer) {
  std::lock_guard<std::mutex> guard(CS);
  ForgetPeerSession(FPeerSessions, peer);
}

// ---------------------------------------------------------------------------------------------
// TwltServerList

TwltServerList::TwltServerList()
    : FControl(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), Fthreadpool(new TwltPollThreadPool()) {
  // Session handlers must fit their stack use into 256 KiB; at 1024 sessions the stacks reserve
  // 256 MiB together.
  Fthreadpool->SetStackSize(kSessionStackSize);
}

TwltServerList::~TwltServerList() {
  // Ends the accept thread before the pool and the eventfd go, as both are used by it and Clear
  // still writes to the eventfd.
  Clear();
  delete Fthreadpool;
  if (FControl != -1) ::close(FControl);
}

void TwltServerList::Add(TwltTCPServer* server) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FServers.empty()) {
    // The new thread's first poll waits for FLock, held here until the server is in the list, so
    // its first wait already covers this server's listeners.
    FMainServer = new TwltServerThread(*this);
    FMainServer->Start();
    ++FThreadsStarted;
  }
  FServers.push_back(server);
  SendControl(kAdded);
}

// Must not be called from the accept thread or with FLock held: removing the last server waits for
// that thread.
void TwltServerList::Remove(TwltTCPServer* server) {
  std::unique_lock<std::mutex> lock(FLock);
  SendControl(kRemoving);
  FServers.erase(std::remove(FServers.begin(), FServers.end(), server), FServers.end());
  if (FServers.empty() && FMainServer != nullptr) {
    // Taken out under the lock, so an Add during the wait below starts a thread of its own instead
    // of relying on the ending one.
    TwltServerThread* thread = std::exchange(FMainServer, nullptr);
    thread->Terminate();
    // The accept walk needs the lock to finish.
    lock.unlock();
    thread->WaitFor();
    delete thread;
  }
}

void TwltServerList::Clear() {
  std::unique_lock<std::mutex> lock(FLock);
  while (!FServers.empty()) {
    TwltTCPServer* first = FServers.front();
    // Remove locks FLock itself. The front is read anew each round, since the list may change
    // while unlocked.
    lock.unlock();
    Remove(first);
    lock.lock();
  }
}

int TwltServerList::Count() const {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(FServers.size());
}

bool TwltServerList::CountSessions() {
  // fetch_add gives the count before the addition: 1023 is admitted as session 1024, while 1024 is
  // refused and the addition undone.
  if (FConnectionCount.fetch_add(1) < kMaxSessions) return true;
  FConnectionCount.fetch_sub(1);
  return false;
}

void TwltServerList::ReleaseSession() {
  FConnectionCount.fetch_sub(1);
}

void TwltServerList::SendControl(std::uint16_t cmd) {
  // An eventfd takes 8-byte values and adds them up: 65 and 82 written before a read give 147. The
  // reader discards the number, so only the wake-up counts. No lock is needed, so callers may hold
  // FLock or not.
  std::uint64_t value = cmd;
  if (FControl != -1) RetryOnEintr([&] { return ::write(FControl, &value, sizeof value); });
}

void TwltServerList::poll(int timeoutMs) {
  std::vector<pollfd> fds;
  {
    std::lock_guard<std::mutex> guard(FLock);
    fds.push_back({FControl, POLLIN, 0});
    for (TwltTCPServer* server : FServers)
      for (TwltTCPListener* listener : server->Flisteners)
        fds.push_back({listener->handle(), POLLIN, 0});
  }
  // Waits without FLock, so servers can be added and removed meanwhile. The walk below therefore
  // goes through the current list and uses the snapshot only to look up readiness by descriptor.
  int ready = RetryOnEintr([&] { return ::poll(fds.data(), fds.size(), timeoutMs); });
  if (ready <= 0) return;
  std::lock_guard<std::mutex> guard(FLock);
  if (fds[0].revents & POLLIN) {
    // One read resets the counter however many writes were made; left unread, it would make every
    // later wait return at once.
    std::uint64_t drained = 0;
    (void)::read(FControl, &drained, sizeof drained);
  }
  auto isReady = [&](int handle) {
    for (std::size_t at = 1; at < fds.size(); ++at)
      if (fds[at].fd == handle) return (fds[at].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    // A listener added after the snapshot is not found here and gets its turn in the next wait.
    return false;
  };
  for (TwltTCPServer* server : FServers) {
    for (TwltTCPListener* listener : server->Flisteners) {
      if (listener->handle() == -1 || !isReady(listener->handle())) continue;
      // A burst of connections is taken from the queue at once, not one per wake-up.
      for (int accepted = 0; accepted < TwltTCPServer::kAcceptsPerWake; ++accepted) {
        // The first accept relies on the wait's result, later ones ask again. Of 100 waiting
        // connections 64 are taken now; the other 36 make the next wait return at once.
        if (accepted > 0 && !listener->Readable(0)) break;
        try {
          server->AcceptConnection(*listener);
        } catch (const Exception& e) {
          LogException(kWalkError, {e.ClassName(), e.Message()}, e);
          // Leaves this listener until the next wait; the others are still served.
          break;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TwltServerThread

TwltServerThread::TwltServerThread(TwltServerList& servers) : TThread(true), FServers(servers) {
  NameThreadForDebugging(kAcceptThreadName, ThreadID());
}

TwltServerThread::~TwltServerThread() {
  // Waits here, while this class's part of the object still exists, because Execute uses FServers.
  TerminateAndWait();
}

void TwltServerThread::Execute() {
  while (!Terminated()) {
    try {
      // An error costs one round only: it is logged and the loop goes on, since every active
      // server depends on this thread.
      FServers.poll(kAcceptWaitMs);
    } catch (const Exception& e) {
      LogException(kUnexpected, {e.ClassName(), e.Message()}, e);
    }
  }
}

void TwltServerThread::TerminatedSet() {
  // Wakes the accept wait, so the thread sees Terminated at once instead of after up to 10
  // seconds.
  FServers.SendControl(TwltServerList::kRemoving);
}

// ---------------------------------------------------------------------------------------------
// Process-wide lists

TwltServerList& GetServerList() {
  std::lock_guard<std::mutex> guard(gListsLock);
  if (gServerList == nullptr) gServerList = new TwltServerList();
  return *gServerList;
}

void FreeServerLists() {
  TwltServerList* list = nullptr;
  {
    std::lock_guard<std::mutex> guard(gListsLock);
    // Only the pointer is taken under the lock. Deleting the list waits for the accept thread, and
    // that thread and ending sessions take gListsLock themselves.
    list = std::exchange(gServerList, nullptr);
  }
  delete list;
  FreeSessionList();
}

void RegisterServerShutdown() {
  try {
    // The null stands where a start-up procedure would go: the lists need none, being made on
    // first use.
    FrameworkReg().RegisterStartupShutDownProcedure(kShutdownPriority, kUnitName, nullptr,
                                                    FreeServerLists);
  } catch (const EFrameworkAlreadyRunning&) {
    // Registered after start-up: the lists are freed at the process's end.
  }
}

}  // namespace halyard
