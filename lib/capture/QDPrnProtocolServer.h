// The program's half of the capture protocol: the listening pipe and the messages a server
// accepts from the printer's side.
#pragma once

#include <memory>
#include <string>

#include "capture/QDPrnProtocolBase.h"
#include "capture/UNamedPipeServer.h"

namespace halyard {

// The socket's name for a target: "QDPRN_" + the target name.
inline constexpr const char* kQdPrnPipePrefix = "QDPRN_";

// How long the receiver gives one client, which it serves alone: a client that says nothing, or
// a byte now and then, must not hold it while other jobs go out uncaptured. The greeting comes at
// once after the connect; each later message has a few seconds; the whole connection ends when
// the backend, which waits 120 s for its reply and then forwards the job unchanged, has surely
// given up. 0: no limit.
struct TQdPrnClientDeadlines {
  int GreetingMs = 2000;
  int MessageMs = 5000;
  int ConnectionMs = 150000;
  // After its greeting a client may keep the receiver waiting MessageMs in all, and one second
  // more for every this many bytes it sent (0: no such limit). A printer sends its job at once;
  // a client trickling small messages, each within its deadline, is cut as soon as a silent one
  // would be instead of holding the receiver (and the jobs queued behind it) to ConnectionMs.
  std::int64_t MinBytesPerSecond = 64 * 1024;
};

class TQdPrnProtocolServer : public TQdPrnProtocolBase {
 public:
  TQdPrnProtocolServer(const std::string& targetName, int bufferSize, int timeout,
                       TLocalPeerCheck allowed = CapturePeerAllowed);
  ~TQdPrnProtocolServer() override;

  void Listen();
  void StopListen();
  // Waits for a client, then reads its greeting (answered with HELLO 1). A greeting that fails
  // is swallowed; an operating-system failure other than a broken pipe (a deadline passed among
  // them) also drops the client. The client's deadlines hold from its connect.
  void WaitForNewClient();
  void SetClientDeadlines(const TQdPrnClientDeadlines& deadlines) { FDeadlines = deadlines; }
  TNamedPipeServer& Server() { return *FServer; }

 protected:
  bool DispatchMessage(const TQdPrnHeader& header) override;

 private:
  std::unique_ptr<TNamedPipeServer> FServer;
  TQdPrnClientDeadlines FDeadlines;
};

// The printer's half, for the capture backend and the tests.
class TQdPrnProtocolClient : public TQdPrnProtocolBase {
 public:
  TQdPrnProtocolClient(const std::string& targetName, int bufferSize);
  ~TQdPrnProtocolClient() override;

  // Connects (the listener must pass `trusted`), greets with HELLO 1 and reads the answer.
  void Connect(int timeoutMs, const TLocalPeerCheck& trusted);
  TNamedPipeClient& Client() { return *FClient; }
  // One job: START_DOC with the job id, the data in WRITE_DATA messages of at most `pieceSize`
  // bytes, END_DOC.
  void SendJob(std::uint32_t jobId, const std::string& data, std::uint32_t pieceSize = 65536);
  // Reads the reply job that follows a job and gives its data; raises "The print job was
  // aborted" on ABORT_DOC and EPipeError when no reply comes within `timeoutMs`.
  std::string ReceiveReplyJob(int timeoutMs);
  // The job id of the last reply job.
  std::uint32_t ReplyJobId() const { return FReplyJobId; }

 protected:
  bool DispatchMessage(const TQdPrnHeader& header) override;

 private:
  std::unique_ptr<TNamedPipeClient> FClient;
  std::uint32_t FReplyJobId = 0;
};

}  // namespace halyard
