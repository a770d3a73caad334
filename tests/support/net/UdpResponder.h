// A UDP socket on 127.0.0.1 that answers every request with scripted datagrams sent from its own
// port, the way messaging servers answer a discovery request; it keeps what it received.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ScopedFd.h"

namespace halyard::testnet {

class TUdpResponder {
 public:
  // Serving ends once no request came for `idleLimit` (or when the responder goes).
  explicit TUdpResponder(std::vector<std::string> answers,
                         std::chrono::milliseconds idleLimit = std::chrono::milliseconds(500));
  ~TUdpResponder();
  TUdpResponder(const TUdpResponder&) = delete;
  TUdpResponder& operator=(const TUdpResponder&) = delete;

  int Port() const { return FPort; }
  // Waits until serving has ended: the datagrams received.
  std::vector<std::string> Received();
  // The datagrams received so far, without waiting.
  std::vector<std::string> ReceivedSoFar() const;

 private:
  void Serve();

  std::vector<std::string> FAnswers;
  std::chrono::milliseconds FIdleLimit;
  mutable std::mutex FLock;
  std::vector<std::string> FReceived;
  TScopedFd FSocket;
  int FPort = 0;
  std::atomic<bool> FStopping{false};
  std::thread FThread;
};

}  // namespace halyard::testnet
