#include "support/net/Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace halyard::testnet {

namespace {

using Clock = std::chrono::steady_clock;

int MillisLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on fd until the deadline; true when they came (or an error/hang-up).
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    int result = poll(&entry, 1, MillisLeft(deadline));
    if (result > 0) return true;
    if (result == 0) return false;
    if (errno != EINTR) return true;
  }
}

// The loopback address of `family` at `port`; answers its length.
socklen_t LoopbackAddress(TFamily family, int port, sockaddr_storage& address) {
  address = sockaddr_storage{};
  if (family == TFamily::IPv6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    return sizeof(sockaddr_in6);
  }
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  v4->sin_family = AF_INET;
  v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (family == TFamily::OwnIPv4 &&
      ::inet_pton(AF_INET, OwnIPv4Address().c_str(), &v4->sin_addr) != 1)
    throw std::runtime_error("this machine has no non-loopback IPv4 address");
  v4->sin_port = htons(static_cast<std::uint16_t>(port));
  return sizeof(sockaddr_in);
}

}  // namespace

std::string LoopbackHost(TFamily family) {
  if (family == TFamily::OwnIPv4) return OwnIPv4Address();
  return family == TFamily::IPv6 ? "::1" : "127.0.0.1";
}

std::string OwnIPv4Address() {
  static const std::string address = [] {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::string();
    std::string found;
    for (ifaddrs* entry = list; entry != nullptr && found.empty(); entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
      if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
      const in_addr bytes = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
      if ((ntohl(bytes.s_addr) >> 24) == 127) continue;
      char text[INET_ADDRSTRLEN] = {};
      if (::inet_ntop(AF_INET, &bytes, text, sizeof text) != nullptr) found = text;
    }
    ::freeifaddrs(list);
    return found;
  }();
  return address;
}

TLoopbackListener::TLoopbackListener(TFamily family, int backlog) : FFamily(family) {
  int domain = family == TFamily::IPv6 ? AF_INET6 : AF_INET;
  FFd.Reset(::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!FFd) throw std::runtime_error("loopback listener: socket failed");
  int on = 1;
  ::setsockopt(FFd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_storage address;
  socklen_t length = LoopbackAddress(family, 0, address);
  if (::bind(FFd.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(FFd.Get(), backlog) != 0)
    throw std::runtime_error("loopback listener: bind/listen failed");
  length = sizeof address;
  ::getsockname(FFd.Get(), reinterpret_cast<sockaddr*>(&address), &length);
  FPort = ntohs(family == TFamily::IPv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                        : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

TScopedFd TLoopbackListener::Accept(std::chrono::milliseconds timeout) {
  if (!WaitFor(FFd.Get(), POLLIN, Clock::now() + timeout)) return TScopedFd();
  return TScopedFd(::accept4(FFd.Get(), nullptr, nullptr, SOCK_CLOEXEC));
}

void TLoopbackListener::Stop() {
  if (FFd) ::shutdown(FFd.Get(), SHUT_RDWR);
}

TScopedFd ConnectLoopback(int port, TFamily family) {
  int domain = family == TFamily::IPv6 ? AF_INET6 : AF_INET;
  TScopedFd fd(::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_storage address;
  socklen_t length = LoopbackAddress(family, port, address);
  if (!fd || ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0)
    throw std::runtime_error("loopback connect failed: " + std::string(strerror(errno)));
  return fd;
}

std::vector<TScopedFd> ConnectLoopbackBurst(int port, const std::vector<TFamily>& families,
                                            std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  std::vector<TScopedFd> made(families.size());
  std::vector<pollfd> pending;
  std::vector<std::size_t> pendingIndex;
  for (std::size_t index = 0; index < families.size(); ++index) {
    const int domain = families[index] == TFamily::IPv6 ? AF_INET6 : AF_INET;
    TScopedFd fd(::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) continue;
    sockaddr_storage address;
    socklen_t length = LoopbackAddress(families[index], port, address);
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 &&
        errno != EINPROGRESS)
      continue;
    pending.push_back({fd.Get(), POLLOUT, 0});
    pendingIndex.push_back(index);
    made[index] = std::move(fd);
  }
  std::vector<bool> done(pending.size(), false);
  std::size_t left = pending.size();
  while (left > 0) {
    int ready = ::poll(pending.data(), pending.size(), MillisLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    for (std::size_t at = 0; at < pending.size(); ++at) {
      if (done[at] || pending[at].revents == 0) continue;
      done[at] = true;
      --left;
      TScopedFd& fd = made[pendingIndex[at]];
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
      if (error != 0) {
        fd.Reset();
      } else {
        ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
      }
      // A finished entry is no longer polled.
      pending[at].fd = -1;
    }
  }
  for (std::size_t at = 0; at < pending.size(); ++at)
    if (!done[at]) made[pendingIndex[at]].Reset();
  return made;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string RecvSome(int fd, std::chrono::milliseconds timeout, std::size_t max, bool* closed) {
  if (closed != nullptr) *closed = false;
  std::string bytes(max, '\0');
  if (!WaitFor(fd, POLLIN, Clock::now() + timeout)) return {};
  ssize_t n;
  do {
    n = ::recv(fd, bytes.data(), max, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    if (closed != nullptr) *closed = true;
    return {};
  }
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

std::string RecvExactly(int fd, std::size_t count, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::string bytes;
  while (bytes.size() < count && Clock::now() < deadline) {
    bool closed = false;
    auto left = std::chrono::milliseconds(MillisLeft(deadline));
    bytes += RecvSome(fd, left, count - bytes.size(), &closed);
    if (closed) break;
  }
  return bytes;
}

std::string RecvUntil(int fd, std::string_view terminator, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::string bytes;
  while (Clock::now() < deadline) {
    if (bytes.size() >= terminator.size() &&
        bytes.compare(bytes.size() - terminator.size(), terminator.size(), terminator) == 0)
      break;
    bool closed = false;
    // One byte at a time, so nothing after the terminator is taken from the socket.
    bytes += RecvSome(fd, std::chrono::milliseconds(MillisLeft(deadline)), 1, &closed);
    if (closed) break;
  }
  return bytes;
}

std::string RecvAll(int fd, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::string bytes;
  while (Clock::now() < deadline) {
    bool closed = false;
    bytes += RecvSome(fd, std::chrono::milliseconds(MillisLeft(deadline)), 65536, &closed);
    if (closed) break;
  }
  return bytes;
}

void ResetConnection(TScopedFd& fd) {
  linger value{1, 0};
  ::setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &value, sizeof value);
  fd.Reset();
}

}  // namespace halyard::testnet

namespace halyard::testnet {

TUnansweredPort::TUnansweredPort() : FListener(TFamily::IPv4, 0) {
  // A backlog of 0 still queues a connection or two; fill the queue with non-blocking connects
  // until one stays pending.
  for (int i = 0; i < 8; ++i) {
    TScopedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_storage address;
    socklen_t length = LoopbackAddress(TFamily::IPv4, FListener.Port(), address);
    ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), length);
    pollfd entry{fd.Get(), POLLOUT, 0};
    bool answered = poll(&entry, 1, 100) > 0;
    FQueued.push_back(std::move(fd));
    if (!answered) break;
  }
}

int RefusedPort() {
  TLoopbackListener listener;
  return listener.Port();
}

}  // namespace halyard::testnet
