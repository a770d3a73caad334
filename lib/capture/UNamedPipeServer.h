// The listening end of the capture pipe: made once per name, waits for one client at a time and
// answers only the peers its check allows.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "capture/UNamedPipeCommon.h"
#include "platform/LocalRequestChannel.h"
#include "platform/LocalSocketName.h"

namespace halyard {

// The peers the program takes print jobs from: its own user (the capture backend becomes the job's
// user before it connects) and root. Not "lp": every backend and filter of CUPS runs as "lp", and
// any of them could hand in a page as anyone.
bool CapturePeerAllowed(const TLocalPeer& peer);

class TNamedPipeServer : public TNamedPipeBase {
 public:
  TNamedPipeServer(const std::string& targetName, const std::string& server,
                   TLocalPeerCheck allowed = CapturePeerAllowed);
  ~TNamedPipeServer() override;

  void SetBufferSize(int value) { FBufferSize = value; }
  void SetTimeout(int value) { FTimeout = value; }
  int BufferSize() const { return FBufferSize; }

  // Takes the name; raises EPipeError with "TNamedPipeServer.Listen - CreateNamedPipe" when it
  // is taken (a second listener) or the socket cannot be made.
  void Listen();
  // Blocks until an allowed client connects (refused peers are closed unanswered); raises with
  // "TNamedPipeServer.WaitForClient - ConnectNamedPipe" after StopListen or a failure.
  void WaitForClient();
  // Drops the client; the server goes on listening.
  void Disconnect() override;
  // Ends a wait for a client and a read on the client from any thread, and frees the name.
  void StopListen();
  bool Listening() const { return FListener && FListener->Valid() && !FStopped.load(); }
  // Peers refused so far.
  int RefusedCount() const { return FRefused.load(); }


 protected:
  void SetDefaults() override;

 private:
  void CloseListener();

  TLocalPeerCheck FAllowed;
  int FBufferSize = 0;
  int FTimeout = 0;
  std::mutex FListenLock;
  std::unique_ptr<TLocalListeningSocket> FListener;
  TScopedFd FWake;  // eventfd
  std::atomic<bool> FStopped{false};
  std::atomic<bool> FInWait{false};
  std::atomic<int> FRefused{0};
};

// The connecting end, for the backend and the tests.
class TNamedPipeClient : public TNamedPipeBase {
 public:
  TNamedPipeClient(const std::string& targetName, const std::string& server);
  // Connects within `timeoutMs` and keeps the connection only when `trusted` allows the
  // listener's process; raises EPipeError (2, not found, when nobody listens) otherwise.
  void Connect(int timeoutMs, const TLocalPeerCheck& trusted);
  // The client's end of a connection is closed.
  void Disconnect() override;
};

}  // namespace halyard
