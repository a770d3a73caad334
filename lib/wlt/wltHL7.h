// HL7 version 2 over TCP with MLLP framing (start byte, message, end byte, carriage return), with
// the optional commit acknowledgements of MLLP release 2: a client that exchanges one request frame
// for one reply frame, and a listener that hands every frame it receives to an event.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/Component.h"
#include "wlt/wltClient.h"

namespace halyard {

class TwltTCPServer;

enum class THL7CommunicationMode { cmUnknown, cmSynchronous, cmAsynchronous, cmSingleThread };

// The component sets isStopped, isNotConnected, isConnecting and isConnected; isUnusable after
// a client exchange that did not complete; isWaitReconnect is left to callers.
enum class THL7ClientStatus {
  isStopped,
  isNotConnected,
  isConnecting,
  isWaitReconnect,
  isConnected,
  isUnusable
};

class TwltHL7_MLLP;
using TwltMessageReceiveEvent =
    std::function<void(TwltHL7_MLLP& sender, TwltConnection& connection, const std::string& msg,
                       bool& handled, std::string& reply)>;
using TwltMessageAckEvent =
    std::function<void(TwltHL7_MLLP& sender, TwltConnection& connection, bool acknowledged)>;

inline constexpr std::uint8_t kMLLPStartBlock = 0x0B;
inline constexpr std::uint8_t kMLLPEndBlock = 0x1C;
inline constexpr std::uint8_t kMLLPTrailer = 0x0D;
inline constexpr const char kMLLPAck[] = "\x0B\x06\x1C\x0D";
inline constexpr const char kMLLPNak[] = "\x0B\x15\x1C\x0D";
// A peer that never sends the end byte must not exhaust memory.
inline constexpr int kMLLPDefaultMaxFrameSize = 64 * 1024 * 1024;
// A client waits this long for a whole reply frame unless told otherwise; a listener waits for
// each byte without limit.
inline constexpr int kMLLPClientRecvTimeout = 60000;
// A listener closes a connection on which no frame starts within this long, and one whose frame
// does not end within this long of its start byte, unless told otherwise.
inline constexpr int kMLLPListenerIdleTimeout = 300000;
inline constexpr int kMLLPListenerFrameTimeout = 60000;
// A quiet listener's connection gives its read buffer back after this long.
inline constexpr int kMLLPListenerIdleSlice = 5000;

// The frame and acknowledgement routines of both roles (public for the fuzz target).
//
// Writes 0x0B, the payload, 0x1C, 0x0D in one Send. Raises EHL7BadPayload for an empty payload
// or one holding a byte outside tab, CR and 0x20..0xFF; EHL7IncompleteSend for a short write.
void MLLPWriteFrame(TwltConnection& connection, const std::string& payload);
// Reads one frame through the connection's buffer, waiting at most `timeoutMs` (0: no limit) for
// the whole frame. False, with an empty payload, for a time-out, a wrong start byte, a missing
// trailer, an empty frame or a payload longer than `maxFrameSize`; EwltSocketEOF "Unable to read
// byte from socket" at end of stream.
bool MLLPReadFrame(TwltTextConnection& connection, int timeoutMs, int maxFrameSize,
                   std::string& payload);
// Reads exactly four bytes through the connection's buffer within `timeoutMs` (0: no limit): true
// for an ACK, false for a NAK. Raises EHL7CommunicationError for fewer bytes (time-out or end of
// stream) or any other block.
bool MLLPReadAck(TwltTextConnection& connection, int timeoutMs);
void MLLPWriteAck(TwltConnection& connection, bool acknowledged);

class TwltHL7_MLLP : public TComponent {
 public:
  explicit TwltHL7_MLLP(TComponent* owner = nullptr);
  ~TwltHL7_MLLP() override;

