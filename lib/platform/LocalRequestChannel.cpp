// The local request channel on an abstract-namespace Unix socket with peer credentials.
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
#include <utility>

#include "core/Exception.h"
#include "core/RetryOnEintr.h"
#include "core/SysError.h"

namespace halyard {

namespace {

// Room in sun_path after the leading NUL that marks the abstract namespace.
constexpr std::size_t kMaxNameLength = sizeof(sockaddr_un::sun_path) - 1;

[[noreturn]] void RaiseErrno(const std::string& what, int error) {
  throw EOSError(what + ": " + ErrnoText(error));
}

socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
  if (name.empty() || name.size() > kMaxNameLength)
    throw EOSError("Invalid local request name \"" + name + "\"");
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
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

}  // namespace

bool LocalPeerAllowed(uid_t peerUid, uid_t ownUid) {
  return peerUid == ownUid || peerUid == 0;
}

bool SameUserOrRoot(const TLocalPeer& peer) {
  return LocalPeerAllowed(peer.Uid, ::geteuid());
}

TLocalRequestListener::TLocalRequestListener(const std::string& name, TLocalPeerCheck allowed)
    : FAllowed(std::move(allowed)) {
  sockaddr_un address;
  socklen_t length = AbstractAddress(name, address);
  FSocket.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!FSocket) RaiseErrno("Cannot make the socket of \"" + name + "\"", errno);
  if (::bind(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(FSocket.Get(), 16) != 0)
    RaiseErrno("Cannot listen as \"" + name + "\"", errno);
  FWake.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!FWake) RaiseErrno("Cannot make the wake-up descriptor of \"" + name + "\"", errno);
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

void SendLocalRequest(const std::string& name, pid_t pid, int timeoutMs,
                      const TLocalPeerCheck& trusted) {
  sockaddr_un address;
  socklen_t length = AbstractAddress(name, address);
  std::string process = "process " + std::to_string(pid);
  TScopedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) RaiseErrno("Cannot make a socket", errno);
  const int fd = socket.Get();
  // A listener with a full backlog makes connect wait; the send time-out bounds that wait.
  timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    int error = errno;
    if (error == ECONNREFUSED || error == ENOENT)
      throw EOSError("No " + process + " is listening as \"" + name + "\"");
    RaiseErrno("Cannot reach \"" + name + "\" of " + process, error);
  }
  ucred credentials{};
  if (!PeerCredentials(fd, credentials))
    RaiseErrno("Cannot identify the listener \"" + name + "\"", errno);
  if (credentials.pid != pid)
    throw EOSError("The listener \"" + name + "\" belongs to process " +
                   std::to_string(credentials.pid) + ", not to " + process);
  if (!trusted(TLocalPeer{credentials.pid, credentials.uid}))
    throw EOSError("The listener \"" + name + "\" of " + process + " runs as user " +
                   std::to_string(credentials.uid) + ", who may not answer this request");
  std::string reply;
  char buffer[32];
  // One deadline for the whole answer, so neither signals nor a peer that answers a byte at a
  // time stretch the wait.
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
    if (reply.find('\n') != std::string::npos) break;
  }
  if (reply == kLocalRequestAccepted) return;
  if (reply == kLocalRequestRefused) throw EOSError("The " + process + " refused the request");
  throw EOSError("The " + process + " gave no valid answer");
}

}  // namespace halyard
