// Encoding, decoding and dispatch of the capture protocol's messages.
#include "capture/QDPrnProtocolBase.h"

#include <algorithm>
#include <cstring>

#include "capture/UNamedPipeCommon.h"
#include "core/Encoding.h"
#include "core/Exception.h"

namespace halyard {

namespace {

constexpr const char* kIncompatibleClient = "Incompatible client";
constexpr const char* kUnexpectedSize = "Unexpected size";
constexpr std::uint32_t kReplyInfoSize = 16;

void PutUInt32(std::uint8_t* target, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) target[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetUInt32(const std::uint8_t* source) {
  return static_cast<std::uint32_t>(source[0]) | static_cast<std::uint32_t>(source[1]) << 8 |
         static_cast<std::uint32_t>(source[2]) << 16 | static_cast<std::uint32_t>(source[3]) << 24;
}

std::string JoinIds(const std::uint32_t* ids, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    text += std::to_string(ids[i]);
  }
  return text;
}

void CheckIdentifier(std::uint32_t identifier) {
  if (identifier > kQdPrnLastIdentifier)
    throw EQDException("Identifier out of range %u", {identifier});
}

std::string Utf16LEBytes(const std::string& text) {
  const std::u16string units = Utf8ToUtf16(text);
  std::string bytes(units.size() * 2, '\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return bytes;
}

std::string TextOfUtf16LE(const std::string& bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                     static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
  return Utf16ToUtf8(units);
}

}  // namespace

TQdPrnProtocolBase::TQdPrnProtocolBase(int bufferSizeReceive) {
  HALYARD_ASSERT(bufferSizeReceive >= 1, "BufferSizeReceive must be greater than 0");
  FBuffer.resize(static_cast<std::size_t>(bufferSizeReceive));
}

TQdPrnProtocolBase::~TQdPrnProtocolBase() = default;

void TQdPrnProtocolBase::SetBufferSizeReceive(int value) {
  FBuffer.resize(static_cast<std::size_t>(std::max(value, 0)));
}

TNamedPipeBase& TQdPrnProtocolBase::Pipe() {
  HALYARD_ASSERT(FNamedPipe != nullptr, "The protocol has no pipe");
  return *FNamedPipe;
}

std::uint32_t TQdPrnProtocolBase::ProcessNextMessage() {
  return ProcessNextMessage(nullptr, 0);
}

std::uint32_t TQdPrnProtocolBase::ProcessNextMessage(std::uint32_t expected) {
  return ProcessNextMessage(&expected, 1);
}

std::uint32_t TQdPrnProtocolBase::ProcessNextMessage(const std::vector<std::uint32_t>& expected) {
  return ProcessNextMessage(expected.data(), expected.size());
}

std::uint32_t TQdPrnProtocolBase::ProcessNextMessage(const std::uint32_t* expected,
                                                     std::size_t count) {
  try {
    std::uint8_t bytes[kQdPrnHeaderSize];
    Pipe().ReceiveBuffer(bytes, kQdPrnHeaderSize);
    const TQdPrnHeader header{GetUInt32(bytes), GetUInt32(bytes + 4)};
    if (count > 0 && std::find(expected, expected + count, header.Id) == expected + count)
      throw EQDException("Unexpected message %u, expecting %s",
                         {header.Id, JoinIds(expected, count)});
    if (!DispatchMessage(header))
      throw EQDException("Unexpected message %d (%s). No dispatch handler.",
                         {static_cast<int>(header.Id), QdPrnMessageName(header.Id)});
    return header.Id;
  } catch (const EPipeError& e) {
    if (e.ErrorCode() != kPipeErrorBrokenPipe) {
      try {
        Disconnect();
      } catch (...) {
        // The failure that brought us here is the one to raise.
      }
    }
    throw;
  }
}

void TQdPrnProtocolBase::SendMessage(std::uint32_t id, const void* payload,
                                     std::uint32_t length) {
  std::uint8_t header[kQdPrnHeaderSize];
  PutUInt32(header, id);
  PutUInt32(header + 4, length);
  Pipe().SendMessages({{header, kQdPrnHeaderSize}, {payload, length}});
}

void TQdPrnProtocolBase::ReceivePayload(void* buffer, std::uint32_t length) {
  Pipe().ReceiveBuffer(buffer, length);
}

void TQdPrnProtocolBase::Hello(std::uint32_t version) {
  std::uint8_t payload[4];
  PutUInt32(payload, version);
  SendMessage(QDPRN_HELLO, payload, sizeof(payload));
}

void TQdPrnProtocolBase::StartDoc() {
  SendMessage(QDPRN_START_DOC, nullptr, 0);
  FDocStarted = true;
}

void TQdPrnProtocolBase::StartDoc2(std::uint32_t jobId) {
  std::uint8_t payload[4];
  PutUInt32(payload, jobId);
  SendMessage(QDPRN_START_DOC, payload, sizeof(payload));
  FDocStarted = true;
}

std::uint32_t TQdPrnProtocolBase::SendData(const void* buffer, std::uint32_t length) {
  if (FStateChecks && !FDocStarted) throw Exception("Unable to send data. Doc not started");
  std::uint8_t header[kQdPrnHeaderSize];
  PutUInt32(header, QDPRN_WRITE_DATA);
  PutUInt32(header + 4, 4);
  std::uint8_t payload[4];
  PutUInt32(payload, length);
  // The header, the payload and the data go in one write.
  return Pipe().SendMessages({{header, kQdPrnHeaderSize}, {payload, 4}, {buffer, length}});
}

void TQdPrnProtocolBase::EndDoc() {
  SendMessage(QDPRN_END_DOC, nullptr, 0);
  FDocStarted = false;
}

void TQdPrnProtocolBase::AbortDoc() {
  SendMessage(QDPRN_ABORT_DOC, nullptr, 0);
  FDocStarted = false;
}

void TQdPrnProtocolBase::SendPrintStatus(std::uint32_t jobId, std::uint32_t status) {
  if (FStateChecks && FDocStarted)
    throw Exception("Unable to send print status while Doc Started");
  std::uint8_t payload[8];
  PutUInt32(payload, jobId);
  PutUInt32(payload + 4, status);
  SendMessage(QDPRN_PRINT_STATUS, payload, sizeof(payload));
}

void TQdPrnProtocolBase::SendQueryInfo(std::uint32_t identifier) {
  std::uint8_t payload[4];
  PutUInt32(payload, identifier);
  SendMessage(QDPRN_QUERY_INFO, payload, sizeof(payload));
}

void TQdPrnProtocolBase::SendInfo(std::uint32_t identifier, std::uint32_t value) {
  std::uint8_t payload[kReplyInfoSize] = {};
  PutUInt32(payload, identifier);
  PutUInt32(payload + 8, value);
  SendMessage(QDPRN_REPLY_INFO, payload, sizeof(payload));
}

void TQdPrnProtocolBase::SendInfo(std::uint32_t identifier, const std::string& value) {
  const std::string bytes = Utf16LEBytes(value);
  SendInfo(identifier, static_cast<std::uint32_t>(bytes.size() / 2));
  Pipe().Send(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void TQdPrnProtocolBase::SendInfoBytes(std::uint32_t identifier,
                                       const std::vector<std::uint8_t>& value) {
  SendInfo(identifier, static_cast<std::uint32_t>(value.size()));
  Pipe().Send(value.data(), static_cast<std::uint32_t>(value.size()));
}

void TQdPrnProtocolBase::SendPhaseRequest(std::uint32_t phaseId) {
  std::uint8_t payload[4];
  PutUInt32(payload, phaseId);
  SendMessage(QDPRN_PHASE_REQUEST, payload, sizeof(payload));
}

void TQdPrnProtocolBase::Goodbye(bool shutdown) {
  const std::uint8_t payload = shutdown ? 1 : 0;
  SendMessage(QDPRN_GOODBYE, &payload, 1);
}

void TQdPrnProtocolBase::Disconnect() {
  if (FDocStarted) {
    FDocStarted = false;
    if (OnAbortDoc) OnAbortDoc(*this);
  }
  Pipe().Disconnect();
}

void TQdPrnProtocolBase::Flush() {
  Pipe().Flush();
}

std::uint32_t TQdPrnProtocolBase::GetPeerProcessId() {
  return Pipe().GetPeerProcessId();
}

std::uint32_t TQdPrnProtocolBase::GetPeerSessionId() {
  return Pipe().GetPeerSessionId();
}

// ---------------------------------------------------------------------------------------------
// Receiving

bool TQdPrnProtocolBase::DispatchJobMessage(const TQdPrnHeader& header) {
  switch (header.Id) {
    case QDPRN_GOODBYE:
      ReceiveGoodbye(header);
      return true;
    case QDPRN_START_DOC:
      ReceiveStartDoc(header);
      return true;
    case QDPRN_WRITE_DATA:
      ReceiveWriteData(header);
      return true;
    case QDPRN_END_DOC:
      ReceiveEndDoc(header);
      return true;
    case QDPRN_ABORT_DOC:
      ReceiveAbortDoc(header);
      return true;
    case QDPRN_REPLY_INFO:
      ReceiveReplyInfo(header);
      return true;
    default:
      return false;
  }
}

void TQdPrnProtocolBase::ReceiveHello(const TQdPrnHeader& header, bool answer) {
  std::uint8_t payload[4];
  if (header.Length != 4 || Pipe().Receive(payload, 4) < 4) throw Exception(kIncompatibleClient);
  if (GetUInt32(payload) != kQdPrnProtocolVersion) throw Exception("Incompatible client version");
  FPeerVersion = kQdPrnProtocolVersion;
  if (answer) Hello(kQdPrnProtocolVersion);
}

void TQdPrnProtocolBase::ReceiveGoodbye(const TQdPrnHeader& header) {
  FDocStarted = false;
  if (header.Length != 1) throw Exception(kUnexpectedSize);
  std::uint8_t flag = 0;
  if (Pipe().Receive(&flag, 1) == 0) throw Exception(kIncompatibleClient);
  if (OnGoodbye) OnGoodbye(*this, flag != 0);
}

void TQdPrnProtocolBase::ReceiveStartDoc(const TQdPrnHeader& header) {
  if (FDocStarted) throw Exception("Cannot process start doc, when doc already started.");
  if (header.Length == 0) {
    ReceivePayload(nullptr, 0);
    if (OnStartDoc) OnStartDoc(*this);
  } else if (header.Length == 4) {
    std::uint8_t payload[4];
    ReceivePayload(payload, 4);
    if (OnStartDoc2)
      OnStartDoc2(*this, GetUInt32(payload));
    else if (OnStartDoc)
      OnStartDoc(*this);
  } else {
    throw Exception(kUnexpectedSize);
  }
  FDocStarted = true;
}

void TQdPrnProtocolBase::ReceiveWriteData(const TQdPrnHeader& header) {
  if (!FDocStarted) throw Exception("Cannot process write data. Doc not started.");
  std::uint8_t payload[4];
  if (header.Length != 4 || Pipe().Receive(payload, 4) != 4) throw Exception(kUnexpectedSize);
  std::uint32_t remaining = GetUInt32(payload);
  do {
    const auto want = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(remaining, static_cast<std::uint64_t>(FBuffer.size())));
    const std::uint32_t got = Pipe().Receive(FBuffer.data(), want);
    if (OnWriteData) OnWriteData(*this, got == 0 ? nullptr : FBuffer.data(), got);
    // A data message shorter than announced: nothing more of this data is coming.
    if (got == 0 && remaining > 0) throw Exception(kUnexpectedSize);
    remaining -= got;
  } while (remaining > 0);
}

void TQdPrnProtocolBase::ReceiveEndDoc(const TQdPrnHeader& header) {
  if (!FDocStarted) throw Exception("Cannot process end doc. Doc not started.");
  FDocStarted = false;
  if (header.Length != 0) throw Exception(kUnexpectedSize);
  ReceivePayload(nullptr, 0);
  if (OnEndDoc) OnEndDoc(*this);
}

void TQdPrnProtocolBase::ReceiveAbortDoc(const TQdPrnHeader& header) {
  if (!FDocStarted) throw Exception("Cannot process abort doc. Doc not started.");
  if (header.Length != 0) throw Exception(kUnexpectedSize);
  ReceivePayload(nullptr, 0);
  if (OnAbortDoc) OnAbortDoc(*this);
  FDocStarted = false;
}

void TQdPrnProtocolBase::ReceivePrintStatus(const TQdPrnHeader& header) {
  if (header.Length != 8) throw Exception(kUnexpectedSize);
  std::uint8_t payload[8];
  ReceivePayload(payload, 8);
  if (OnPrintStatus) OnPrintStatus(*this, GetUInt32(payload), GetUInt32(payload + 4));
}

void TQdPrnProtocolBase::ReceiveQueryInfo(const TQdPrnHeader& header) {
  if (header.Length != 4) throw Exception(kUnexpectedSize);
  std::uint8_t payload[4];
  if (Pipe().Receive(payload, 4) < 4) throw Exception(kIncompatibleClient);
  const std::uint32_t identifier = GetUInt32(payload);
  CheckIdentifier(identifier);
  bool handled = false;
  std::uint32_t number = 0;
  std::string text;
  std::vector<std::uint8_t> bytes;
  const TQdPrnInfoKind kind = QdPrnIdentifierKind(identifier);
  switch (kind) {
    case TQdPrnInfoKind::Number:
      if (OnQueryInfoDWORD) OnQueryInfoDWORD(*this, handled, identifier, number);
      break;
    case TQdPrnInfoKind::Text:
      if (OnQueryInfoString) OnQueryInfoString(*this, handled, identifier, text);
      break;
    case TQdPrnInfoKind::Bytes:
      if (OnQueryInfoBytes) OnQueryInfoBytes(*this, handled, identifier, bytes);
      break;
    default:
      throw Exception("Unhandled QueryInfo type");
  }
  if (!handled) throw Exception("Unhandled identifier");
  if (kind == TQdPrnInfoKind::Number)
    SendInfo(identifier, number);
  else if (kind == TQdPrnInfoKind::Text)
    SendInfo(identifier, text);
  else
    SendInfoBytes(identifier, bytes);
}

void TQdPrnProtocolBase::ReceiveReplyInfo(const TQdPrnHeader& header) {
  if (header.Length != kReplyInfoSize) throw Exception(kUnexpectedSize);
  std::uint8_t payload[kReplyInfoSize];
  if (Pipe().Receive(payload, kReplyInfoSize) < kReplyInfoSize)
    throw Exception(kIncompatibleClient);
  const std::uint32_t identifier = GetUInt32(payload);
  const std::uint32_t value = GetUInt32(payload + 8);
  CheckIdentifier(identifier);
  switch (QdPrnIdentifierKind(identifier)) {
    case TQdPrnInfoKind::Number:
      if (OnReplyInfoDWORD) OnReplyInfoDWORD(*this, identifier, value);
      break;
    case TQdPrnInfoKind::Text: {
      // The length counts UTF-16 units; twice that may not fit 32 bits.
      if (value > 0x7FFFFFFFu) throw Exception(kUnexpectedSize);
      const std::string text = TextOfUtf16LE(Pipe().ReceiveBytes(value * 2));
      if (OnReplyInfoString) OnReplyInfoString(*this, identifier, text);
      break;
    }
    case TQdPrnInfoKind::Bytes: {
      const std::string data = Pipe().ReceiveBytes(value);
      if (OnReplyInfoBytes)
        OnReplyInfoBytes(*this, identifier, std::vector<std::uint8_t>(data.begin(), data.end()));
      break;
    }
    default:
      throw Exception("Unhandled QueryInfo type");
  }
}

void TQdPrnProtocolBase::ReceivePhaseRequest(const TQdPrnHeader& header) {
  if (header.Length != 4) throw Exception(kUnexpectedSize);
  std::uint8_t payload[4];
  ReceivePayload(payload, 4);
  if (OnPhaseRequest) OnPhaseRequest(*this, GetUInt32(payload));
}

}  // namespace halyard
