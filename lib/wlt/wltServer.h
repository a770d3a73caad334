// The transport library's TCP server: listeners on one or more addresses at one port, one
// process-wide accept thread for all active servers, a process-wide limit of 1024 live sessions,
// and every session on a pooled thread of its own.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Thread.h"
#include "wlt/wltAsyncSession.h"
#include "wlt/wltConnection.h"

namespace halyard {

class TwltTCPServer;
class TwltTCPListener;
class TwltPollThreadPool;

// One accepted connection of a server.
class TwltTCPServerSession {
 public:
  // Registers with the server; the session owns `connection` from here on.
  TwltTCPServerSession(TwltTCPServer& server, TwltConnection* connection,
                       TwltTransport* listener);
  // Releases the process-wide session count, leaves the server and frees (closes) the connection.
  virtual ~TwltTCPServerSession();
  TwltTCPServerSession(const TwltTCPServerSession&) = delete;
  TwltTCPServerSession& operator=(const TwltTCPServerSession&) = delete;

  virtual bool Active() const { return FActive; }
  virtual void SetActive(bool value) { FActive = value; }
  TwltConnection* connection() const { return Fconnection; }
  TwltTransport* listen_socket() const { return Flisten_socket; }
  TwltTCPServer& server() const { return Fserver; }
  std::function<void(TwltTCPServerSession& sender)> OnEndSession;

  // The server's OnConnect, then the connection's AfterAccept (a TLS handshake) once.
  void beginsession();
  void endsession();
  // Completes the accept and hands the connection to the caller, who owns it from then on.
  TwltConnection* dequeue();
  // Wakes the session's blocked call from another thread; the session's own thread closes.
  void Disconnect();
  virtual void Execute() {}

 private:
  friend class TwltTCPServer;
  void CompleteAccept();

  bool FAccepted = false;
  bool FOrphaned = false;  // its server gave up waiting for it and is gone
  std::string FPeerAddress;  // counted against the server's limit per peer; empty: not counted
  bool FActive = false;
  TwltConnection* Fconnection = nullptr;
  TwltTransport* Flisten_socket = nullptr;
  TwltTCPServer& Fserver;
};

// A session of the asynchronous mode: its state handler does what it can without waiting and
// records in `state` what it waits for; the I/O and worker threads of the session list run it.
class TwltAsyncServerSession : public TwltTCPServerSession {
 public:
  // Runs beginsession (on the accept thread) and makes the connection non-blocking; raises
  // EInvalidCast when the connection is not a TwltAsyncConnection.
  TwltAsyncServerSession(TwltTCPServer& server, TwltConnection* connection,
                         TwltTransport* listener);
  // Fires OnEndSession, then frees the connection.
  ~TwltAsyncServerSession() override;

  bool Active() const override { return state() != TSessionState::ssInactive; }
  void SetActive(bool value) override;
  TSessionState state() const { return Fstate.load(); }
  void SetState(TSessionState value) { Fstate.store(value); }
  // The session's work; starts as DefaultStateHandler (a descendant's override included).
  TStateHandler StateHandler;
  TwltAsyncConnection& sess() const { return *Fsess; }

  // Runs the handler until the session is no longer active.
  void Execute() override;
  // Ends the session: "Default state handler..." is logged.
  virtual void DefaultStateHandler();
  void poll_active();
  void poll_work();
  // The line (or block of maxlen bytes) once whole: true and the state active; otherwise the
  // state says what stopped it (end of stream or blocked reading).
  bool readln_avail(std::string& s, int maxlen);
  bool read_avail(std::string& s, int maxlen);
  void queue_write(const std::string& s);
  // Queues the rest of what queue_write gave: true (and active) when all is queued, else blocked
  // writing.
  bool write_avail();
  bool write_flush();
  // Ownership between the threads: TryLock takes the session, UnLock gives it back.
  bool TryLock();
  void UnLock();

 protected:
  std::string buf;
  int buf_index = 0;

 private:
  // A read's outcome: the whole line or block into `s`, or the state that stopped it.
  bool FinishRead(bool ok, std::string& s);

