// The base of the fake servers: a loopback listener, an accept loop and one thread per
// connection, stopped with shutdown() and joined.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/net/Loopback.h"
#include "support/net/TlsWrapper.h"

namespace halyard::testnet {

class TPeerServer {
 public:
  TPeerServer(TFamily family, const TTlsOptions* tls, std::chrono::milliseconds ioTimeout);
  // A derived server calls Stop() in its own destructor, before its members go.
  virtual ~TPeerServer();
  TPeerServer(const TPeerServer&) = delete;
  TPeerServer& operator=(const TPeerServer&) = delete;

  int Port() const { return FListener.Port(); }
  std::string Host() const { return FListener.Host(); }
  TFamily Family() const { return FListener.Family(); }
  int Connections() const { return FConnections.load(); }
  // Wakes every connection and the accept loop and joins them.
  void Stop();

 protected:
  // Starts accepting; a derived server calls it at the end of its constructor.
  void Start();
  // Serves one connection on its own thread; `number` counts connections from 1.
  virtual void Serve(std::shared_ptr<TPeerStream> stream, int number) = 0;
  // The stream of an accepted connection: plain by default.
  virtual std::shared_ptr<TPeerStream> MakeStream(TScopedFd fd);
  // Lets Stop() wake a stream made later (after STARTTLS).
  void Track(std::shared_ptr<TPeerStream> stream);
  const std::optional<TTlsOptions>& Tls() const { return FTls; }
  std::chrono::milliseconds IoTimeout() const { return FIoTimeout; }
  const std::atomic<bool>& Stopping() const { return FStop; }
  // Polls `count` until it reaches `wanted` or `timeout` passes.
  static bool WaitForCount(const std::function<std::size_t()>& count, std::size_t wanted,
                           std::chrono::milliseconds timeout);

 private:
  void AcceptLoop();

  TLoopbackListener FListener;
  std::optional<TTlsOptions> FTls;
  std::chrono::milliseconds FIoTimeout;
  std::mutex FStreamsLock;
  std::vector<std::shared_ptr<TPeerStream>> FOpen;
  // One per connection; a finished one is joined and its stream let go at the next accept, so a
  // server that runs for hours (the demo's practice server) holds no socket of a connection
  // that has ended.
  struct TWorker {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
    std::shared_ptr<TPeerStream> Stream;
  };
  void ReapFinishedWorkers();
  std::vector<TWorker> FWorkers;
  std::atomic<bool> FStop{false};
  std::atomic<int> FConnections{0};
  std::thread FAcceptor;
};

}  // namespace halyard::testnet
