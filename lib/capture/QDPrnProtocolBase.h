// Both halves of the capture protocol: every message kind encoded and sent, and received with the
// checks each kind needs, raising an event per message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/QDPrnProtocol.h"

namespace halyard {

class TNamedPipeBase;
class TQdPrnProtocolBase;

using TQdPrnNotifyEvent = std::function<void(TQdPrnProtocolBase& sender)>;
using TStartDoc2Event = std::function<void(TQdPrnProtocolBase& sender, std::uint32_t jobId)>;
// `buffer` is null when `count` is 0.
using TNotifyWriteDataEvent = std::function<void(TQdPrnProtocolBase& sender,
                                                 const std::uint8_t* buffer, std::uint32_t count)>;
using TGoodbyeEvent = std::function<void(TQdPrnProtocolBase& sender, bool shutdown)>;
using TPhaseRequestEvent = std::function<void(TQdPrnProtocolBase& sender, std::uint32_t phaseId)>;
using TPrintStatusEvent =
    std::function<void(TQdPrnProtocolBase& sender, std::uint32_t jobId, std::uint32_t status)>;
using TQueryInfoDWORDEvent = std::function<void(TQdPrnProtocolBase& sender, bool& handled,
                                                std::uint32_t identifier, std::uint32_t& value)>;
using TQueryInfoStringEvent = std::function<void(TQdPrnProtocolBase& sender, bool& handled,
                                                 std::uint32_t identifier, std::string& value)>;
using TQueryInfoBytesEvent =
    std::function<void(TQdPrnProtocolBase& sender, bool& handled, std::uint32_t identifier,
                       std::vector<std::uint8_t>& value)>;
using TReplyInfoDWORDEvent =
    std::function<void(TQdPrnProtocolBase& sender, std::uint32_t identifier, std::uint32_t value)>;
using TReplyInfoStringEvent = std::function<void(
    TQdPrnProtocolBase& sender, std::uint32_t identifier, const std::string& value)>;
using TReplyInfoBytesEvent = std::function<void(
    TQdPrnProtocolBase& sender, std::uint32_t identifier, const std::vector<std::uint8_t>& value)>;

class TQdPrnProtocolBase {
 public:
  // Asserts "BufferSizeReceive must be greater than 0".
  explicit TQdPrnProtocolBase(int bufferSizeReceive);
  virtual ~TQdPrnProtocolBase();
  TQdPrnProtocolBase(const TQdPrnProtocolBase&) = delete;
  TQdPrnProtocolBase& operator=(const TQdPrnProtocolBase&) = delete;

  int BufferSizeReceive() const { return static_cast<int>(FBuffer.size()); }
  void SetBufferSizeReceive(int value);
  bool DocStarted() const { return FDocStarted; }
  std::uint32_t PeerVersion() const { return FPeerVersion; }
  bool StateChecks() const { return FStateChecks; }
  void SetStateChecks(bool value) { FStateChecks = value; }

  // Reads and handles one message and returns its id; with expected ids, another id raises
  // EQDException "Unexpected message %u, expecting %s" before its payload is read.
  std::uint32_t ProcessNextMessage();
  std::uint32_t ProcessNextMessage(std::uint32_t expected);
  std::uint32_t ProcessNextMessage(const std::vector<std::uint32_t>& expected);

  void Hello(std::uint32_t version);
  void StartDoc();
  void StartDoc2(std::uint32_t jobId);
  std::uint32_t SendData(const void* buffer, std::uint32_t length);
  void EndDoc();
  void AbortDoc();
  void SendPrintStatus(std::uint32_t jobId, std::uint32_t status);
  void SendQueryInfo(std::uint32_t identifier);
  void SendInfo(std::uint32_t identifier, std::uint32_t value);
  void SendInfo(std::uint32_t identifier, const std::string& value);
  void SendInfoBytes(std::uint32_t identifier, const std::vector<std::uint8_t>& value);
  void SendPhaseRequest(std::uint32_t phaseId);
  void Goodbye(bool shutdown);

  // Ends an open job (OnAbortDoc first), then drops the connection.
  void Disconnect();
  void Flush();
  std::uint32_t GetPeerProcessId();
  std::uint32_t GetPeerSessionId();

  TQdPrnNotifyEvent OnStartDoc;
  TStartDoc2Event OnStartDoc2;
  TNotifyWriteDataEvent OnWriteData;
  TQdPrnNotifyEvent OnEndDoc;
  TQdPrnNotifyEvent OnAbortDoc;
  TGoodbyeEvent OnGoodbye;
  TPhaseRequestEvent OnPhaseRequest;
  TPrintStatusEvent OnPrintStatus;
  TQueryInfoDWORDEvent OnQueryInfoDWORD;
  TQueryInfoStringEvent OnQueryInfoString;
  TQueryInfoBytesEvent OnQueryInfoBytes;
  TReplyInfoDWORDEvent OnReplyInfoDWORD;
  TReplyInfoStringEvent OnReplyInfoString;
  TReplyInfoBytesEvent OnReplyInfoBytes;

 protected:
  // True when the message was handled.
  virtual bool DispatchMessage(const TQdPrnHeader& header) = 0;
  void SetPipe(TNamedPipeBase* pipe) { FNamedPipe = pipe; }
  TNamedPipeBase& Pipe();

  // The messages both halves take alike: goodbye, a job's messages and information replies;
  // false for the others.
  bool DispatchJobMessage(const TQdPrnHeader& header);
  // The reactions both halves share, each reading the payload of a message whose header came.
  void ReceiveHello(const TQdPrnHeader& header, bool answer);
  void ReceiveGoodbye(const TQdPrnHeader& header);
  void ReceiveStartDoc(const TQdPrnHeader& header);
  void ReceiveWriteData(const TQdPrnHeader& header);
  void ReceiveEndDoc(const TQdPrnHeader& header);
  void ReceiveAbortDoc(const TQdPrnHeader& header);
  void ReceivePrintStatus(const TQdPrnHeader& header);
  void ReceiveQueryInfo(const TQdPrnHeader& header);
  void ReceiveReplyInfo(const TQdPrnHeader& header);
  void ReceivePhaseRequest(const TQdPrnHeader& header);

 private:
  void SendMessage(std::uint32_t id, const void* payload, std::uint32_t length);
  // Reads a payload of exactly `length` bytes (a zero-length message for 0).
  void ReceivePayload(void* buffer, std::uint32_t length);
  std::uint32_t ProcessNextMessage(const std::uint32_t* expected, std::size_t count);

  TNamedPipeBase* FNamedPipe = nullptr;
  std::vector<std::uint8_t> FBuffer;
  bool FDocStarted = false;
  std::uint32_t FPeerVersion = 0;
  bool FStateChecks = false;
};

}  // namespace halyard
