// The local request channel on a Unix socket of the user's own folder, with peer credentials.
#include "platform/LocalRequestChannel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <utility>

#include "core/Exception.h"
#include "core/RetryOnEintr.h"
#include "core/SysError.h"
#include "core/Utf8.h"
#include "platform/LocalSocketName.h"

namespace halyard {

namespace {

[[noreturn]] void RaiseErrno(const std::string& what, int error) {
  throw EOSError(what + ": " + ErrnoText(error));
}

bool PeerCredentials(int fd, ucred& credentials) {
  socklen_t length = sizeof(credentials);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
         length == sizeof(credentials);
}

void SendReply(int fd, const char* reply) {
  // The peer may be gone already; that is its loss, never a reason to stop listening.
  ssize_t ignored = ::send(fd, reply, std::strlen(reply), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)ignored;
}

// Listens on the socket `name`, with the descriptor that wakes its waits.
void ListenOnLocalName(const std::string& name, TLocalListeningSocket& socket, TScopedFd& wake) {
  if (const int error = socket.Open(name, 16)) RaiseErrno("Cannot listen as \"" + name + "\"", error);
  wake.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) RaiseErrno("Cannot make the wake-up descriptor of \"" + name + "\"", errno);
}

}  // namespace

bool LocalPeerAllowed(uid_t peerUid, uid_t ownUid) {
  return peerUid == ownUid || peerUid == 0;
}

bool SameUserOrRoot(const TLocalPeer& peer) {
  return LocalPeerAllowed(peer.Uid, ::geteuid());
}

TLocalRequestListener::TLocalRequestListener(const std::string& name, TLocalPeerCheck allowed)
    : FAllowed(std::move(allowed)) {
  ListenOnLocalName(name, FSocket, FWake);
}

TLocalRequestListener::~TLocalRequestListener() = default;

bool TLocalRequestListener::WaitForRequests() {
  for (;;) {
    pollfd fds[2] = {{FWake.Get(), POLLIN, 0}, {FSocket.Get(), POLLIN, 0}};
    // No deadline to keep: the wait ends on a request or a wake-up.
    const int ready = RetryOnEintr([&] { return ::poll(fds, 2, -1); });
    if (ready < 0) RaiseErrno("Waiting for local requests failed", errno);
    // The wake-up is never consumed, so every later wait ends at once too.
    if (fds[0].revents != 0) return false;
    if ((fds[1].revents & POLLIN) && AnswerPending()) return true;
  }
}

bool TLocalRequestListener::AnswerPending() {
  bool allowed = false;
  for (;;) {
    TScopedFd connection(RetryOnEintr(
        [&] { return ::accept4(FSocket.Get(), nullptr, nullptr, SOCK_CLOEXEC); }));
    if (!connection) {
      if (errno == ECONNABORTED) continue;
      return allowed;  // EAGAIN: nothing more waiting
    }
    ucred credentials{};
    if (PeerCredentials(connection.Get(), credentials) &&
        FAllowed(TLocalPeer{credentials.pid, credentials.uid})) {
      SendReply(connection.Get(), kLocalRequestAccepted);
      allowed = true;
    } else {
      SendReply(connection.Get(), kLocalRequestRefused);
      ++FRefused;
    }
  }
}

void TLocalRequestListener::Wake() {
  std::uint64_t one = 1;
  ssize_t ignored = ::write(FWake.Get(), &one, sizeof(one));
  (void)ignored;
}

namespace {

// Connects to the listener `name` and checks it with `trusted`: its process must also be `pid`
// when that is not 0. `process` names the listener in messages. With `pid` 0 a name nobody
// listens as gives an empty descriptor.
TScopedFd ConnectToLocalListener(const std::string& name, pid_t pid, int timeoutMs,
                                 const TLocalPeerCheck& trusted, const std::string& process) {
  TScopedFd socket;
  if (const int error = ConnectLocalSocket(name, timeoutMs, socket)) {
    if (error == ENOENT) {
      if (pid == 0) return TScopedFd();
      throw EOSError("No " + process + " is listening as \"" + name + "\"");
    }
    RaiseErrno("Cannot reach \"" + name + "\" of " + process, error);
  }
  const int fd = socket.Get();
  ucred credentials{};
  if (!PeerCredentials(fd, credentials))
    RaiseErrno("Cannot identify the listener \"" + name + "\"", errno);
  if (pid != 0 && credentials.pid != pid)
    throw EOSError("The listener \"" + name + "\" belongs to process " +
                   std::to_string(credentials.pid) + ", not to " + process);
  if (!trusted(TLocalPeer{credentials.pid, credentials.uid}))
    throw EOSError("The listener \"" + name + "\" of process " +
                   std::to_string(credentials.pid) + " runs as user " +
                   std::to_string(credentials.uid) + ", who may not answer this request");
  return socket;
}

// Reads until `complete` says the text is whole, the peer closes, or `timeoutMs` has passed
// (raises then). One deadline for the whole answer, so neither signals nor a peer that answers a
// byte at a time stretch the wait.
std::string ReadLocalAnswer(int fd, int timeoutMs, const std::string& process,
                            const std::function<bool(const std::string&)>& complete) {
  std::string reply;
  char buffer[32];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0)
      throw EOSError("The " + process + " did not answer within " + std::to_string(timeoutMs) +
                     " ms");
    const ssize_t got = RetryOnEintr([&] { return ::recv(fd, buffer, sizeof(buffer), 0); });
    if (got <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
    if (complete(reply)) break;
  }
  return reply;
}

}  // namespace

