#include "wlt/wltHL7.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/Encoding.h"
#include "util/ebCmdLine.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltLog.h"
#include "wlt/wltServer.h"

namespace halyard {

namespace {

constexpr const char* kEmptyPayload = "empty payload.";
constexpr const char* kInvalidChar = "invalid char in payload at position %d (0x%.2x).";
constexpr const char* kIncompleteSend = "message send incomplete. (Expected: %d Sent: %d)";
constexpr const char* kBadAckLength = "bad ACK/NAK message length. (Expected: %d Received: %d)";
constexpr const char* kBadAck = "bad ACK/NAK message received.";
constexpr const char* kReadByteEOF = "Unable to read byte from socket";
constexpr const char* kFrameTooLong = "MLLP frame exceeds %d bytes";
constexpr const char* kBadMaxFrameSize = "MLLP frame size limit must be at least 1 byte (got %d)";
constexpr int kAckLength = 4;
constexpr std::size_t kFirstFrameCapacity = 1024;
// The largest frame block a sender keeps for its next frame.
constexpr std::size_t kKeptBlockCapacity = 64 * 1024;

bool MayBeSent(std::uint8_t byte) {
  return byte == 0x09 || byte == 0x0D || byte >= 0x20;
}

// Sixteen bytes as one vector (SSE2 on x86-64): the payload scans below check sixteen bytes
// per step; checking each byte on its own cost as much as the rest of a round trip.
using TByteVector = unsigned char __attribute__((vector_size(16)));

TByteVector LoadVector(const char* at) {
  TByteVector bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

bool AnyByteSet(TByteVector bytes) {
  std::uint64_t halves[2];
  std::memcpy(halves, &bytes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Whether every byte may be sent: none below 0x20 but tab and CR.
bool AllMayBeSent(std::string_view payload) {
  const char* at = payload.data();
  const char* end = at + payload.size();
  TByteVector refused{};
  for (; end - at >= 16; at += 16) {
    TByteVector bytes = LoadVector(at);
    refused |= reinterpret_cast<TByteVector>((bytes < 0x20) & (bytes != 0x09) & (bytes != 0x0D));
  }
  if (AnyByteSet(refused)) return false;
  for (; at < end; ++at)
    if (!MayBeSent(static_cast<std::uint8_t>(*at))) return false;
  return true;
}

// Text of ASCII bytes only is the same in Windows-1252 and in UTF-8, so most HL7 messages need
// no conversion.
bool IsAscii(std::string_view text) {
  const char* at = text.data();
  const char* end = at + text.size();
  TByteVector any{};
  for (; end - at >= 16; at += 16) any |= LoadVector(at);
  unsigned char tail = 0;
  for (; at < end; ++at) tail |= static_cast<unsigned char>(*at);
  return !AnyByteSet(any & 0x80) && tail < 0x80;
}

// Windows-1252 bytes of a listener's frame as the program's UTF-8 text, and back: ASCII as it
// is, anything else converted into `converted`.
const std::string& PayloadToText(const std::string& payload, std::string& converted) {
  if (IsAscii(payload)) return payload;
  converted = DecodeText(payload, teWindows1252);
  return converted;
}
const std::string& TextToPayload(const std::string& text, std::string& converted) {
  if (IsAscii(text)) return text;
  converted = EncodeText(text, teWindows1252);
  return converted;
}

void SendWhole(TwltConnection& connection, const std::string& block) {
  int sent = connection.Send(block.data(), static_cast<int>(block.size()));
  if (sent != static_cast<int>(block.size()))
    throw EHL7IncompleteSend(kIncompleteSend, {static_cast<int>(block.size()), sent});
}

// MLLPWriteFrame, building the frame in `block`, which a caller that writes frame after frame
// keeps so that a frame costs no allocation (KeepSmall gives a large one back).
void WriteFrame(TwltConnection& connection, const std::string& payload, std::string& block) {
  if (payload.empty()) throw EHL7BadPayload(kEmptyPayload);
  if (!AllMayBeSent(payload)) {
    for (std::size_t at = 0; at < payload.size(); ++at) {
      auto byte = static_cast<std::uint8_t>(payload[at]);
      if (!MayBeSent(byte))
        throw EHL7BadPayload(kInvalidChar, {static_cast<int>(at + 1), static_cast<int>(byte)});
    }
  }
  block.clear();
  block.reserve(payload.size() + 3);
  block += static_cast<char>(kMLLPStartBlock);
  block += payload;
  block += static_cast<char>(kMLLPEndBlock);
  block += static_cast<char>(kMLLPTrailer);
  SendWhole(connection, block);
}

// Gives back the storage of a kept frame block that grew past kKeptBlockCapacity.
void KeepSmall(std::string& block) {
  if (block.capacity() > kKeptBlockCapacity) std::string().swap(block);
}

using TClock = std::chrono::steady_clock;
using TDeadline = std::optional<TClock::time_point>;

// A receive whose wait ends later than a deadline by no more than this keeps its wait: setting
// the socket option costs a call, and the client's reply wait starts equal to its deadline.
constexpr int kDeadlineSlackMs = 20;

TDeadline DeadlineAfter(int ms) {
  if (ms <= 0) return std::nullopt;
  return TClock::now() + std::chrono::milliseconds(ms);
}

TDeadline EarlierOf(const TDeadline& one, const TDeadline& other) {
  if (!one) return other;
  if (!other) return one;
  return std::min(*one, *other);
}

// Milliseconds left until `deadline`, rounded up: 0 once it passed, -1 (no limit) without one.
int MsLeft(const TDeadline& deadline) {
  if (!deadline) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - TClock::now()).count();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max()));
}

// Reads single bytes through a text connection's buffer with one receive time-out for the whole
// read; the connection's own time-out comes back afterwards. Setting the socket option once per
// frame instead of once per byte keeps large frames cheap. A read without limit on a connection
// whose socket waits in slices (a listener's, see ServeConnection) keeps the socket's time-out
// and waits slice after slice, so it sets no option at all. A deadline bounds the reads as a
// whole: a peer that sends a byte now and then cannot stretch them.
class TByteReader {
 public:
  TByteReader(TwltTextConnection& connection, int timeoutMs)
      : FConnection(connection), FRemembered(connection.recv_timeout()), FTimeout(timeoutMs) {
    if (FTimeout == 0 && FRemembered > 0) {
      FSliced = true;
      FTimeout = FRemembered;
    } else if (FTimeout != FRemembered) {
      FConnection.SetRecvTimeout(FTimeout);
    }
  }
  ~TByteReader() {
    try {
      if (FTimeout != FRemembered && FConnection.HasTransport() &&
          FConnection.Transport().handle() != -1)
        FConnection.SetRecvTimeout(FRemembered);
    } catch (...) {
      // A connection that failed meanwhile keeps the time-out; nothing to restore on it.
    }
  }
  TByteReader(const TByteReader&) = delete;
  TByteReader& operator=(const TByteReader&) = delete;

