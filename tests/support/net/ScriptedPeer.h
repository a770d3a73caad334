// A peer that accepts one connection on the loopback and plays a script: expect bytes or a line,
// send (whole, in pieces, with pauses), pause, half-close, reset, close, stay silent. It records
// what it received. Every wait is bounded; Stop() wakes it and joins.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/net/Loopback.h"

namespace halyard::testnet {

struct TPeerStep {
  enum class TKind {
    ExpectBytes,  // Count bytes
    ExpectLine,   // up to and including LF
    ExpectHead,   // up to and including the empty line that ends an HTTP or mail head
    ExpectClose,  // end of stream from the client
    Send,         // Bytes, in pieces of Piece bytes (0: whole) with PauseMs between them
    Pause,        // PauseMs
    HalfClose,    // shutdown(SHUT_WR)
    Reset,        // SO_LINGER 0 and close
    Close,        // close
    Silent,       // keep the connection open and say nothing until stopped (or PauseMs)
  };
  TKind Kind;
  std::string Bytes;
  std::size_t Count = 0;
  std::size_t Piece = 0;
  int PauseMs = 0;
};

// Short names for scripts: { ExpectLine(), Send("220 ok\r\n"), Close() }.
TPeerStep ExpectBytes(std::size_t count);
TPeerStep ExpectLine();
TPeerStep ExpectHead();
TPeerStep ExpectClose();
TPeerStep Send(std::string bytes, std::size_t piece = 0, int pauseMs = 0);
TPeerStep Pause(int ms);
TPeerStep HalfClose();
TPeerStep Reset();
TPeerStep Close();
TPeerStep Silent(int ms = -1);

class TScriptedPeer {
 public:
  // Starts listening at once; the script runs on the first connection.
  TScriptedPeer(std::vector<TPeerStep> script, TFamily family = TFamily::IPv4,
                std::chrono::milliseconds stepTimeout = std::chrono::milliseconds(5000));
  ~TScriptedPeer();
  TScriptedPeer(const TScriptedPeer&) = delete;
  TScriptedPeer& operator=(const TScriptedPeer&) = delete;

  int Port() const { return FListener.Port(); }
  std::string Host() const { return FListener.Host(); }
  // Everything received so far.
  std::string Received() const;
  // The lines and byte blocks the Expect steps took, in order.
  std::vector<std::string> Expected() const;
  // True once the script has run to its end (or failed).
  bool Finished() const { return FFinished.load(); }
  // Empty, or what went wrong ("timeout in step 2", "closed in step 1").
  std::string Failure() const;
  // Waits (bounded) for the script to finish; answers Finished().
  bool WaitFinished(std::chrono::milliseconds timeout);
  void Stop();

 private:
  void Run();
  bool RunStep(int fd, const TPeerStep& step, std::size_t index);
  void Note(const std::string& bytes, bool expected);
  void Fail(std::string why);
  bool Sleep(int ms);

  TLoopbackListener FListener;
  std::vector<TPeerStep> FScript;
  std::chrono::milliseconds FStepTimeout;
  mutable std::mutex FLock;
  std::string FReceived;
  std::string FPending;
  std::vector<std::string> FExpected;
  std::string FFailure;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FFinished{false};
  std::atomic<int> FConnection{-1};
  std::thread FThread;
};

// Echoes every byte back on every connection, each on its own thread, until stopped: the raw
// POSIX reference of the transport benchmarks and a peer for round-trip tests.
class TEchoServer {
 public:
  explicit TEchoServer(TFamily family = TFamily::IPv4);
  ~TEchoServer();
  TEchoServer(const TEchoServer&) = delete;
  TEchoServer& operator=(const TEchoServer&) = delete;
  int Port() const { return FListener.Port(); }
  std::string Host() const { return FListener.Host(); }
  int Connections() const { return FConnections.load(); }
  void Stop();

 private:
  void AcceptLoop();
  void Echo(int fd);

  TLoopbackListener FListener;
  std::atomic<bool> FStop{false};
  std::atomic<int> FConnections{0};
  std::mutex FLock;
  std::vector<int> FOpen;
  std::vector<std::thread> FWorkers;
  std::thread FAcceptor;
};

}  // namespace halyard::testnet
