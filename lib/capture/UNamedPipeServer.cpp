// The capture pipe's listening and connecting ends on an abstract-namespace stream socket.
#include "capture/UNamedPipeServer.h"

#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/RetryOnEintr.h"

namespace halyard {

namespace {

constexpr int kListenBacklog = 8;

socklen_t AbstractSocketAddress(const std::string& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  // Beyond the room after the leading NUL the name cannot be bound.
  if (name.size() > sizeof(address.sun_path) - 1) RaisePipeError(ENAMETOOLONG, name);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

uid_t LpUserId() {
  static const uid_t uid = [] {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    return ::getpwnam_r("lp", &entry, buffer, sizeof(buffer), &found) == 0 && found
               ? found->pw_uid
               : static_cast<uid_t>(-1);
  }();
  return uid;
}

}  // namespace

bool CapturePeerAllowed(const TLocalPeer& peer) {
  return SameUserOrRoot(peer) || peer.Uid == LpUserId();
}

TNamedPipeServer::TNamedPipeServer(const std::string& targetName, const std::string& server,
                                   TLocalPeerCheck allowed)
    : TNamedPipeBase(targetName, server), FAllowed(std::move(allowed)) {
  SetClassName("TNamedPipeServer");
  Initialise();
}

TNamedPipeServer::~TNamedPipeServer() = default;

void TNamedPipeServer::SetDefaults() {
  FBufferSize = 65536;
  FTimeout = 1000;
}

void TNamedPipeServer::Listen() {
  const std::string context = ClassName() + ".Listen - CreateNamedPipe";
  sockaddr_un address;
  const socklen_t length = AbstractSocketAddress(SocketName(), address);
  TScopedFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener) RaiseLastPipeError(context);
  // Only the first instance may be made: a taken name fails the bind.
  if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener.Get(), kListenBacklog) != 0)
    RaiseLastPipeError(context);
  TScopedFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) RaiseLastPipeError(context);
  std::lock_guard<std::mutex> guard(FListenLock);
  FListener = std::move(listener);
  FWake = std::move(wake);
  FStopped = false;
}

void TNamedPipeServer::WaitForClient() {
  const std::string context = ClassName() + ".WaitForClient - ConnectNamedPipe";
  FInWait = true;
  struct TWaitEnd {
    TNamedPipeServer& Server;
    ~TWaitEnd() {
      Server.FInWait = false;
      if (Server.FStopped) Server.CloseListener();
    }
  } waitEnd{*this};
  for (;;) {
    if (FStopped || !FListener) RaisePipeError(EBADF, context);
    pollfd fds[2] = {{FWake.Get(), POLLIN, 0}, {FListener.Get(), POLLIN, 0}};
    if (RetryOnEintr([&] { return ::poll(fds, 2, -1); }) < 0) RaiseLastPipeError(context);
    if (fds[0].revents != 0 || FStopped) RaisePipeError(EBADF, context);
    TScopedFd client(RetryOnEintr(
        [&] { return ::accept4(FListener.Get(), nullptr, nullptr, SOCK_CLOEXEC); }));
    if (!client) {
      if (errno == EAGAIN || errno == ECONNABORTED) continue;
      RaiseLastPipeError(context);
    }
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(client.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        !FAllowed(TLocalPeer{credentials.pid, credentials.uid})) {
      // Another user's process gets nothing, not even a greeting.
      ++FRefused;
      continue;
    }
    Attach(std::move(client));
    // A stop that came while the client was taken still ends the connection.
    if (FStopped) ShutdownConnection();
    return;
  }
}

void TNamedPipeServer::Disconnect() {
  TNamedPipeBase::Disconnect();
  Close();
}

void TNamedPipeServer::CloseListener() {
  std::lock_guard<std::mutex> guard(FListenLock);
  FListener.Reset();
}

void TNamedPipeServer::StopListen() {
  {
    std::lock_guard<std::mutex> guard(FListenLock);
    if (!FListener) return;
    FStopped = true;
    std::uint64_t one = 1;
    ssize_t ignored = ::write(FWake.Get(), &one, sizeof(one));
    (void)ignored;
  }
  ShutdownConnection();
  // A thread waiting for a client closes the listener itself when it wakes.
  if (!FInWait) CloseListener();
}

TNamedPipeClient::TNamedPipeClient(const std::string& targetName, const std::string& server)
    : TNamedPipeBase(targetName, server) {
  SetClassName("TNamedPipeClient");
  Initialise();
}

void TNamedPipeClient::Connect(int timeoutMs, const TLocalPeerCheck& trusted) {
  const std::string context = ClassName() + ".Connect";
  sockaddr_un address;
  const socklen_t length = AbstractSocketAddress(SocketName(), address);
  TScopedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) RaiseLastPipeError(context);
  // A listener with a full backlog makes connect wait; the send time-out bounds that wait.
  timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
    // Nobody listens under the name: the pipe is not there.
    if (errno == ECONNREFUSED || errno == ENOENT) RaisePipeError(ENOENT, context);
    RaiseLastPipeError(context);
  }
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(socket.Get(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    RaiseLastPipeError(context);
  if (!trusted(TLocalPeer{credentials.pid, credentials.uid}))
    RaisePipeError(EACCES, context + " - the listener runs as user " +
                               std::to_string(credentials.uid));
  Attach(std::move(socket));
}

void TNamedPipeClient::Disconnect() {
  Close();
}

}  // namespace halyard
