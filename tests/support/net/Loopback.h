// Loopback sockets for tests: a listener on 127.0.0.1 or ::1 with a port the system picks, and
// bounded helpers to connect, send and receive on raw descriptors. Tests of what the program
// does for a server on the local network may listen on this machine's own non-loopback IPv4
// address instead (OwnIPv4): traffic to it stays on this machine.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/ScopedFd.h"

namespace halyard::testnet {

enum class TFamily { IPv4, IPv6, OwnIPv4 };

// "127.0.0.1", "::1" or OwnIPv4Address().
std::string LoopbackHost(TFamily family);
// The first IPv4 address of an interface of this machine that is up and not a loopback one;
// empty when there is none (a test that needs one skips).
std::string OwnIPv4Address();

// A listening socket on the loopback address, port 0. Stop() shuts it down, which wakes a thread
// blocked in Accept; the descriptor closes with the object.
class TLoopbackListener {
 public:
  explicit TLoopbackListener(TFamily family = TFamily::IPv4, int backlog = 16);
  int Port() const { return FPort; }
  TFamily Family() const { return FFamily; }
  std::string Host() const { return LoopbackHost(FFamily); }
  int Handle() const { return FFd.Get(); }
  // The next connection within `timeout`; an invalid descriptor when none came or after Stop().
  TScopedFd Accept(std::chrono::milliseconds timeout);
  void Stop();

 private:
  TFamily FFamily;
  TScopedFd FFd;
  int FPort = 0;
};

// A blocking client socket connected to the loopback address; raises std::runtime_error when the
// connection fails.
TScopedFd ConnectLoopback(int port, TFamily family = TFamily::IPv4);
// Starts one connection per entry of `families` at once (non-blocking connects, all issued
// before any is awaited), the way many clients starting together do, and waits until each is
// made or `timeout` passes. The descriptors come back blocking, in order; one that failed or was
// not made in time is invalid.
std::vector<TScopedFd> ConnectLoopbackBurst(int port, const std::vector<TFamily>& families,
                                            std::chrono::milliseconds timeout);
// Sends all bytes (MSG_NOSIGNAL); false when the peer is gone.
bool SendAll(int fd, std::string_view bytes);
// Receives what arrives within `timeout`, at most `max` bytes; empty at end of stream or when the
// time passed. `closed` tells which.
std::string RecvSome(int fd, std::chrono::milliseconds timeout, std::size_t max = 65536,
                     bool* closed = nullptr);
// Receives until `count` bytes, end of stream or `timeout`.
std::string RecvExactly(int fd, std::size_t count, std::chrono::milliseconds timeout);
// Receives until the bytes end with `terminator`, end of stream or `timeout`.
std::string RecvUntil(int fd, std::string_view terminator, std::chrono::milliseconds timeout);
// Receives until end of stream or `timeout`.
std::string RecvAll(int fd, std::chrono::milliseconds timeout);
// Closes with SO_LINGER 0, so the peer sees a reset.
void ResetConnection(TScopedFd& fd);

}  // namespace halyard::testnet

namespace halyard::testnet {

// A loopback port whose accept queue is full, so a further connect gets no answer (its SYN is
// dropped): the target of connect time-out tests that must not leave the machine.
class TUnansweredPort {
 public:
  TUnansweredPort();
  int Port() const { return FListener.Port(); }

 private:
  TLoopbackListener FListener;
  std::vector<TScopedFd> FQueued;
};

// A loopback port that nobody listens on (bound once, then released): connects are refused.
int RefusedPort();

}  // namespace halyard::testnet
