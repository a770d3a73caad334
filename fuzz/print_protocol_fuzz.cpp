// Bytes from a capture client: the input goes as it is into a connection to a live receiver, whose
// handler serves it as it serves the printer (greeting, jobs, the reply of each job, goodbye).
// Only the program's exceptions may come out, and the receiver must wait for the next client.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "capture/QDPrnProtocolServer.h"
#include "capture/UQdPrnThreadedServer.h"
#include "platform/LocalSocketName.h"

using namespace halyard;

namespace {

int ConnectRaw(const std::string& name) {
  TScopedFd socket;
  if (ConnectLocalSocket(name, 1000, socket) != 0) __builtin_trap();
  return socket.Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reply of a job never exceeds the job, so input within the socket's buffer never blocks.
  if (size > 65536) return 0;
  static TQdPrnProtocolServer* server = [] {
    auto* made = new TQdPrnProtocolServer("fuzz-" + std::to_string(::getpid()), 4096, 1000);
    made->Listen();
    return made;
  }();
  static TQdPrnServerHandler* handler = [] {
    auto* made = new TQdPrnServerHandler();
    made->SetServer(server);
    made->SetMaxJobBytes(1 << 20);
    made->InstallReactions();
    return made;
  }();
  const int client = ConnectRaw(server->Server().SocketName());
  int bufferSize = 1 << 20;
  ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize));
  ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize));
  if (size > 0 && ::send(client, data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
    __builtin_trap();
  ::shutdown(client, SHUT_WR);
  fuzz::Guarded([&] { handler->ServeOneClient(); });
  ::close(client);
  if (!server->Server().Listening()) __builtin_trap();
  if (server->DocStarted()) __builtin_trap();
  return 0;
}
