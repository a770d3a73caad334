#include "wlt/wltTextConnection.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Encoding.h"
#include "core/FailureKit.h"
#include "core/Streams.h"
#include "wlt/wltLog.h"

namespace halyard {

namespace {

constexpr const char* kTextReadError = "error on text read transport";
constexpr const char* kIncompleteSend = "text WriteBuffer transport -  Incomplete Send";
constexpr const char* kStreamEOF = "EOF on stream read.";
constexpr const char* kReadchByteEOF = "Unable to read byte from socket";
constexpr const char* kReadchTextEOF = "readch";
constexpr const char* kIdleMessage = "connection %s:%d has become idle.  deallocating buffers.";
constexpr const char* kCRLF = "\r\n";

constexpr std::size_t kFirstLineCapacity = 1024;
constexpr int kBase64Block = 4047;
constexpr int kBase64LineLength = 76;
constexpr int kQPBlock = 4096;
constexpr int kQPSoftBreakAt = 75;
constexpr int kQPEncodedBreakAt = 72;
constexpr int kSevenBitLineLength = 76;
constexpr const char* kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr const char* kUpperHex = "0123456789ABCDEF";

// Reads a stream in blocks and lets the encoder look one byte ahead across block ends.
class TBlockReader {
 public:
  TBlockReader(TStream& stream, int blockSize) : FStream(stream), FBlock(blockSize) {}
  bool Next(std::uint8_t& byte) {
    if (!Fill()) return false;
    byte = static_cast<std::uint8_t>(FBlock[FPos++]);
    return true;
  }
  // The next byte without taking it; -1 at the end.
  int Peek() { return Fill() ? static_cast<std::uint8_t>(FBlock[FPos]) : -1; }

 private:
  bool Fill() {
    if (FPos < FEnd) return true;
    FEnd = static_cast<int>(FStream.Read(FBlock.data(), static_cast<std::int64_t>(FBlock.size())));
    FPos = 0;
    if (FEnd < 0) FEnd = 0;
    return FEnd > 0;
  }
  TStream& FStream;
  std::vector<char> FBlock;
  int FPos = 0;
  int FEnd = 0;
};

// Collects the output lines of encode_quoted_printable.
class TBodyLineWriter {
 public:
  explicit TBodyLineWriter(TwltTextConnection& connection) : FConnection(connection) {}
  int Length() const { return static_cast<int>(FLine.size()); }
  bool Empty() const { return FLine.empty(); }
  void Add(char ch) { FLine.push_back(ch); }
  void AddEncoded(std::uint8_t byte) {
    FLine.push_back('=');
    FLine.push_back(kUpperHex[byte >> 4]);
    FLine.push_back(kUpperHex[byte & 0xF]);
  }
  // A line that begins with "." gets a second one, so it is safe inside an SMTP DATA section.
  void Emit() {
    if (!FLine.empty() && FLine[0] == '.') FLine.insert(FLine.begin(), '.');
    FLine += kCRLF;
    FConnection.write_buffer(FLine.data(), static_cast<int>(FLine.size()));
    FLine.clear();
  }
  void SoftBreak() {
    FLine.push_back('=');
    Emit();
  }

