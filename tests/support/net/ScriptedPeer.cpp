/*
 * Plays the server's side of a connection for tests, and echoes bytes for round trips.
 * TScriptedPeer runs its steps on one thread over the first connection it accepts: bytes read
 * gather in FPending, Expect steps cut their part off its front, and the first failure ends the
 * script. TEchoServer gives each connection a worker thread. In both, Stop() sets a flag, shuts
 * the open sockets down to wake blocked reads, then joins; the threads close their own
 * descriptors.
 */
#include "support/net/ScriptedPeer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace halyard::testnet {

namespace {

using Clock = std::chrono::steady_clock;
// The longest single wait in the script's own loops before FStop is looked at again, so that
// Stop() is noticed within about 20 ms; accepting waits five slices, 100 ms.
constexpr int kPeerSliceMs = 20;

}  // namespace

// The initialisers below are positional, in TPeerStep's member order: Kind, Bytes, Count, Piece,
// PauseMs. Reordering the struct's numbers would still compile and change what scripts do.
TPeerStep ExpectBytes(std::size_t count) {
  return {TPeerStep::TKind::ExpectBytes, {}, count, 0, 0};
}
TPeerStep ExpectLine() {
  return {TPeerStep::TKind::ExpectLine, {}, 0, 0, 0};
}
TPeerStep ExpectHead() {
  return {TPeerStep::TKind::ExpectHead, {}, 0, 0, 0};
}
TPeerStep ExpectClose() {
  return {TPeerStep::TKind::ExpectClose, {}, 0, 0, 0};
}
TPeerStep Send(std::string bytes, std::size_t piece, int pauseMs) {
  return {TPeerStep::TKind::Send, std::move(bytes), 0, piece, pauseMs};
}
TPeerStep Pause(int ms) {
  return {TPeerStep::TKind::Pause, {}, 0, 0, ms};
}
TPeerStep HalfClose() {
  return {TPeerStep::TKind::HalfClose, {}, 0, 0, 0};
}
TPeerStep Reset() {
  return {TPeerStep::TKind::Reset, {}, 0, 0, 0};
}
TPeerStep Close() {
  return {TPeerStep::TKind::Close, {}, 0, 0, 0};
}
TPeerStep Silent(int ms) {
  return {TPeerStep::TKind::Silent, {}, 0, 0, ms};
}

TScriptedPeer::TScriptedPeer(std::vector<TPeerStep> script, TFamily family,
                             std::chrono::milliseconds stepTimeout)
    : FListener(family), FScript(std::move(script)), FStepTimeout(stepTimeout) {
  // Started in the body, when every member is initialised, because Run() uses them at once.
  FThread = std::thread([this] { Run(); });
}

TScriptedPeer::~TScriptedPeer() {
  Stop();
}

// The flag goes first, so that a wait woken by the shutdown finds it set. The socket is shut down,
// not closed: Run() owns the descriptor. A second call finds nothing left to join.
void TScriptedPeer::Stop() {
  FStop.store(true);
  FListener.Stop();
  int fd = FConnection.load();
  if (fd != -1) ::shutdown(fd, SHUT_RDWR);
  if (FThread.joinable()) FThread.join();
}

std::string TScriptedPeer::Received() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FReceived;
}

std::vector<std::string> TScriptedPeer::Expected() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FExpected;
}

std::string TScriptedPeer::Failure() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FFailure;
}

bool TScriptedPeer::WaitFinished(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!FFinished.load() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return FFinished.load();
}

// Keeps the first reason only. After a timeout RunStep() also reports "closed", and that must not
// replace "timeout in step 2".
void TScriptedPeer::Fail(std::string why) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FFailure.empty()) FFailure = std::move(why);
}

// Answers false when stopped, so that callers abandon the script; zero or less returns at once.
bool TScriptedPeer::Sleep(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < deadline) {
    if (FStop.load()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, kPeerSliceMs)));
  }
  return !FStop.load();
}