void SendLocalRequest(const std::string& name, pid_t pid, int timeoutMs,
                      const TLocalPeerCheck& trusted) {
  const std::string process = "process " + std::to_string(pid);
  TScopedFd socket = ConnectToLocalListener(name, pid, timeoutMs, trusted, process);
  const std::string reply = ReadLocalAnswer(socket.Get(), timeoutMs, process, [](auto& text) {
    return text.find('\n') != std::string::npos;
  });
  if (reply == kLocalRequestAccepted) return;
  if (reply == kLocalRequestRefused) throw EOSError("The " + process + " refused the request");
  throw EOSError("The " + process + " gave no valid answer");
}

// ---------------------------------------------------------------------------------------------

TLocalCommandListener::TLocalCommandListener(const std::string& name,
                                             TLocalCommandHandler handler,
                                             TLocalPeerCheck allowed, int readTimeoutMs)
    : FHandler(std::move(handler)), FAllowed(std::move(allowed)), FReadTimeoutMs(readTimeoutMs) {
  ListenOnLocalName(name, FSocket, FWake);
  FThread = std::thread([this] { Serve(); });
}

TLocalCommandListener::~TLocalCommandListener() { StopServing(); }

void TLocalCommandListener::StopServing() {
  std::uint64_t one = 1;
  ssize_t ignored = ::write(FWake.Get(), &one, sizeof(one));
  (void)ignored;
  if (FThread.joinable()) FThread.join();
}

void TLocalCommandListener::Serve() {
  for (;;) {
    pollfd fds[2] = {{FWake.Get(), POLLIN, 0}, {FSocket.Get(), POLLIN, 0}};
    const int ready = RetryOnEintr([&] { return ::poll(fds, 2, -1); });
    if (ready < 0 || fds[0].revents != 0) return;
    if (!(fds[1].revents & POLLIN)) continue;
    TScopedFd connection(RetryOnEintr(
        [&] { return ::accept4(FSocket.Get(), nullptr, nullptr, SOCK_CLOEXEC); }));
    if (!connection) continue;
    ucred credentials{};
    // A peer that may not ask is never answered.
    if (!PeerCredentials(connection.Get(), credentials) ||
        !FAllowed(TLocalPeer{credentials.pid, credentials.uid}))
      continue;
    ServeConnection(connection.Get());
  }
}

void TLocalCommandListener::ServeConnection(int fd) {
  std::string line;
  bool whole = false;
  try {
    line = ReadLocalAnswer(fd, FReadTimeoutMs, "command sender", [&](const std::string& text) {
      return text.find('\n') != std::string::npos || text.size() > kMaxLocalCommandLength;
    });
    const std::size_t end = line.find('\n');
    whole = end != std::string::npos && end <= kMaxLocalCommandLength;
    if (whole) line.resize(end);
  } catch (const Exception&) {
    // Too slow: answered "0" below.
  }
  bool done = false;
  if (whole && Utf8IsValid(line)) {
    try {
      done = FHandler(line);
    } catch (...) {
      PassOnOutOfMemory();
      done = false;
    }
  }
  const char answer[2] = {done ? kLocalCommandDone : kLocalCommandNotDone, 0};
  SendReply(fd, answer);
}

std::string ProcessExecutableBaseName(pid_t pid) {
  char target[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t got = ::readlink(link.c_str(), target, sizeof(target) - 1);
  if (got <= 0) return {};
  std::string path(target, static_cast<std::size_t>(got));
  // A program file replaced while it runs reads "<path> (deleted)"; the name is still its own.
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.ends_with(deleted))
    path.resize(path.size() - deleted.size());
  return path.substr(path.rfind('/') + 1);
}

char ProcessRunState(pid_t pid) {
  if (pid <= 0) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return 0;
  // "<pid> (<name>) <state> ...": the name may hold spaces and parentheses.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return 0;
  return text[close + 2];
}

bool ProcessLives(pid_t pid) {
  const char state = ProcessRunState(pid);
  return state != 0 && state != 'Z' && state != 'X' && state != 'x';
}

TLocalCommandAnswer AskLocalCommand(const std::string& name, const std::string& command,
                                    int timeoutMs, const TLocalPeerCheck& trusted) {
  const std::string process = "program";
  TLocalCommandAnswer answer;
  bool untrusted = false;
  TScopedFd socket = ConnectToLocalListener(name, 0, timeoutMs, [&](const TLocalPeer& peer) {
    untrusted = !trusted(peer);
    answer.Pid = peer.Pid;
    return true;
  }, process);
  if (!socket || untrusted) return TLocalCommandAnswer{};
  answer.Reached = true;
  const std::string line = command + "\n";
  if (::send(socket.Get(), line.data(), line.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(line.size())) {
    // A listener that turned the peer away, or went, may close before the command is even
    // sent: that is the same silence as closing after it.
    if (errno == EPIPE || errno == ECONNRESET) return answer;
    RaiseErrno("Cannot send to the " + process, errno);
  }
  const std::string reply = ReadLocalAnswer(socket.Get(), timeoutMs, process,
                                            [](const std::string& text) { return !text.empty(); });
  if (!reply.empty()) answer.Done = reply[0] == kLocalCommandDone;
  return answer;
}

std::optional<bool> SendLocalCommand(const std::string& name, const std::string& command,
                                     int timeoutMs, const TLocalPeerCheck& trusted) {
  const TLocalCommandAnswer answer = AskLocalCommand(name, command, timeoutMs, trusted);
  if (!answer.Reached) return std::nullopt;
  if (!answer.Done) throw EOSError("The program gave no answer");
  return answer.Done;
}

}  // namespace halyard
