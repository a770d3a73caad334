// Bare local sockets for tests.
#include "support/RawLocalSocket.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "core/ScopedFd.h"
#include "platform/LocalSocketName.h"
#include "support/RunAsUser.h"

namespace halyard {

// Gives tests bare ends of local sockets: a client descriptor that the caller owns until
// ReadAnswerAndClose closes it, and a forked child that listens on abstract names. The child and
// its parent object talk over two pipes. One carries a single byte up once the names are
// listening; the other carries nothing, and its closing tells the child to leave.
int ConnectLocalTestSocket(const std::string& name) {
  TScopedFd socket;
  if (ConnectLocalSocket(name, 5000, socket) != 0) return -1;
  return socket.Release();
}

std::string ReadAnswerAndClose(int fd) {
  char buffer[32];
  ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
  ::close(fd);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

TAbstractNameSquatter::TAbstractNameSquatter(uid_t uid, const std::vector<std::string>& names) {
  int ready[2];
  int release[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  if (::pipe2(release, O_CLOEXEC) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  FChild = RunAsUser(uid, uid, "/tmp/halyard-squatter-" + std::to_string(::getpid()), [&] {
    ::close(ready[0]);
    ::close(release[1]);
    std::vector<int> held;
    for (const std::string& name : names) {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The zero byte left at sun_path[0] makes the name abstract. Its end is set by the length
      // passed to bind, not by a terminator: a 5-byte name gives the offset of sun_path plus 6.
      std::memcpy(address.sun_path + 1, name.data(), name.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
          ::listen(fd, 4) != 0)
        ::_exit(4);
      held.push_back(fd);
    }
    const char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(5);
    // Held until the test lets go (its end of the pipe closes), at most a minute.
    pollfd wait{release[0], POLLIN, 0};
    ::poll(&wait, 1, 60000);
  });
  ::close(ready[1]);
  ::close(release[0]);
  FRelease = release[1];
  pollfd wait{ready[0], POLLIN, 0};
  char byte = 0;
  // The parent has closed its own write end, so a child that exits early ends the wait at once:
  // poll reports the hang-up, read returns 0 and this stays false.
  FHolding = ::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
}

TAbstractNameSquatter::~TAbstractNameSquatter() {
  // Closing comes before waiting: it wakes the child's poll, whereas the wait alone would last
  // until that poll times out.
  if (FRelease >= 0) ::close(FRelease);
  if (FChild > 0) ChildSucceeded(FChild);
  ::rmdir(("/tmp/halyard-squatter-" + std::to_string(::getpid())).c_str());
}

}  // namespace halyard