  const std::string& Address() const { return FAddress; }
  void SetAddress(const std::string& value) { FAddress = value; }
  int Port() const { return FPort; }
  void SetPort(int value) { FPort = value; }
  bool IsListener() const { return FIsListener; }
  void SetIsListener(bool value) { FIsListener = value; }
  THL7CommunicationMode CommunicationMode() const { return FCommunicationMode; }
  void SetCommunicationMode(THL7CommunicationMode value) { FCommunicationMode = value; }
  bool HandleAckNak() const { return FHandleAckNak; }
  void SetHandleAckNak(bool value) { FHandleAckNak = value; }
  THL7ClientStatus Status() const { return FStatus; }
  // Client: the wait for a whole reply frame (60000 ms unless set); listener: the wait for each
  // byte of a frame (no limit, 0, unless set).
  int RecvTimeout() const;
  void SetRecvTimeout(int ms) { FRecvTimeout = ms; }
  // Listener: a connection on which no frame starts within IdleTimeout is closed, and so is one
  // whose frame does not end within FrameTimeout of its start byte (the wait for a commit
  // acknowledgement too, without a RecvTimeout). 0: no limit.
  int IdleTimeout() const { return FIdleTimeout; }
  void SetIdleTimeout(int ms) { FIdleTimeout = ms; }
  int FrameTimeout() const { return FFrameTimeout; }
  void SetFrameTimeout(int ms) { FFrameTimeout = ms; }
  // Listener: the most live sessions of one peer address, a quarter of the process's sessions
  // unless set (0: no limit); applied when the listener starts.
  int PeerSessionLimit() const { return FPeerSessionLimit; }
  void SetPeerSessionLimit(int sessions) { FPeerSessionLimit = sessions; }
  // Listener without a RecvTimeout: how long a connection waits in one receive, and stays quiet
  // before it gives its read buffer back (tests shorten it).
  void SetIdleSlice(int ms) { FIdleSlice = ms; }
  // The longest payload read; raises EwltHL7 for a value below 1.
  int MaxFrameSize() const { return FMaxFrameSize; }
  void SetMaxFrameSize(int bytes);
  // True when the last SynchronousSend wrote its frame, read a whole reply frame and finished
  // its acknowledgements, and no abort came since the client was last started; a client whose
  // exchange did not complete must not be reused.
  bool LastSendCompleted() const {
    return FLastSendCompleted && !FAbortRequested.load(std::memory_order_acquire);
  }

  TwltTCPClientSession& Client();
  TwltTCPServer& Server();
  // Listener: the server is active; client: the session is connected.
  bool Connected() const;
  bool Going();
  void SetGoing(bool value);
  TwltTransport* IOHandler() const;
  void SetIOHandler(TwltTransport* transport);

  TwltMessageReceiveEvent OnReceiveMessage;
  TwltMessageAckEvent OnAcknowledge;

  void Start();
  void Stop();
  // Client role: sends Request as one frame and gives the reply frame's payload in Response,
  // empty when none came within RecvTimeout; a failed reply marks the client unusable and closes
  // its connection.
  void SynchronousSend(const std::string& request, std::string& response);
  // Client role, after a completed SynchronousSend: the next frame the peer sends, within what is
  // left of that send's RecvTimeout; fails like SynchronousSend.
  void ReadNextReply(std::string& response);
  // Listener role: serves one accepted connection until a frame read fails. The server's session
  // threads run it. Without a RecvTimeout it waits for frames in its receive, in slices of
  // 5 s (the socket's receive time-out): a connection quiet for a slice gives its read buffer
  // back and waits for data without one.
  void ServeConnection(TwltTextConnection& connection);

 protected:
  // Breaks off a blocked client exchange from another thread: the socket is shut down, the
  // owning thread's call fails and that thread closes.
  void AbortClient();

 private:
  void StartClient();
  void StartListener();
  void ReadReply(TwltTextConnection& connection, std::string& response);

  std::string FAddress;
  TwltTCPClientSession* FClient = nullptr;
  THL7CommunicationMode FCommunicationMode = THL7CommunicationMode::cmUnknown;
  bool FHandleAckNak = false;
  bool FIsListener = true;
  int FPort = 0;
  TwltTCPServer* FServer = nullptr;
  THL7ClientStatus FStatus = THL7ClientStatus::isStopped;
  int FRecvTimeout = -1;  // -1: the role's default
  int FIdleTimeout = kMLLPListenerIdleTimeout;
  int FFrameTimeout = kMLLPListenerFrameTimeout;
  int FPeerSessionLimit;
  int FIdleSlice = kMLLPListenerIdleSlice;
  // The end of the current exchange's reply wait; none without a RecvTimeout.
  std::optional<std::chrono::steady_clock::time_point> FReplyDeadline;
  int FMaxFrameSize = kMLLPDefaultMaxFrameSize;
  bool FLastSendCompleted = false;
  std::string FSendBlock;  // the request frame, kept for the next one
  // Set from another thread by AbortClient; cleared when the client starts again.
  std::atomic<bool> FAbortRequested{false};
  // AbortClient runs on another thread: it reads the client session and the connection's
  // transport, which the owning thread makes and changes only under this lock.
  std::mutex FAbortLock;
};

// The HL7 logging flag: set at start from the command-line switch "LogHL7" (any letter case);
// while it is on, modules that change outgoing messages log each message they change.
inline constexpr const char* kLogHL7Switch = "LogHL7";
bool HL7LogFlag();
void SetHL7LogFlag(bool on);
// Sets the flag from the program's command line.
void ReadHL7LogSwitch();

}  // namespace halyard