void TScriptedPeer::Run() {
  TScopedFd connection;
  auto deadline = Clock::now() + FStepTimeout;
  while (!connection && !FStop.load() && Clock::now() < deadline)
    connection = FListener.Accept(std::chrono::milliseconds(kPeerSliceMs * 5));
  if (!connection) {
    Fail("no connection");
    FFinished.store(true);
    return;
  }
  FConnection.store(connection.Get());
  for (std::size_t i = 0; i < FScript.size(); ++i) {
    const TPeerStep& step = FScript[i];
    // Reset and Close are played here because they give up the descriptor's ownership, while
    // RunStep() gets only its number. FConnection is cleared first, so that a later Stop() does
    // not shut down a number the system has given to another socket.
    if (step.Kind == TPeerStep::TKind::Reset) {
      FConnection.store(-1);
      ResetConnection(connection);
      continue;
    }
    if (step.Kind == TPeerStep::TKind::Close) {
      FConnection.store(-1);
      connection.Reset();
      continue;
    }
    // In the script { Send, Close, Send } the last step fails as "step 2 after close", steps
    // counting from 0.
    if (!connection) {
      Fail("step " + std::to_string(i) + " after close");
      break;
    }
    if (!RunStep(connection.Get(), step, i)) break;
  }
  FConnection.store(-1);
  FFinished.store(true);
  // The connection closes here unless a step closed it: a script that ends leaves no socket open.
}

bool TScriptedPeer::RunStep(int fd, const TPeerStep& step, std::size_t index) {
  // One deadline for the whole step, however many blocks arrive. It bounds the Expect steps;
  // pauses run for their own length.
  auto deadline = Clock::now() + FStepTimeout;
  std::string where = " in step " + std::to_string(index);
  // Takes bytes into FPending until `done` says the step has what it needs.
  auto receive = [&](auto done) {
    while (!done()) {
      if (FStop.load()) return Fail("stopped" + where), false;
      if (Clock::now() >= deadline) return Fail("timeout" + where), false;
      pollfd entry{fd, POLLIN, 0};
      if (poll(&entry, 1, kPeerSliceMs) <= 0) continue;
      char block[4096];
      ssize_t n = ::recv(fd, block, sizeof block, 0);
      if (n < 0 && errno == EINTR) continue;
      // End of stream and a read error are alike here: no reason is recorded, and the calling step
      // decides whether it is a failure.
      if (n <= 0) return false;
      std::lock_guard<std::mutex> guard(FLock);
      FReceived.append(block, static_cast<std::size_t>(n));
      FPending.append(block, static_cast<std::size_t>(n));
    }
    return true;
  };
  // Takes only the step's share. If "EHLO a\r\nMAIL\r\n" comes in one block, ExpectLine takes 8
  // bytes and the rest waits for the next step.
  auto take = [&](std::size_t count) {
    std::lock_guard<std::mutex> guard(FLock);
    FExpected.push_back(FPending.substr(0, count));
    FPending.erase(0, count);
  };
  auto pending = [&] {
    std::lock_guard<std::mutex> guard(FLock);
    return FPending;
  };
  switch (step.Kind) {
    case TPeerStep::TKind::ExpectBytes:
      if (!receive([&] { return pending().size() >= step.Count; }))
        return Fail("closed" + where), false;
      take(step.Count);
      return true;
    case TPeerStep::TKind::ExpectLine:
      if (!receive([&] { return pending().find('\n') != std::string::npos; }))
        return Fail("closed" + where), false;
      // The position found stays valid although the lock is released in between, since only this
      // thread changes FPending.
      take(pending().find('\n') + 1);
      return true;
    case TPeerStep::TKind::ExpectHead: {
      constexpr std::string_view kHeadEnd = "\r\n\r\n";
      if (!receive([&] { return pending().find(kHeadEnd) != std::string::npos; }))
        return Fail("closed" + where), false;
      take(pending().find(kHeadEnd) + kHeadEnd.size());
      return true;
    }
    case TPeerStep::TKind::ExpectClose:
      // receive() answers false at end of stream: that is what this step waits for.
      if (receive([] { return false; })) return true;
      // The condition never holds, so receive() ends by stop, timeout or closing. The first two
      // have recorded a failure, which is what tells them from the close awaited.
      return Failure().empty();
    case TPeerStep::TKind::Send: {
      std::string_view rest = step.Bytes;
      while (!rest.empty()) {
        // Ten bytes with Piece 4 go out as 4, 4 and 2, with a pause after the first two pieces and
        // none after the last.
        std::size_t piece = step.Piece == 0 ? rest.size() : std::min(step.Piece, rest.size());
        if (!SendAll(fd, rest.substr(0, piece))) return Fail("send failed" + where), false;
        rest.remove_prefix(piece);
        if (!rest.empty() && step.PauseMs > 0 && !Sleep(step.PauseMs)) return false;
      }
      return true;
    }
    case TPeerStep::TKind::Pause:
      return Sleep(step.PauseMs);
    // Only sending ends; later Expect steps can still read.
    case TPeerStep::TKind::HalfClose:
      ::shutdown(fd, SHUT_WR);
      return true;
    case TPeerStep::TKind::Silent:
      if (step.PauseMs < 0) {
        while (!FStop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(kPeerSliceMs));
        // Being stopped is the normal end of this step, so no failure is recorded.
        return false;
      }
      return Sleep(step.PauseMs);
    default:
      return true;
  }
}