  std::atomic<int> FLock{0};
  TwltAsyncConnection* Fsess = nullptr;
  std::atomic<TSessionState> Fstate{TSessionState::ssActive};
};

using TwltConnectEvent = std::function<void(TwltTCPServerSession& context)>;
using TwltExecuteEvent = std::function<void(TwltTCPServerSession& context)>;
using TwltListenerEvent = std::function<TwltTCPListener*()>;
// Makes the connection of an accepted socket (a TwltTextConnection by default), with no owner.
using TwltConnectionClass = std::function<TwltConnection*()>;
using TTCPSessionClass = std::function<TwltTCPServerSession*(
    TwltTCPServer& server, TwltConnection* connection, TwltTransport* listener)>;

class TwltTCPServer : public TComponent {
 public:
  // The system's largest accept queue: a burst of connections waits there for the accept thread
  // instead of being refused.
  static constexpr int kListenBacklog = SOMAXCONN;
  // Connections one listener accepts per wake-up of the accept thread, so that one busy listener
  // does not keep the others waiting.
  static constexpr int kAcceptsPerWake = 64;
  static constexpr int kKeepaliveSeconds = 60;
  static constexpr int kShutdownRounds = 12;
  static constexpr int kDefaultShutdownRoundMs = 10000;

  explicit TwltTCPServer(TComponent* owner = nullptr);
  // Leaves the accept thread, wakes every live session and waits for them: up to 12 rounds of
  // 10 seconds, with a log line after each round that ends with sessions left.
  ~TwltTCPServer() override;

  bool Active() const { return FActive; }
  // True: listens on every address of DefaultIP (blank-separated; empty means "0.0.0.0" when a
  // port is set) at DefaultPort; stays inactive, having logged why, when none can be bound.
  // False: stops listening; running sessions go on.
  virtual void SetActive(bool value);
  const std::string& DefaultIP() const { return FDefaultIP; }
  void SetDefaultIP(const std::string& value) { FDefaultIP = value; }
  int DefaultPort() const { return FDefaultPort; }
  void SetDefaultPort(int value) { FDefaultPort = value; }
  // The port listened on while active (the one the system chose for DefaultPort 0), else 0.
  int ServerPort() const { return FServerPort; }
  // Seconds; when > 0 the receive and send time-outs of every accepted connection.
  int ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(int seconds) { FReadTimeout = seconds; }
  int WriteTimeout() const { return FWriteTimeout; }
  void SetWriteTimeout(int seconds) { FWriteTimeout = seconds; }
  TwltTransport* IOHandler() const { return FIOHandler; }
  void SetIOHandler(TwltTransport* transport) { FIOHandler = transport; }
  void SetConnectionClass(TwltConnectionClass value) { FConnectionClass = std::move(value); }
  void SetSessionClass(TTCPSessionClass value) { FSessionClass = std::move(value); }
  // The length of one shut-down round (tests shorten it).
  void SetShutdownRound(int ms) { FShutdownRoundMs = ms; }
  bool Async() const { return FAsync; }
  // The asynchronous mode: accepted connections become TwltAsyncConnection objects; the session
  // class must then make TwltAsyncServerSession objects.
  void SetAsync(bool value);
  int ListenerCount() const;
  int SessionCount() const;
  // The most live sessions of one peer address (0, the default: no limit); a connection past it
  // is closed at once.
  int PeerSessionLimit() const { return FPeerSessionLimit.load(); }
  void SetPeerSessionLimit(int sessions) { FPeerSessionLimit.store(sessions); }

  TwltConnectEvent OnConnect;
  TwltExecuteEvent OnExecute;
  TwltListenerEvent OnCreateListenSocket;

  // Binds and listens; a socket failure is logged and the listener freed.
  void AddListener(TwltTCPListener* listener, const std::string& address, int port);
  // Accepts the connection waiting at `listener` and starts its session (the accept thread).
  virtual void AcceptConnection(TwltTransport& listener);
  // Starts a session for a transport connected by other means; EwltException "No listeners"
  // when the server has none.
  virtual void QueueConnection(TwltTransport* incoming);