  // The reads from now on end at `deadline` (none: only each receive's wait bounds them).
  void SetDeadline(const TDeadline& deadline) { FDeadline = deadline; }
  // Runs when a slice of a read without limit passes without a byte (once per such read); false
  // gives the read up.
  void SetOnQuiet(std::function<bool()> handler) { FOnQuiet = std::move(handler); }
  // False when the wait or the deadline passed without a byte.
  bool Next(std::uint8_t& byte) {
    for (;;) {
      if (!Buffered() && !FitWaitToDeadline()) return false;
      try {
        FConnection.read_buffer(&byte, 1);
        FOnQuiet = nullptr;
        return true;
      } catch (const EwltSocketError& e) {
        if (e.ErrNo() != kWSAETIMEDOUT) throw;
        if (!FSliced || MsLeft(FDeadline) == 0) return false;
        if (FOnQuiet && !std::exchange(FOnQuiet, nullptr)()) return false;
      } catch (const EwltTextSocketEOF&) {
        throw EwltSocketEOF(kReadByteEOF);
      }
    }
  }

 private:
  bool Buffered() const {
    const TwltTextBuffer& buffered = FConnection.InBuffer();
    return buffered.Allocated() && buffered.BufPos < buffered.BufEnd;
  }
  // False once the deadline passed; otherwise a receive that would wait past it waits only for
  // what is left.
  bool FitWaitToDeadline() {
    const int left = MsLeft(FDeadline);
    if (left < 0) return true;
    if (left == 0) return false;
    if (FTimeout == 0 || FTimeout > left + kDeadlineSlackMs) {
      FTimeout = left;
      FConnection.SetRecvTimeout(left);
    }
    return true;
  }

