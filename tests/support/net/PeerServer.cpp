/*
 * Runs a loopback server: Start() launches the accept loop, which wraps each accepted descriptor
 * with MakeStream() and hands the stream to Serve() on a thread of its own. FOpen lists the
 * streams Stop() has to wake, and FStreamsLock guards it. Each accepted connection also reaps the
 * workers whose Done flag is set. Stop() does its work once; later calls return at its first line.
 */
#include "support/net/PeerServer.h"

#include <algorithm>

namespace halyard::testnet {

namespace {

constexpr std::chrono::milliseconds kAcceptSlice(50);

}  // namespace

TPeerServer::TPeerServer(TFamily family, const TTlsOptions* tls, std::chrono::milliseconds ioTimeout)
    : FListener(family, 64), FIoTimeout(ioTimeout) {
  if (tls != nullptr) FTls = *tls;
}

TPeerServer::~TPeerServer() {
  Stop();
}

void TPeerServer::Start() {
  FAcceptor = std::thread([this] { AcceptLoop(); });
}

std::shared_ptr<TPeerStream> TPeerServer::MakeStream(TScopedFd fd) {
  return std::make_shared<TPeerStream>(std::move(fd), FIoTimeout);
}

void TPeerServer::Track(std::shared_ptr<TPeerStream> stream) {
  std::lock_guard<std::mutex> guard(FStreamsLock);
  FOpen.push_back(std::move(stream));
}

void TPeerServer::Stop() {
  if (FStop.exchange(true)) return;
  FListener.Stop();
  {
    std::lock_guard<std::mutex> guard(FStreamsLock);
    for (auto& stream : FOpen) stream->ShutdownSocket();
  }
  // The acceptor is joined first because it alone adds to FWorkers; once it has ended, the list
  // can be walked without the lock, which workers may still need for Track().
  if (FAcceptor.joinable()) FAcceptor.join();
  for (auto& worker : FWorkers) worker.Thread.join();
}

void TPeerServer::ReapFinishedWorkers() {
  for (auto worker = FWorkers.begin(); worker != FWorkers.end();) {
    if (!worker->Done->load()) {
      ++worker;
      continue;
    }
    worker->Thread.join();
    FOpen.erase(std::remove(FOpen.begin(), FOpen.end(), worker->Stream), FOpen.end());
    worker = FWorkers.erase(worker);
  }
}

void TPeerServer::AcceptLoop() {
  while (!FStop.load()) {
    TScopedFd fd = FListener.Accept(kAcceptSlice);
    if (!fd) continue;
    int number = ++FConnections;
    std::shared_ptr<TPeerStream> stream = MakeStream(std::move(fd));
    std::lock_guard<std::mutex> guard(FStreamsLock);
    // FStop is read again under the lock: Stop() sets it before taking the lock, so either the
    // loop ends here or the new stream is in FOpen when Stop() shuts the streams down.
    if (FStop.load()) break;
    ReapFinishedWorkers();
    FOpen.push_back(stream);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, stream, number, done] {
      Serve(stream, number);
      done->store(true);
    });
    FWorkers.push_back({std::move(thread), std::move(done), stream});
  }
}

bool TPeerServer::WaitForCount(const std::function<std::size_t()>& count, std::size_t wanted,
                               std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (count() < wanted && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return count() >= wanted;
}

}  // namespace halyard::testnet
