// A named rendezvous through which another local process asks this one to do something: a Unix
// socket in the user's private folder (`LocalSocketPath`) that answers only processes of the same
// user (or root).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/ScopedFd.h"
#include "platform/LocalSocketName.h"

namespace halyard {

// Replies of the listener.
inline constexpr const char* kLocalRequestAccepted = "ACCEPTED\n";
inline constexpr const char* kLocalRequestRefused = "REFUSED\n";

// Whether a peer running as `peerUid` may ask a process running as `ownUid`: the same user or
// root.
bool LocalPeerAllowed(uid_t peerUid, uid_t ownUid);

// The other end of a connection as the kernel reports it.
struct TLocalPeer {
  pid_t Pid = 0;
  uid_t Uid = 0;
};
// Decides whether the other end may be dealt with.
using TLocalPeerCheck = std::function<bool(const TLocalPeer& peer)>;
// The check both ends use unless told otherwise: the peer runs as this process's effective user
// or as root.
bool SameUserOrRoot(const TLocalPeer& peer);

// Listens under a name of this user (its socket file goes with the listener; one a killed process
// left is replaced). Every connecting process is checked by its kernel-reported credentials;
// allowed ones are told "ACCEPTED", others "REFUSED", and each connection is closed at once.
class TLocalRequestListener {
 public:
  // Raises EOSError when the name is taken or the socket cannot be made. `allowed` decides which
  // peers are answered "ACCEPTED".
  explicit TLocalRequestListener(const std::string& name, TLocalPeerCheck allowed = SameUserOrRoot);
  ~TLocalRequestListener();
  TLocalRequestListener(const TLocalRequestListener&) = delete;
  TLocalRequestListener& operator=(const TLocalRequestListener&) = delete;

  // Waits until at least one allowed request has come (true) or Wake has been called (false, now
  // and on every later call). All connections waiting when it returns have been answered, so
  // requests that arrive together count as one.
  bool WaitForRequests();
  // Ends the waits; callable from any thread.
  void Wake();
  // Requests refused so far.
  int RefusedCount() const { return FRefused; }

 private:
  // Answers every waiting connection; true when one of them was allowed.
  bool AnswerPending();

  TLocalPeerCheck FAllowed;
  TLocalListeningSocket FSocket;
  TScopedFd FWake;  // eventfd
  int FRefused = 0;
};

// Asks the listener `name`, which must belong to process `pid` and pass `trusted`, and waits up to
// `timeoutMs` for its answer. Raises EOSError when no such listener exists, when it belongs to
// another process or runs as a user `trusted` refuses (a name squatted by someone else is never
// asked), when it refuses, or when it does not answer in time.
void SendLocalRequest(const std::string& name, pid_t pid, int timeoutMs,
                      const TLocalPeerCheck& trusted = SameUserOrRoot);

// Commands, the second form of request: the client sends one line (the command and "\n") and the
// listener answers one byte, "1" when it did what was asked and "0" when not.
inline constexpr char kLocalCommandDone = '1';
inline constexpr char kLocalCommandNotDone = '0';
// The longest command line taken, without its "\n"; longer ones are answered "0".
inline constexpr std::size_t kMaxLocalCommandLength = 4096;

// Decides a command (valid UTF-8, without its "\n"); true answers "1". Raising answers "0".
using TLocalCommandHandler = std::function<bool(const std::string& command)>;

// Listens for commands under a name of this user and serves them, one at a time, on
// a thread of its own until destroyed. A peer that `allowed` refuses is never answered; a command
// longer than kMaxLocalCommandLength, not valid UTF-8, or not complete within `readTimeoutMs` is
// answered "0" without reaching the handler.
class TLocalCommandListener {
 public:
  // Raises EOSError when the name is taken or the socket cannot be made.
  TLocalCommandListener(const std::string& name, TLocalCommandHandler handler,
                        TLocalPeerCheck allowed = SameUserOrRoot, int readTimeoutMs = 2000);
  // Stops serving (StopServing), then lets the name go.
  ~TLocalCommandListener();
  // Stops serving; waits for a command being handled. The name stays held until the listener is
  // destroyed: a command sent meanwhile is never answered, and its sender finds the end closed
  // once the name goes.
  void StopServing();
  TLocalCommandListener(const TLocalCommandListener&) = delete;
  TLocalCommandListener& operator=(const TLocalCommandListener&) = delete;

 private:
  void Serve();
  void ServeConnection(int fd);

  TLocalCommandHandler FHandler;
  TLocalPeerCheck FAllowed;
  int FReadTimeoutMs;
  TLocalListeningSocket FSocket;
  TScopedFd FWake;  // eventfd
  std::thread FThread;
};

// The file name, without folder, of the program process `pid` runs (from /proc/<pid>/exe); empty
// when it cannot be read.
std::string ProcessExecutableBaseName(pid_t pid);
// The state letter the kernel gives the process `pid` ('R', 'S', 'T' stopped, 'Z' ended and
// waiting to be reaped, ...); 0 when there is no such process.
char ProcessRunState(pid_t pid);
// The process `pid` still runs (stopped counts as running; one that has ended and waits to be
// reaped does not).
bool ProcessLives(pid_t pid);

// What a listener made of a command.
struct TLocalCommandAnswer {
  // Nobody listens as the name, or its process failed the check (it was sent nothing).
  bool Reached = false;
  // The listener's process.
  pid_t Pid = 0;
  // Whether it said "1"; empty when it closed its end without answering.
  std::optional<bool> Done;
};
// Sends `command` (one line, without "\n") to the listener `name` and waits up to `timeoutMs`
// for its answer. Raises EOSError when the listener cannot be reached otherwise or neither
// answers nor closes within `timeoutMs`.
TLocalCommandAnswer AskLocalCommand(const std::string& name, const std::string& command,
                                    int timeoutMs, const TLocalPeerCheck& trusted = SameUserOrRoot);

// Sends `command` (one line, without "\n") to the listener `name` and answers whether it said "1".
// Empty when nobody listens as `name` or the listener's process fails `trusted` (it is then sent
// nothing). Raises EOSError when the listener cannot be reached otherwise or gives no answer
// within `timeoutMs` (closing unanswered among them).
std::optional<bool> SendLocalCommand(const std::string& name, const std::string& command,
                                     int timeoutMs,
                                     const TLocalPeerCheck& trusted = SameUserOrRoot);

}  // namespace halyard
