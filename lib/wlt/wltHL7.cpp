#include "wlt/wltHL7.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "core/Encoding.h"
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
// A listener's connection that stays quiet this long gives its read buffer back.
constexpr int kIdleAfterMs = 5000;

bool MayBeSent(std::uint8_t byte) {
  return byte == 0x09 || byte == 0x0D || byte >= 0x20;
}

void SendWhole(TwltConnection& connection, const std::string& block) {
  int sent = connection.Send(block.data(), static_cast<int>(block.size()));
  if (sent != static_cast<int>(block.size()))
    throw EHL7IncompleteSend(kIncompleteSend, {static_cast<int>(block.size()), sent});
}

// Reads single bytes through a text connection's buffer with one receive time-out for the whole
// read; the connection's own time-out comes back afterwards. Setting the socket option once per
// frame instead of once per byte keeps large frames cheap.
class TByteReader {
 public:
  TByteReader(TwltTextConnection& connection, int timeoutMs)
      : FConnection(connection), FRemembered(connection.recv_timeout()), FTimeout(timeoutMs) {
    if (FTimeout != FRemembered) FConnection.SetRecvTimeout(FTimeout);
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

  // Changes the wait of the next reads.
  void SetTimeout(int timeoutMs) {
    if (timeoutMs == FTimeout) return;
    FTimeout = timeoutMs;
    FConnection.SetRecvTimeout(timeoutMs);
  }
  // False when the wait passed without a byte.
  bool Next(std::uint8_t& byte) {
    try {
      FConnection.read_buffer(&byte, 1);
      return true;
    } catch (const EwltSocketError& e) {
      if (e.ErrNo() != kWSAETIMEDOUT) throw;
      return false;
    } catch (const EwltTextSocketEOF&) {
      throw EwltSocketEOF(kReadByteEOF);
    }
  }

 private:
  TwltTextConnection& FConnection;
  int FRemembered;
  int FTimeout;
};

// Waits for the next frame of a listener's connection. A connection that holds no unread bytes
// and stays quiet frees its buffers (a listener may hold many idle connections); false when
// `timeoutMs` (0: no limit) passes without data.
bool AwaitFrame(TwltTextConnection& connection, int timeoutMs) {
  const TwltTextBuffer& buffered = connection.InBuffer();
  if (buffered.BufPos < buffered.BufEnd) return true;
  if (timeoutMs > 0) return connection.Readable(timeoutMs);
  if (!connection.Readable(kIdleAfterMs)) {
    connection.idle();
    connection.Readable(-1);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frames and acknowledgements

void MLLPWriteFrame(TwltConnection& connection, const std::string& payload) {
  if (payload.empty()) throw EHL7BadPayload(kEmptyPayload);
  for (std::size_t at = 0; at < payload.size(); ++at) {
    auto byte = static_cast<std::uint8_t>(payload[at]);
    if (!MayBeSent(byte))
      throw EHL7BadPayload(kInvalidChar, {static_cast<int>(at + 1), static_cast<int>(byte)});
  }
  std::string block;
  block.reserve(payload.size() + 3);
  block += static_cast<char>(kMLLPStartBlock);
  block += payload;
  block += static_cast<char>(kMLLPEndBlock);
  block += static_cast<char>(kMLLPTrailer);
  SendWhole(connection, block);
}

bool MLLPReadFrame(TwltTextConnection& connection, int timeoutMs, int maxFrameSize,
                   std::string& payload) {
  payload.clear();
  TByteReader reader(connection, timeoutMs);
  std::uint8_t byte = 0;
  if (!reader.Next(byte) || byte != kMLLPStartBlock) return false;
  std::string collected;
  collected.reserve(kFirstFrameCapacity);
  auto tooLong = [&](std::size_t more) {
    if (static_cast<long long>(collected.size() + more) <= maxFrameSize) return false;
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
      std::size_t had = collected.size();
      collected.resize(had + take);
      if (take > 0) connection.read_buffer(collected.data() + had, static_cast<int>(take));
      if (end == nullptr) continue;
    }
    if (!reader.Next(byte)) return false;
    if (byte == kMLLPEndBlock) break;
    if (tooLong(1)) return false;
    collected += static_cast<char>(byte);
  }
  if (!reader.Next(byte) || byte != kMLLPTrailer || collected.empty()) return false;
  payload = std::move(collected);
  return true;
}

bool MLLPReadAck(TwltTextConnection& connection, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  TByteReader reader(connection, timeoutMs);
  char block[kAckLength];
  int received = 0;
  try {
    while (received < kAckLength) {
      if (timeoutMs > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        reader.SetTimeout(static_cast<int>(left.count()));
      }
      std::uint8_t byte = 0;
      if (!reader.Next(byte)) break;
      block[received++] = static_cast<char>(byte);
    }
  } catch (const EwltSocketEOF&) {
    // A peer that closes inside the block sent a short one.
  }
  if (received != kAckLength) throw EHL7CommunicationError(kBadAckLength, {kAckLength, received});
  if (std::string(block, kAckLength) == std::string(kMLLPAck, kAckLength)) return true;
  if (std::string(block, kAckLength) == std::string(kMLLPNak, kAckLength)) return false;
  throw EHL7CommunicationError(kBadAck);
}

void MLLPWriteAck(TwltConnection& connection, bool acknowledged) {
  SendWhole(connection, std::string(acknowledged ? kMLLPAck : kMLLPNak, kAckLength));
}

// ---------------------------------------------------------------------------------------------
// TwltHL7_MLLP

TwltHL7_MLLP::TwltHL7_MLLP(TComponent* owner) : TComponent(owner) {}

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
  MLLPWriteFrame(connection, request);
  if (FHandleAckNak) {
    bool acknowledged = MLLPReadAck(connection, RecvTimeout());
    if (OnAcknowledge) OnAcknowledge(*this, connection, acknowledged);
  }
  bool whole = MLLPReadFrame(connection, RecvTimeout(), FMaxFrameSize, response);
  if (whole) {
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
  while (AwaitFrame(connection, RecvTimeout()) &&
         MLLPReadFrame(connection, RecvTimeout(), FMaxFrameSize, payload)) {
    bool handled = false;
    if (OnReceiveMessage)
      OnReceiveMessage(*this, connection, DecodeText(payload, teWindows1252), handled, reply);
    if (FHandleAckNak) MLLPWriteAck(connection, handled);
    if (handled) {
      MLLPWriteFrame(connection, EncodeText(reply, teWindows1252));
      if (FHandleAckNak) {
        bool acknowledged = MLLPReadAck(connection, RecvTimeout());
        if (OnAcknowledge) OnAcknowledge(*this, connection, acknowledged);
      }
    }
  }
}

}  // namespace halyard
