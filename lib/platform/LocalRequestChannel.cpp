// The local request channel on an abstract-namespace Unix socket with peer credentials.
#include "platform/LocalRequestChannel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "core/Exception.h"

namespace halyard {

namespace {

// Room in sun_path after the leading NUL that marks the abstract namespace.
constexpr std::size_t kMaxNameLength = sizeof(sockaddr_un::sun_path) - 1;

[[noreturn]] void RaiseErrno(const std::string& what, int error) {
  throw EOSError(what + ": " + std::strerror(error));
}

socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
  if (name.empty() || name.size() > kMaxNameLength)
    throw EOSError("Invalid local request name \"" + name + "\"");
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// Closes the descriptor when it goes out of scope.
class TFdCloser {
 public:
  explicit TFdCloser(int fd) : FFd(fd) {}
  ~TFdCloser() {
    if (FFd >= 0) ::close(FFd);
  }
  TFdCloser(const TFdCloser&) = delete;
  TFdCloser& operator=(const TFdCloser&) = delete;

 private:
  int FFd;
};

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

TLocalRequestListener::TLocalRequestListener(const std::string& name) {
  sockaddr_un address;
  socklen_t length = AbstractAddress(name, address);
  FSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (FSocket < 0) RaiseErrno("Cannot make the socket of \"" + name + "\"", errno);
  if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(FSocket, 16) != 0) {
    int error = errno;
    ::close(FSocket);
    RaiseErrno("Cannot listen as \"" + name + "\"", error);
  }
  FWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (FWake < 0) {
    int error = errno;
    ::close(FSocket);
    RaiseErrno("Cannot make the wake-up descriptor of \"" + name + "\"", error);
  }
}

TLocalRequestListener::~TLocalRequestListener() {
  ::close(FSocket);
  ::close(FWake);
}

bool TLocalRequestListener::WaitForRequests() {
  for (;;) {
    pollfd fds[2] = {{FWake, POLLIN, 0}, {FSocket, POLLIN, 0}};
    int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      RaiseErrno("Waiting for local requests failed", errno);
    }
    // The wake-up is never consumed, so every later wait ends at once too.
    if (fds[0].revents != 0) return false;
    if ((fds[1].revents & POLLIN) && AnswerPending()) return true;
  }
}

bool TLocalRequestListener::AnswerPending() {
  bool allowed = false;
  uid_t ownUid = ::geteuid();
  for (;;) {
    int connection = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return allowed;  // EAGAIN: nothing more waiting
    }
    TFdCloser closer(connection);
    ucred credentials{};
    if (PeerCredentials(connection, credentials) && LocalPeerAllowed(credentials.uid, ownUid)) {
      SendReply(connection, kLocalRequestAccepted);
      allowed = true;
    } else {
      SendReply(connection, kLocalRequestRefused);
      ++FRefused;
    }
  }
}

void TLocalRequestListener::Wake() {
  std::uint64_t one = 1;
  ssize_t ignored = ::write(FWake, &one, sizeof(one));
  (void)ignored;
}

void SendLocalRequest(const std::string& name, pid_t pid, int timeoutMs) {
  sockaddr_un address;
  socklen_t length = AbstractAddress(name, address);
  std::string process = "process " + std::to_string(pid);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) RaiseErrno("Cannot make a socket", errno);
  TFdCloser closer(fd);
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
  std::string reply;
  char buffer[32];
  for (;;) {
    pollfd readable{fd, POLLIN, 0};
    int ready = ::poll(&readable, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0)
      throw EOSError("The " + process + " did not answer within " + std::to_string(timeoutMs) +
                     " ms");
    ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(got));
    if (reply.find('\n') != std::string::npos) break;
  }
  if (reply == kLocalRequestAccepted) return;
  if (reply == kLocalRequestRefused) throw EOSError("The " + process + " refused the request");
  throw EOSError("The " + process + " gave no valid answer");
}

}  // namespace halyard