  void Add(TwltTCPServerSession* session);
  void Remove(TwltTCPServerSession* session);

 private:
  friend class TwltServerList;
  void Activate();
  void Deactivate();
  void StartSession(TwltConnection* connection, TwltTransport* listener);
  // Counts a session of `peer`: false (and nothing counted) when the peer has its limit.
  bool TakePeerSession(const std::string& peer);
  void ReleasePeerSession(const std::string& peer);

  mutable std::mutex CS;  // guards FActiveSessions
  bool FActive = false;
  bool FAsync = false;
  std::string FDefaultIP;
  std::vector<TwltTCPListener*> Flisteners;  // owned; guarded by the server list's lock
  int FReadTimeout = 0;
  int FServerPort = 0;
  TTCPSessionClass FSessionClass;
  int FWriteTimeout = 0;
  std::vector<TwltTCPServerSession*> FActiveSessions;
  std::map<std::string, int> FPeerSessions;  // live sessions by peer address; guarded by CS
  std::atomic<int> FPeerSessionLimit{0};
  TwltConnectionClass FConnectionClass;
  int FDefaultPort = 0;
  TwltTransport* FIOHandler = nullptr;
  int FShutdownRoundMs = kDefaultShutdownRoundMs;
};

class TwltServerThread;

// The active servers of the process, the accept thread that waits on all their listeners, the
// live-session count and the pool of session threads.
class TwltServerList {
 public:
  static constexpr int kMaxSessions = 1024;
  static constexpr std::size_t kSessionStackSize = 256 * 1024;
  static constexpr std::uint16_t kAdded = 65;
  static constexpr std::uint16_t kRemoving = 82;

  TwltServerList();
  ~TwltServerList();
  TwltServerList(const TwltServerList&) = delete;
  TwltServerList& operator=(const TwltServerList&) = delete;

  // The first server starts the accept thread; every addition wakes it.
  void Add(TwltTCPServer* server);
  // The last server's removal ends the accept thread.
  void Remove(TwltTCPServer* server);
  void Clear();
  int Count() const;
  // Takes one of the 1024 process-wide sessions; false (and nothing taken) when none is left.
  bool CountSessions();
  void ReleaseSession();
  int ConnectionCount() const { return FConnectionCount.load(); }
  void SendControl(std::uint16_t cmd);
  // One accept wait of at most `timeoutMs`: accepts on every listener that is ready.
  void poll(int timeoutMs);
  TwltServerThread* MainServer() const { return FMainServer; }
  TwltPollThreadPool& threadpool() { return *Fthreadpool; }
  // How many accept threads were started so far (tests see a thread end and a new one begin).
  int ThreadsStarted() const { return FThreadsStarted.load(); }

 private:
  friend class TwltTCPServer;
  std::vector<TwltTCPServer*> FServers;
  std::atomic<int> FConnectionCount{0};
  int FControl = -1;         // an eventfd that wakes the accept wait
  mutable std::mutex FLock;  // guards the list, every server's listeners and the accept walk
  TwltServerThread* FMainServer = nullptr;
  TwltPollThreadPool* Fthreadpool = nullptr;
  std::atomic<int> FThreadsStarted{0};
};

// The accept thread: waits on the listeners of all active servers until terminated.
class TwltServerThread : public TThread {
 public:
  explicit TwltServerThread(TwltServerList& servers);
  ~TwltServerThread() override;
  TwltServerList& Servers() const { return FServers; }

 protected:
  void Execute() override;
  void TerminatedSet() override;

 private:
  TwltServerList& FServers;
};

// The process-wide server list, made on first use.
TwltServerList& GetServerList();
// Frees the process-wide server list, then the asynchronous session list (the program's
// shut-down); a later use makes them again.
void FreeServerLists();
// Registers FreeServerLists as a shut-down procedure of the framework (priority 500).
void RegisterServerShutdown();

}  // namespace halyard
