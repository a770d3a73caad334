// The capture pipe's listening and connecting ends on a stream socket of the user's own folder.
#include "capture/UNamedPipeServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include "core/RetryOnEintr.h"

namespace halyard {

namespace {

constexpr int kListenBacklog = 8;

}  // namespace

bool CapturePeerAllowed(const TLocalPeer& peer) {
  return SameUserOrRoot(peer);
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
  auto listener = std::make_unique<TLocalListeningSocket>();
  // Only the first instance may be made: a name another process holds fails.
  if (const int error = listener->Open(SocketName(), kListenBacklog))
    RaisePipeError(PipeErrorCode(error), context);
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
    if (FStopped || !FListener || !FListener->Valid()) RaisePipeError(EBADF, context);
    pollfd fds[2] = {{FWake.Get(), POLLIN, 0}, {FListener->Get(), POLLIN, 0}};
    if (RetryOnEintr([&] { return ::poll(fds, 2, -1); }) < 0) RaiseLastPipeError(context);
    if (fds[0].revents != 0 || FStopped) RaisePipeError(EBADF, context);
    TScopedFd client(RetryOnEintr(
        [&] { return ::accept4(FListener->Get(), nullptr, nullptr, SOCK_CLOEXEC); }));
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
  FListener.reset();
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
  TScopedFd socket;
  // Nobody listens under the name: the pipe is not there (ENOENT).
  if (const int error = ConnectLocalSocket(SocketName(), timeoutMs, socket))
    RaisePipeError(PipeErrorCode(error), context);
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