// ---------------------------------------------------------------------------------------------

TEchoServer::TEchoServer(TFamily family) : FListener(family, 64) {
  FAcceptor = std::thread([this] { AcceptLoop(); });
}

TEchoServer::~TEchoServer() {
  Stop();
}

void TEchoServer::Stop() {
  // Only the first call does the work; the destructor's call after an explicit Stop() returns
  // here.
  if (FStop.exchange(true)) return;
  FListener.Stop();
  {
    // The lock is released before the joins, because each worker takes it on its way out and would
    // otherwise never finish.
    std::lock_guard<std::mutex> guard(FLock);
    for (int fd : FOpen) ::shutdown(fd, SHUT_RDWR);
  }
  // The acceptor is joined first: it alone adds to FWorkers, so the list can then be walked
  // without the lock.
  if (FAcceptor.joinable()) FAcceptor.join();
  for (auto& worker : FWorkers) worker.join();
}

void TEchoServer::AcceptLoop() {
  while (!FStop.load()) {
    TScopedFd fd = FListener.Accept(std::chrono::milliseconds(kPeerSliceMs * 5));
    if (!fd) continue;
    ++FConnections;
    std::lock_guard<std::mutex> guard(FLock);
    // Looked at again under the lock. Either Stop() finds this connection in FOpen and wakes its
    // worker, or the flag is seen here and the connection is dropped without one.
    if (FStop.load()) break;
    int raw = fd.Release();
    FOpen.push_back(raw);
    FWorkers.emplace_back([this, raw] { Echo(raw); });
  }
}

void TEchoServer::Echo(int fd) {
  TScopedFd owned(fd);
  std::string block(65536, '\0');
  while (!FStop.load()) {
    ssize_t n = ::recv(fd, block.data(), block.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!SendAll(fd, std::string_view(block.data(), static_cast<std::size_t>(n)))) break;
  }
  // The number leaves FOpen before `owned` closes it on return, so Stop() cannot shut down a
  // reused descriptor.
  std::lock_guard<std::mutex> guard(FLock);
  FOpen.erase(std::remove(FOpen.begin(), FOpen.end(), fd), FOpen.end());
  ::shutdown(fd, SHUT_RDWR);
}

}  // namespace halyard::testnet