  TwltTextConnection& FConnection;
  int FRemembered;
  int FTimeout;
  bool FSliced = false;
  TDeadline FDeadline;
  std::function<bool()> FOnQuiet;
};

// How one frame is waited for.
struct TFrameWait {
  int ReceiveMs = 0;    // one receive's wait; 0: the socket's own (slices for a listener)
  TDeadline StartBy;    // the start byte comes by then (a listener's idle limit)
  TDeadline EndBy;      // the whole frame comes by then (a client's reply wait)
  int FrameMs = 0;      // the frame ends within this of its start byte; 0: no limit
  bool IdleWhenQuiet = false;
};

// Waits for the next frame of a listener's connection with a limit: false when `timeoutMs`
// passes without data.
bool AwaitFrame(TwltTextConnection& connection, int timeoutMs) {
  const TwltTextBuffer& buffered = connection.InBuffer();
  if (buffered.BufPos < buffered.BufEnd) return true;
  return connection.Readable(timeoutMs);
}

// Waits for data on a listener's connection that holds no read buffer (a new one, or one that
// went idle), so that a quiet connection never holds one: after a slice without data the
// connection is told it is idle. False when `startBy` passes first.
bool AwaitDataUnbuffered(TwltTextConnection& connection, int sliceMs, const TDeadline& startBy) {
  const int left = MsLeft(startBy);
  if (left >= 0 && left <= sliceMs) return connection.Transport().Readable(left);
  if (connection.Transport().Readable(sliceMs)) return true;
  connection.idle();
  return connection.Transport().Readable(MsLeft(startBy));
}

// MLLPReadFrame with the waits of `wait`; with IdleWhenQuiet, a connection that waits in slices
// and stays quiet for a slice before the start byte frees its buffers (a listener may hold many
// idle connections) and then waits for data without holding them.
bool ReadFrame(TwltTextConnection& connection, const TFrameWait& wait, int maxFrameSize,
               std::string& payload) {
  // The payload is collected in place (its capacity serves frame after frame) and is left empty
  // unless the whole frame came.
  payload.clear();
  struct TEmptyUnlessWhole {
    std::string& Payload;
    bool Whole = false;
    ~TEmptyUnlessWhole() {
      if (!Whole) Payload.clear();
    }
  } result{payload};
  TByteReader reader(connection, wait.ReceiveMs);
  reader.SetDeadline(EarlierOf(wait.StartBy, wait.EndBy));
  if (wait.IdleWhenQuiet) {
    reader.SetOnQuiet([&connection, &wait] {
      connection.idle();
      return connection.Transport().Readable(MsLeft(wait.StartBy));
    });
  }
  std::uint8_t byte = 0;
  if (!reader.Next(byte) || byte != kMLLPStartBlock) return false;
  reader.SetDeadline(EarlierOf(wait.EndBy, DeadlineAfter(wait.FrameMs)));
  if (payload.capacity() < kFirstFrameCapacity) payload.reserve(kFirstFrameCapacity);
  auto tooLong = [&](std::size_t more) {
    if (static_cast<long long>(payload.size() + more) <= maxFrameSize) return false;
    LogFmt(kFrameTooLong, {maxFrameSize});
    return true;
  };
  for (;;) {
    // The bytes already buffered are taken up to the end byte in one step; an empty buffer is
    // refilled by a single-byte read within the time-out.
    const TwltTextBuffer& buffered = connection.InBuffer();
    int available = buffered.Allocated() ? buffered.BufEnd - buffered.BufPos : 0;
    if (available > 0) {
      const char* at = buffered.buffer.get() + buffered.BufPos;
      const void* end = std::memchr(at, kMLLPEndBlock, static_cast<std::size_t>(available));
      auto take = static_cast<std::size_t>(end != nullptr ? static_cast<const char*>(end) - at
                                                          : available);
      if (tooLong(take)) return false;
      std::size_t had = payload.size();
      payload.resize(had + take);
      if (take > 0) connection.read_buffer(payload.data() + had, static_cast<int>(take));
      if (end == nullptr) continue;
    }
    if (!reader.Next(byte)) return false;
    if (byte == kMLLPEndBlock) break;
    if (tooLong(1)) return false;
    payload += static_cast<char>(byte);
  }
  if (!reader.Next(byte) || byte != kMLLPTrailer || payload.empty()) return false;
  result.Whole = true;
  return true;
}

// MLLPReadAck, the four bytes coming by `deadline`.
bool ReadAck(TwltTextConnection& connection, int timeoutMs, const TDeadline& deadline) {
  TByteReader reader(connection, timeoutMs);
  reader.SetDeadline(deadline);
  char block[kAckLength];
  int received = 0;
  try {
    std::uint8_t byte = 0;
    while (received < kAckLength && reader.Next(byte)) block[received++] = static_cast<char>(byte);
  } catch (const EwltSocketEOF&) {
    // A peer that closes inside the block sent a short one.
  }
  if (received != kAckLength) throw EHL7CommunicationError(kBadAckLength, {kAckLength, received});
  if (std::string(block, kAckLength) == std::string(kMLLPAck, kAckLength)) return true;
  if (std::string(block, kAckLength) == std::string(kMLLPNak, kAckLength)) return false;
  throw EHL7CommunicationError(kBadAck);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frames and acknowledgements

void MLLPWriteFrame(TwltConnection& connection, const std::string& payload) {
  std::string block;
  WriteFrame(connection, payload, block);
}

bool MLLPReadFrame(TwltTextConnection& connection, int timeoutMs, int maxFrameSize,
                   std::string& payload) {
  TFrameWait wait;
  wait.ReceiveMs = timeoutMs;
  wait.EndBy = DeadlineAfter(timeoutMs);
  return ReadFrame(connection, wait, maxFrameSize, payload);
}

bool MLLPReadAck(TwltTextConnection& connection, int timeoutMs) {
  return ReadAck(connection, timeoutMs, DeadlineAfter(timeoutMs));
}

void MLLPWriteAck(TwltConnection& connection, bool acknowledged) {
  SendWhole(connection, std::string(acknowledged ? kMLLPAck : kMLLPNak, kAckLength));
}

// ---------------------------------------------------------------------------------------------
// TwltHL7_MLLP

TwltHL7_MLLP::TwltHL7_MLLP(TComponent* owner)
    : TComponent(owner), FPeerSessionLimit(TwltServerList::kMaxSessions / 4) {}

TwltHL7_MLLP::~TwltHL7_MLLP() {
  // The server's sessions run this component's handlers: they end before its members go.
  delete std::exchange(FServer, nullptr);
}

int TwltHL7_MLLP::RecvTimeout() const {
  if (FRecvTimeout >= 0) return FRecvTimeout;
  return FIsListener ? 0 : kMLLPClientRecvTimeout;
}

void TwltHL7_MLLP::SetMaxFrameSize(int bytes) {
  if (bytes < 1) throw EwltHL7(kBadMaxFrameSize, {bytes});
  FMaxFrameSize = bytes;
}

TwltTCPClientSession& TwltHL7_MLLP::Client() {
  if (FClient == nullptr) {
    std::lock_guard<std::mutex> guard(FAbortLock);
    FClient = new TwltTCPClientSession(this);
  }
  return *FClient;
}

TwltTCPServer& TwltHL7_MLLP::Server() {
  if (FServer == nullptr) FServer = new TwltTCPServer(this);
  return *FServer;
}

bool TwltHL7_MLLP::Connected() const {
  if (FIsListener) return FServer != nullptr && FServer->Active();
  return FClient != nullptr && FClient->Connected();
}

bool TwltHL7_MLLP::Going() {
  return FIsListener ? Server().Active() : Client().Connected();
}

void TwltHL7_MLLP::SetGoing(bool value) {
  bool going = Going();
  if (value && !going) Start();
  else if (!value && going) Stop();
}

TwltTransport* TwltHL7_MLLP::IOHandler() const {
  if (FIsListener) return FServer != nullptr ? FServer->IOHandler() : nullptr;
  return FClient != nullptr ? FClient->IOHandler() : nullptr;
}

void TwltHL7_MLLP::SetIOHandler(TwltTransport* transport) {
  if (FIsListener) {
    Server().SetIOHandler(transport);
    return;
  }
  TwltTCPClientSession& client = Client();
  std::lock_guard<std::mutex> guard(FAbortLock);
  client.SetIOHandler(transport);
}

void TwltHL7_MLLP::Start() {
  if (FIsListener) StartListener();
  else StartClient();
}

void TwltHL7_MLLP::StartClient() {
  FStatus = THL7ClientStatus::isConnecting;
  FAbortRequested.store(false, std::memory_order_release);
  TwltTCPClientSession& client = Client();
  client.SetHost(FAddress);
  client.SetPort(FPort);
  {
    // Setting a handler makes the connection's socket transport now, under the lock, so an
    // abort from another thread finds it made (Connect sets its own handler).
    std::lock_guard<std::mutex> guard(FAbortLock);
    client.Sess()->SetOnConnected({});
  }
  try {
    client.Connect();
    // The reply time-out stays on the socket, so reading a frame sets no option.
    client.Sess()->SetRecvTimeout(RecvTimeout());
  } catch (const EwltSocketError&) {
    FStatus = THL7ClientStatus::isNotConnected;
    return;
  }
  FStatus = THL7ClientStatus::isConnected;
}

void TwltHL7_MLLP::StartListener() {
  TwltTCPServer& server = Server();
  server.SetDefaultIP(FAddress);
  server.SetDefaultPort(FPort);
  server.SetConnectionClass([] { return new TwltTextConnection(); });
  server.SetPeerSessionLimit(FPeerSessionLimit);
  server.OnExecute = [this](TwltTCPServerSession& session) {
    if (auto* connection = dynamic_cast<TwltTextConnection*>(session.connection()))
      ServeConnection(*connection);
  };
  server.SetActive(true);
  FStatus = THL7ClientStatus::isNotConnected;
}

void TwltHL7_MLLP::Stop() {
  if (FIsListener) {
    if (FServer != nullptr) FServer->SetActive(false);
  } else if (FClient != nullptr) {
    FClient->Disconnect();
  }
  FStatus = THL7ClientStatus::isStopped;
}

void TwltHL7_MLLP::AbortClient() {
  std::lock_guard<std::mutex> guard(FAbortLock);
  FAbortRequested.store(true, std::memory_order_release);
  if (FClient != nullptr) FClient->AbortSession();
}

void TwltHL7_MLLP::SynchronousSend(const std::string& request, std::string& response) {
  response.clear();
  FLastSendCompleted = false;
  TwltTextConnection& connection = *Client().Sess();
  WriteFrame(connection, request, FSendBlock);
  KeepSmall(FSendBlock);
  if (FHandleAckNak) {
    bool acknowledged = MLLPReadAck(connection, RecvTimeout());
    if (OnAcknowledge) OnAcknowledge(*this, connection, acknowledged);
  }
  FReplyDeadline = DeadlineAfter(RecvTimeout());
  ReadReply(connection, response);
}

void TwltHL7_MLLP::ReadNextReply(std::string& response) {
  response.clear();
  FLastSendCompleted = false;
  ReadReply(*Client().Sess(), response);
}

void TwltHL7_MLLP::ReadReply(TwltTextConnection& connection, std::string& response) {
  // One deadline for the whole reply: a peer that trickles its bytes is cut off at it.
  TFrameWait wait;
  wait.ReceiveMs = RecvTimeout();
  wait.EndBy = FReplyDeadline;
  if (ReadFrame(connection, wait, FMaxFrameSize, response)) {
    if (FHandleAckNak) MLLPWriteAck(connection, true);
    FLastSendCompleted = true;
    return;
  }
  // What the peer sends late would be read as the reply of the next request: the connection is
  // closed, and the owner starts it again before the next use.
  FStatus = THL7ClientStatus::isUnusable;
  try {
    if (FHandleAckNak) MLLPWriteAck(connection, true);
  } catch (const EwltException&) {
    // The peer may be gone already; the connection is closed below in any case.
  }
  Client().Disconnect();
}

void TwltHL7_MLLP::ServeConnection(TwltTextConnection& connection) {
  std::string reply;
  std::string payload;
  std::string converted;
  std::string frame;
  // Without a limit the connection waits for frames in slices on the socket itself: a busy
  // connection sleeps in its receive (no poll before every frame), and one that stays quiet for
  // a slice gives its buffers back and waits for data without them.
  const bool sliced = RecvTimeout() == 0;
  if (sliced) connection.SetRecvTimeout(FIdleSlice);
  TFrameWait wait;
  wait.ReceiveMs = RecvTimeout();
  wait.FrameMs = FFrameTimeout;
  wait.IdleWhenQuiet = sliced;
  for (;;) {
    // The idle limit runs from the end of the previous exchange.
    wait.StartBy = DeadlineAfter(FIdleTimeout);
    if (!sliced) {
      const int idleLeft = MsLeft(wait.StartBy);
      const int await = idleLeft < 0 ? RecvTimeout() : std::min(RecvTimeout(), idleLeft);
      if (!AwaitFrame(connection, await)) break;
    } else if (!connection.InBuffer().Allocated()) {
      if (!AwaitDataUnbuffered(connection, FIdleSlice, wait.StartBy)) break;
    }
    if (!ReadFrame(connection, wait, FMaxFrameSize, payload)) break;
    bool handled = false;
    if (OnReceiveMessage)
      OnReceiveMessage(*this, connection, PayloadToText(payload, converted), handled, reply);
    if (FHandleAckNak) MLLPWriteAck(connection, handled);
    if (handled) {
      WriteFrame(connection, TextToPayload(reply, converted), frame);
      KeepSmall(frame);
      if (FHandleAckNak) {
        // A peer that never acknowledges is given up like one that never ends its frame.
        const int ackWait = RecvTimeout() > 0 ? RecvTimeout() : FFrameTimeout;
        bool acknowledged = ReadAck(connection, RecvTimeout(), DeadlineAfter(ackWait));
        if (OnAcknowledge) OnAcknowledge(*this, connection, acknowledged);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The HL7 logging flag

namespace {
std::atomic<bool> gHL7LogFlag{false};
}  // namespace

bool HL7LogFlag() { return gHL7LogFlag.load(std::memory_order_relaxed); }

void SetHL7LogFlag(bool on) { gHL7LogFlag.store(on, std::memory_order_relaxed); }

void ReadHL7LogSwitch() { SetHL7LogFlag(HasCmdLineSwitch(kLogHL7Switch)); }

}  // namespace halyard