 private:
  TwltTextConnection& FConnection;
  std::string FLine;
};

bool IsQPLiteral(std::uint8_t byte) {
  return (byte >= 0x21 && byte <= 0x2D) || (byte >= 0x2F && byte <= 0x3C) ||
         (byte >= 0x3E && byte <= 0x7E);
}

bool IsSevenBitKept(std::uint8_t byte) {
  return (byte >= 1 && byte <= 9) || byte == 11 || byte == 12 || (byte >= 14 && byte <= 127);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TwltTextBuffer

void TwltTextBuffer::init(TwltTransport* transport, bool isReader, int size) {
  Ftransport = transport;
  IsReader = isReader;
  BufSize = size != 0 ? size : kDefaultSize;
  BufPos = BufEnd = 0;
  buffer.reset();
}

void TwltTextBuffer::Alloc() {
  if (!buffer) buffer.reset(new char[static_cast<std::size_t>(BufSize)]);
}

void TwltTextBuffer::Reset() {
  Free();
  BufPos = BufEnd = 0;
}

void TwltTextBuffer::Close() {
  Flush();
  Free();
}

char* TwltTextBuffer::BufPtr(int& available, bool refresh) {
  Alloc();
  if (IsReader) {
    if (refresh && BufPos >= BufEnd) RecvFromTransport();
    available = BufEnd - BufPos;
  } else {
    if (refresh && BufPos >= BufSize) SendToTransport();
    available = BufSize - BufPos;
  }
  return buffer.get() + BufPos;
}

void TwltTextBuffer::RecvFromTransport() {
  Alloc();
  int n = Ftransport->Recv(buffer.get(), BufSize);
  if (n < 0) throw EwltSocketError(kTextReadError, SocketLastError(), errno);
  BufPos = 0;
  BufEnd = n;
}

void TwltTextBuffer::SendToTransport() {
  if (BufPos < 1) return;
  int sent = Ftransport->Send(buffer.get(), BufPos);
  if (sent != BufPos) throw EwltSocketError(kIncompleteSend, 0);
  BufPos = 0;
}

void TwltTextBuffer::Flush() {
  if (!IsReader) SendToTransport();
}

int TwltTextBuffer::DataAvail() {
  if (BufPos >= BufEnd) {
    int fd = Ftransport->handle();
    pollfd entry{fd, POLLIN, 0};
    if (fd != -1 && poll(&entry, 1, 0) > 0) RecvFromTransport();
  }
  return BufEnd - BufPos;
}

bool TwltTextBuffer::Eof() {
  int available = 0;
  BufPtr(available, true);
  return available == 0;
}

void TwltTextBuffer::Idle() {
  if (BufPos == BufEnd) Free();
}

int TwltTextBuffer::ReadBufferToString(std::string& s, int maxlen) {
  int n = BufEnd - BufPos;
  if (maxlen > 0) n = std::min(n, maxlen);
  if (n <= 0 || !buffer) {
    s.clear();
    return 0;
  }
  s.assign(buffer.get() + BufPos, static_cast<std::size_t>(n));
  BufPos += n;
  return n;
}

void TwltTextBuffer::WriteBuffer(const void* buf, int size) {
  const auto* bytes = static_cast<const char*>(buf);
  while (size > 0) {
    int room = 0;
    char* at = BufPtr(room, true);
    int n = std::min(room, size);
    std::memcpy(at, bytes, static_cast<std::size_t>(n));
    BufPos += n;
    bytes += n;
    size -= n;
  }
  if (BufPos >= BufSize) SendToTransport();
}

void TwltTextBuffer::Writeln(const std::string& s) {
  if (!s.empty()) WriteBuffer(s.data(), static_cast<int>(s.size()));
  WriteBuffer(kCRLF, 2);
}

// ---------------------------------------------------------------------------------------------
// TwltTextConnection

TwltTextConnection::TwltTextConnection(TComponent* owner) : TwltConnection(owner) {
  FCRLF = true;
  InitBuffers();
}

TwltTextConnection::~TwltTextConnection() {
  ResetBuffers();
}

void TwltTextConnection::InitBuffers() {
  inbuf.init(this, true, TwltTextBuffer::kDefaultSize);
  outbuf.init(this, false, TwltTextBuffer::kDefaultSize);
}

void TwltTextConnection::ResetBuffers() {
  inbuf.Reset();
  outbuf.Reset();
}

void TwltTextConnection::CloseBuffers() {
  // Closing goes on whatever the final flush met; the bytes it could not send are lost.
  RunWithoutRaising("TwltTextConnection.CloseBuffers", [&] { outbuf.Close(); });
  inbuf.Close();
}

void TwltTextConnection::Close() {
  CloseBuffers();
  TwltConnection::Close();
}

void TwltTextConnection::Disconnect() {
  TwltConnection::Disconnect();
  CloseBuffers();
  InitBuffers();
}

void TwltTextConnection::Reset() {
  ResetBuffers();
  TwltConnection::Reset();
}

void TwltTextConnection::flush() {
  outbuf.Flush();
}

void TwltTextConnection::idle() {
  LogFmt(kIdleMessage, {PeerIP(), PeerPort()});
  inbuf.Idle();
  outbuf.Idle();
}

void TwltTextConnection::read_buffer(void* buf, int count) {
  auto* bytes = static_cast<char*>(buf);
  while (count > 0) {
    int available = 0;
    char* at = inbuf.BufPtr(available, true);
    if (available == 0) throw EwltTextSocketEOF(kStreamEOF);
    int n = std::min(available, count);
    std::memcpy(bytes, at, static_cast<std::size_t>(n));
    inbuf.Consume(n);
    bytes += n;
    count -= n;
  }
}

void TwltTextConnection::read_stream(TStream& s, std::int64_t count) {
  if (count < 0) return;
  bool untilEnd = count == 0;
  while (untilEnd || count > 0) {
    int available = 0;
    char* at = inbuf.BufPtr(available, true);
    if (available == 0) {
      if (untilEnd) return;
      throw EwltTextSocketEOF(kStreamEOF);
    }
    int n = untilEnd ? available : static_cast<int>(std::min<std::int64_t>(available, count));
    std::int64_t written = s.Write(at, n);
    if (written != n)
      throw EwltException(kWltReadStreamShortWrite, {static_cast<long long>(written), n});
    inbuf.Consume(n);
    if (!untilEnd) count -= n;
  }
}

void TwltTextConnection::write_buffer(const void* buf, int count) {
  if (count > 0) outbuf.WriteBuffer(buf, count);
}

void TwltTextConnection::write_stream(TStream& s, std::int64_t count) {
  while (count > 0) {
    int room = 0;
    char* at = outbuf.BufPtr(room, true);
    int want = static_cast<int>(std::min<std::int64_t>(room, count));
    std::int64_t got = s.Read(at, want);
    if (got != want) throw EwltException(kWltWriteStreamShortRead, {static_cast<long long>(got), want});
    outbuf.BufPos += want;
    count -= want;
  }
  if (outbuf.BufPos >= outbuf.BufSize) outbuf.SendToTransport();
}

bool TwltTextConnection::readln(std::string& s, int maxlen) {
  s.clear();
  s.reserve(kFirstLineCapacity);
  bool result = true;
  for (;;) {
    int available = 0;
    char* window = inbuf.BufPtr(available, true);
    if (available == 0) break;
    char* lf = static_cast<char*>(std::memchr(window, '\n', static_cast<std::size_t>(available)));
    int scanned = lf != nullptr ? static_cast<int>(lf - window) : available;
    for (int i = 0; i < scanned; ++i) {
      char byte = window[i];
      if (byte == '\r') continue;
      if (maxlen == 0 || static_cast<int>(s.size()) < maxlen) s.push_back(byte);
      else result = false;
    }
    if (lf != nullptr) {
      inbuf.Consume(scanned + 1);
      break;
    }
    inbuf.Consume(scanned);
  }
  return result;
}

bool TwltTextConnection::readln_text(std::string& s, int maxlen) {
  std::string bytes;
  bool result = readln(bytes, maxlen);
  s = DecodeText(bytes, teANSI);
  return result;
}

bool TwltTextConnection::ReadByteWithin(std::uint8_t& ch, int timeoutMs,
                                        TwltTransport& timeoutOwner, const char* eofMessage) {
  int remembered = timeoutOwner.recv_timeout();
  SetRecvTimeout(timeoutMs);
  bool result = false;
  try {
    int available = 0;
    char* at = inbuf.BufPtr(available, true);
    if (available == 0) throw EwltSocketEOF(eofMessage);
    ch = static_cast<std::uint8_t>(*at);
    inbuf.Consume(1);
    result = true;
  } catch (const EwltSocketError& e) {
    if (e.ErrNo() != kWSAETIMEDOUT) {
      if (HasTransport() && Transport().handle() != -1) SetRecvTimeout(remembered);
      throw;
    }
  } catch (...) {
    if (HasTransport() && Transport().handle() != -1) SetRecvTimeout(remembered);
    throw;
  }
  if (HasTransport() && Transport().handle() != -1) SetRecvTimeout(remembered);
  return result;
}

bool TwltTextConnection::readch(std::uint8_t& ch, int timeoutMs) {
  return ReadByteWithin(ch, timeoutMs, Transport(), kReadchByteEOF);
}

bool TwltTextConnection::readch_text(char32_t& ch, int timeoutMs) {
  std::uint8_t byte = 0;
  bool result = ReadByteWithin(byte, timeoutMs, *this, kReadchTextEOF);
  if (result) ch = byte;
  return result;
}

void TwltTextConnection::read(std::string& s, int maxlen) {
  inbuf.ReadBufferToString(s, maxlen);
  char block[TwltTextBuffer::kDefaultSize];
  if (maxlen < 1) {
    int n = Recv(block, static_cast<int>(sizeof block));
    if (n > 0) s.append(block, static_cast<std::size_t>(n));
    return;
  }
  while (static_cast<int>(s.size()) < maxlen) {
    int want = std::min(maxlen - static_cast<int>(s.size()), static_cast<int>(sizeof block));
    int n = Recv(block, want);
    if (n <= 0) break;
    s.append(block, static_cast<std::size_t>(n));
  }
}

void TwltTextConnection::read_text(std::string& s, int maxlen) {
  std::string bytes;
  read(bytes, maxlen);
  s = DecodeText(bytes, teANSI);
}

bool TwltTextConnection::eof() {
  return inbuf.Eof();
}

bool TwltTextConnection::char_avail() {
  return inbuf.DataAvail() > 0;
}

void TwltTextConnection::write(const std::string& bytes) {
  if (!bytes.empty()) outbuf.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

void TwltTextConnection::write_text(const std::string& text) {
  write(EncodeText(text, teANSI));
}

void TwltTextConnection::writeln(const std::string& bytes) {
  outbuf.Writeln(bytes);
}

void TwltTextConnection::writeln_text(const std::string& text) {
  writeln(EncodeText(text, teANSI));
}

void TwltTextConnection::writech(char ch) {
  outbuf.WriteBuffer(&ch, 1);
  flush();
}

void TwltTextConnection::send_line(const std::string& value, bool word_break, int max_len) {
  // One byte per character in the system code page, so lengths count characters.
  std::string rest = EncodeText(value, teANSI);
  if (max_len < 1) max_len = 1;
  auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
  while (static_cast<int>(rest.size()) > max_len) {
    int cut = max_len;
    if (word_break) {
      int at = max_len - 1;
      while (at >= 0 && !blank(rest[static_cast<std::size_t>(at)])) --at;
      if (at >= 0) {
        int before = at;
        while (before > 0 && blank(rest[static_cast<std::size_t>(before - 1)])) --before;
        if (before > 0) cut = before;
      }
    }
    writeln(rest.substr(0, static_cast<std::size_t>(cut)));
    rest.erase(0, static_cast<std::size_t>(cut));
  }
  writeln(rest);
}

void TwltTextConnection::encode_base64(TStream& s) {
  std::vector<std::uint8_t> block(kBase64Block);
  std::string line;
  for (;;) {
    auto got = static_cast<int>(s.Read(block.data(), kBase64Block));
    if (got <= 0) return;
    for (int i = 0; i < got; i += 3) {
      int left = std::min(3, got - i);
      std::uint32_t group = std::uint32_t{block[i]} << 16;
      if (left > 1) group |= std::uint32_t{block[i + 1]} << 8;
      if (left > 2) group |= block[i + 2];
      line.push_back(kBase64Alphabet[(group >> 18) & 63]);
      line.push_back(kBase64Alphabet[(group >> 12) & 63]);
      line.push_back(left > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=');
      line.push_back(left > 2 ? kBase64Alphabet[group & 63] : '=');
      if (static_cast<int>(line.size()) >= kBase64LineLength || i + 3 >= got) {
        line += kCRLF;
        write_buffer(line.data(), static_cast<int>(line.size()));
        line.clear();
      }
    }
  }
}

void TwltTextConnection::encode_quoted_printable(TStream& s, bool quoted, bool is_binary) {
  TBlockReader reader(s, kQPBlock);
  TBodyLineWriter line(*this);
  std::uint8_t byte = 0;
  while (reader.Next(byte)) {
    int next = reader.Peek();
    if (quoted) {
      if (IsQPLiteral(byte)) {
        if (line.Length() == kQPSoftBreakAt) line.SoftBreak();
        line.Add(static_cast<char>(byte));
      } else if (byte == ' ' || byte == '\t') {
        if (line.Length() == kQPSoftBreakAt) line.SoftBreak();
        line.Add(static_cast<char>(byte));
        if (next == '\r' || next == '\n') line.SoftBreak();
      } else if (byte == '\r' && next == '\n' && !is_binary) {
        reader.Next(byte);
        line.Emit();
      } else {
        if (line.Length() >= kQPEncodedBreakAt) line.SoftBreak();
        line.AddEncoded(byte);
      }
    } else {
      if (IsSevenBitKept(byte)) {
        if (line.Length() == kSevenBitLineLength) line.Emit();
        line.Add(static_cast<char>(byte));
      } else if (byte == '\r') {
        if (next == '\n') {
          reader.Next(byte);
          line.Emit();
        }
      }
      // NUL, a bare LF and bytes 128 to 255 are dropped.
    }
  }
  if (!line.Empty()) {
    if (quoted) line.SoftBreak();
    else line.Emit();
  }
}

}  // namespace halyard
