/*
 * Stacks the layers that move bytes over a transport: a virtual transport that forwards to the one
 * below, a connection with blocking transfers of buffers, integers and streams, and an
 * asynchronous connection with an input and an output buffer. The blocking transfers move the full
 * count or throw. The asynchronous ones move what they can and report how far they came; progress
 * stays in the buffers and in the caller's string, index or stream, so the caller has to come back
 * with the same ones. Blocking integer and stream reads flush first, so that a pending request
 * leaves before its answer is awaited.
 */
#include "wlt/wltConnection.h"

#include <algorithm>
#include <cstring>

#include "core/Encoding.h"
#include "core/Streams.h"
#include "wlt/wltLog.h"

namespace halyard {

namespace {

constexpr const char* kTransportUnassigned = "%s.Transport is unassigned - not connected";
constexpr const char* kBufferReadEOF = "EOF or WOULDBLOCK on buffer read.";
constexpr const char* kWriteBufferShort = "write_buffer did not send all data.";
constexpr const char* kWriteStreamShort = "write_stream did not send all data.";
constexpr const char* kStreamReadEOF = "EOF or WOULDBLOCK on stream read.";
constexpr const char* kDisconnectError = "socket error on disconnect ignored.";

constexpr int kBlockSize = 16384;
constexpr int kIdleSplitMs = 5000;
constexpr std::size_t kFirstAsyncLineCapacity = 256;

// Shifting makes the result independent of the host's byte order. The value 258 becomes 0, 0, 1, 2
// with bigEndian and 2, 1, 0, 0 without.
void PutInt32(std::uint8_t* bytes, std::int32_t value, bool bigEndian) {
  auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    int shift = bigEndian ? 24 - 8 * i : 8 * i;
    bytes[i] = static_cast<std::uint8_t>(bits >> shift);
  }
}

std::int32_t GetInt32(const std::uint8_t* bytes, bool bigEndian) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    int shift = bigEndian ? 24 - 8 * i : 8 * i;
    // Widened to unsigned first: as a plain int, a byte of 128 or more shifted by 24 would run
    // into the sign bit.
    bits |= std::uint32_t{bytes[i]} << shift;
  }
  return static_cast<std::int32_t>(bits);
}

// Appends `byte` to a line collected by the asynchronous and text readers: CR is dropped, other
// bytes are kept while the line is shorter than maxlen (0: no limit). Answers false for a byte
// dropped for maxlen.
bool AppendLineByte(std::string& line, char byte, int maxlen) {
  // Answers true, so a CR past maxlen is not reported as a lost byte.
  if (byte == '\r') return true;
  if (maxlen == 0 || static_cast<int>(line.size()) < maxlen) {
    // Doubling keeps a long line, which grows byte by byte, from being reallocated at each append.
    if (line.size() == line.capacity()) line.reserve(line.capacity() * 2);
    line.push_back(byte);
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TwltVirtualTransport

TwltTransport& TwltVirtualTransport::Transport() const {
  // Calls that cannot work without a transport come through here and throw with the object's class
  // name. Closing, disconnecting, aborting and the like test the pointer themselves and do nothing
  // when it is null.
  if (FTransport == nullptr) throw EwltException(kTransportUnassigned, {ClassName()});
  return *FTransport;
}

void TwltVirtualTransport::Notification(TComponent* component, TOperation operation) {
  TwltTransport::Notification(component, operation);
  // A removal outside this object's own destruction leaves the pointer alone, because the
  // transport may merely be changing owner: Attach sets it first and moves the ownership
  // afterwards.
  if (operation == TOperation::opRemove && component == FTransport && Destroying())
    FTransport = nullptr;
}

void TwltVirtualTransport::SetAsync(bool value) {
  Transport().SetAsync(value);
}

void TwltVirtualTransport::SetConnectTimeout(int ms) {
  // The base setter runs first, so it has taken effect even when Transport() then throws for want
  // of a transport. The receive and send time-outs work the same way.
  TwltTransport::SetConnectTimeout(ms);
  Transport().SetConnectTimeout(ms);
}

void TwltVirtualTransport::SetOnConnected(TNotifyTransport handler) {
  Transport().SetOnConnected(std::move(handler));
}

void TwltVirtualTransport::SetRecvTimeout(int ms) {
  TwltTransport::SetRecvTimeout(ms);
  Transport().SetRecvTimeout(ms);
}

void TwltVirtualTransport::SetSendTimeout(int ms) {
  TwltTransport::SetSendTimeout(ms);
  Transport().SetSendTimeout(ms);
}

bool TwltVirtualTransport::Connected() const {
  return FTransport != nullptr && FTransport->Connected();
}

int TwltVirtualTransport::handle() const {
  // readln_async takes -1 as the end of the input.
  return FTransport != nullptr ? FTransport->handle() : -1;
}

TRef<IwltTransportLog> TwltVirtualTransport::Log() const {
  return FTransport != nullptr ? FTransport->Log() : nullptr;
}

void TwltVirtualTransport::SetHandle(int value) {
  Transport().SetHandle(value);
}

void TwltVirtualTransport::SetKeepaliveTimeout(int seconds) {
  Transport().SetKeepaliveTimeout(seconds);
}

void TwltVirtualTransport::SetLog(TRef<IwltTransportLog> log) {
  if (FTransport != nullptr) FTransport->SetLog(std::move(log));
}

bool TwltVirtualTransport::Accept(TwltTransport& listener) {
  // The result replaces the pointer even when it is null, so a failed accept leaves this object
  // without a transport.
  FTransport = listener.AcceptTransport(this);
  return FTransport != nullptr;
}

TwltTransport* TwltVirtualTransport::AcceptConnection(TwltTransport& listener) {
  return Transport().AcceptConnection(listener);
}

TwltTransport* TwltVirtualTransport::QueueConnection(TwltTransport& listener) {
  return Transport().QueueConnection(listener);
}

void TwltVirtualTransport::AfterAccept() {
  if (FTransport != nullptr) FTransport->AfterAccept();
}

void TwltVirtualTransport::Close() {
  if (FTransport != nullptr) FTransport->Close();
}

void TwltVirtualTransport::Connect(const std::string& peerHost, int peerPort) {
  // Does nothing without a transport; TwltConnection::Connect makes sure of one before it comes
  // here.
  if (FTransport != nullptr) FTransport->Connect(peerHost, peerPort);
}

void TwltVirtualTransport::Disconnect() {
  if (FTransport != nullptr) FTransport->Disconnect();
}

void TwltVirtualTransport::Open() {
  if (FTransport != nullptr) FTransport->Open();
}

std::string TwltVirtualTransport::PeerIP() const {
  return Transport().PeerIP();
}

int TwltVirtualTransport::PeerPort() const {
  return Transport().PeerPort();
}

std::string TwltVirtualTransport::LocalIP() const {
  return Transport().LocalIP();
}

int TwltVirtualTransport::LocalPort() const {
  return Transport().LocalPort();
}

bool TwltVirtualTransport::Readable(int timeoutMs) {
  return Transport().Readable(timeoutMs);
}

int TwltVirtualTransport::Recv(void* buf, int len) {
  return Transport().Recv(buf, len);
}

int TwltVirtualTransport::Peek(void* buf, int len) {
  return Transport().Peek(buf, len);
}

bool TwltVirtualTransport::ReadableBreak(TwltTransport& breaker, int timeoutMs) {
  return Transport().ReadableBreak(breaker, timeoutMs);
}

bool TwltVirtualTransport::Writeable(int timeoutMs) {
  return Transport().Writeable(timeoutMs);
}

void TwltVirtualTransport::Reset() {
  if (FTransport != nullptr) FTransport->Reset();
}

int TwltVirtualTransport::Send(const void* buf, int len) {
  return Transport().Send(buf, len);
}

void TwltVirtualTransport::setsockopt(int level, int optname, const void* optval, int optlen) {
  Transport().setsockopt(level, optname, optval, optlen);
}

void TwltVirtualTransport::shutdown(int how) {
  Transport().shutdown(how);
}

void TwltVirtualTransport::Abort() {
  if (FTransport != nullptr) FTransport->Abort();
}

// ---------------------------------------------------------------------------------------------
// TwltConnection

void TwltConnection::EnsureTransport() {
  // The default is a TCP socket; a transport set earlier, such as a TLS one, is kept.
  if (!HasTransport()) SetTransport(new TwltTCPSocket(this));
}

void TwltConnection::Connect(const std::string& peerHost, int peerPort) {
  EnsureTransport();
  TwltVirtualTransport::Connect(peerHost, peerPort);
}

void TwltConnection::SetOnConnected(TNotifyTransport handler) {
  // The handler goes to the transport and not to this object, so one has to exist by now. A
  // transport put in later has not received it.
  EnsureTransport();
  TwltVirtualTransport::SetOnConnected(std::move(handler));
}

void TwltConnection::Close() {
  flush();
  TwltVirtualTransport::Close();
}

void TwltConnection::Disconnect() {
  if (HasTransport()) {
    // The flush fails when the peer is already gone. A socket error is logged and the disconnect
    // goes on; other exceptions still propagate.
    try {
      flush();
    } catch (const EwltSocketError& e) {
      LogValue(kDisconnectError, e.ErrNo());
    }
  }
  TwltVirtualTransport::Disconnect();
}

bool TwltConnection::Readable(int timeoutMs) {
  // Longer waits are split so that idle() runs once in between: 12000 waits 5000, calls idle() and
  // waits the remaining 7000. Up to 5000 there is a single wait.
  if (timeoutMs <= kIdleSplitMs) return Transport().Readable(timeoutMs);
  if (Transport().Readable(kIdleSplitMs)) return true;
  idle();
  return Transport().Readable(timeoutMs - kIdleSplitMs);
}

std::int32_t TwltConnection::ReadInteger(bool convert) {
  flush();
  std::uint8_t bytes[4];
  read_buffer(bytes, 4);
  // With convert the high byte comes first, as in network order; without it the low byte does,
  // whatever the host uses.
  return GetInt32(bytes, convert);
}

void TwltConnection::WriteInteger(std::int32_t value, bool convert) {
  std::uint8_t bytes[4];
  PutInt32(bytes, value, convert);
  write_buffer(bytes, 4);
  // With auto flush off, pending output waits for an explicit flush or for the next ReadInteger or
  // ReadStream.
  if (FAutoFlush) flush();
}

void TwltConnection::ReadStream(TStream& stream, std::int32_t byteCount, bool readUntilDisconnect) {
  flush();
  std::int64_t count = byteCount;
  // Here the peer sends the length ahead of the data, in the form WriteStream produces with
  // writeByteCount.
  if (count == -1 && !readUntilDisconnect) count = ReadInteger(true);
  if (count >= 0) {
    std::int64_t position = stream.Position();
    // The stream grows once, up front: position 10 and count 100 in a stream of 50 bytes give size
    // 110. Resizing may move the position, so it is put back.
    if (position + count > stream.Size()) {
      stream.SetSize(position + count);
      if (stream.Position() != position) stream.SetPosition(position);
    }
  }
  read_stream(stream, count);
}

void TwltConnection::read_buffer(void* buf, int count) {
  auto* bytes = static_cast<char*>(buf);
  int got = 0;
  while (got < count) {
    // One call may bring less than asked. If 3 of 4 bytes come, the next round asks for 1 byte at
    // offset 3.
    int n = Recv(bytes + got, count - got);
    if (n < 1) throw EwltSocketEOF(kBufferReadEOF);
    got += n;
  }
}

void TwltConnection::write_buffer(const void* buf, int count) {
  if (count <= 0) return;
  // A partial send counts as a failure; the rest is not tried again.
  if (Send(buf, count) != count) throw EwltSocketEOF(kWriteBufferShort);
}

void TwltConnection::read_stream(TStream& s, std::int64_t count) {
  if (count < 0) return;
  char block[kBlockSize];
  auto store = [&](int n) {
    std::int64_t written = s.Write(block, n);
    // A target that takes fewer bytes than were received ends the transfer, since the remainder
    // would be lost.
    if (written != n)
      throw EwltException(kWltReadStreamShortWrite, {static_cast<long long>(written), n});
  };
  // Zero reads until the peer closes, so a Recv of 0 is the normal end here, while in the counted
  // loop below it is an error.
  if (count == 0) {
    for (;;) {
      int n = Recv(block, kBlockSize);
      if (n == 0) return;
      if (n < 0) throw EwltTextSocketEOF(kStreamReadEOF);
      store(n);
    }
  }
  while (count > 0) {
    // Asking for no more than what is left keeps the bytes of a following message in the
    // transport. A count of 20000 asks for at most 16384 and, once those came, for 3616.
    int n = Recv(block, static_cast<int>(std::min<std::int64_t>(count, kBlockSize)));
    if (n < 1) throw EwltTextSocketEOF(kStreamReadEOF);
    store(n);
    count -= n;
  }
}

void TwltConnection::write_stream(TStream& s, std::int64_t count) {
  char block[kBlockSize];
  while (count > 0) {
    int chunk = static_cast<int>(std::min<std::int64_t>(count, kBlockSize));
    std::int64_t got = s.Read(block, chunk);
    // A source that ends early is noticed before its chunk is sent, but earlier chunks are already
    // out.
    if (got != chunk)
      throw EwltException(kWltWriteStreamShortRead, {static_cast<long long>(got), chunk});
    int sent = Send(block, chunk);
    if (sent != chunk) throw EwltSocketEOF(kWriteStreamShort);
    count -= sent;
  }
}

void TwltConnection::WriteStream(TStream& stream, bool all, bool writeByteCount, std::int64_t size) {
  // Rewinding comes before the length is worked out. With size 0, a stream of 100 bytes at
  // position 40 sends 60 bytes, or all 100 when rewound.
  if (all) stream.SetPosition(0);
  std::int64_t length = size != 0 ? size : stream.Size() - stream.Position();
  if (writeByteCount) WriteInteger(static_cast<std::int32_t>(length), true);
  write_stream(stream, length);
  if (FAutoFlush) flush();
}

// ---------------------------------------------------------------------------------------------
// TAsyncBuffer and TwltAsyncConnection

int TAsyncBuffer::get(void* data, int len) {
  // Queued bytes lie from outp up to inp, and count is their number. Data does not wrap round;
  // both indices return to 0 when the last byte is taken. With 5 bytes queued from 0, a get of 3
  // leaves outp 3 and count 2, and the next get of 3 yields 2 and resets.
  int n = std::min(len, count);
  if (n <= 0) return 0;
  std::memcpy(data, buffer + outp, static_cast<std::size_t>(n));
  outp += n;
  count -= n;
  if (outp == inp) inp = outp = 0;
  return n;
}

int TAsyncBuffer::store(char*& bufp, int len) {
  int n = std::min(len, avail());
  // The room counts as queued before anything is in it, so the caller must fill it or take back
  // the unused part, as writestream_async does.
  bufp = buffer + inp;
  if (n <= 0) return 0;
  inp += n;
  count += n;
  return n;
}

int TAsyncBuffer::put(const void* data, int len) {
  char* at = nullptr;
  int n = store(at, len);
  if (n > 0) std::memcpy(at, data, static_cast<std::size_t>(n));
  return n;
}

int TAsyncBuffer::recv(TwltTransport& transport) {
  // A full buffer answers -1 and not 0, because the readers take 0 for the end of the input.
  if (avail() <= 0) return -1;
  int n = transport.Recv(buffer + inp, avail());
  if (n > 0) {
    inp += n;
    count += n;
  }
  return n;
}

int TAsyncBuffer::send(TwltTransport& transport) {
  if (count <= 0) return 0;
  int n = transport.Send(buffer + outp, count);
  // After a partial send the rest stays queued from outp on; a failed one changes nothing.
  if (n > 0) {
    outp += n;
    count -= n;
    if (outp == inp) inp = outp = 0;
  }
  return n;
}

void TwltAsyncConnection::Disconnect() {
  TwltConnection::Disconnect();
  // Leftover bytes and the end mark belong to the old connection and must not show up in the next.
  inbuf.init();
  outbuf.init();
  Feof = false;
}

bool TwltAsyncConnection::readln_async(std::string& s, int maxlen) {
  if (s.empty()) s.reserve(kFirstAsyncLineCapacity);
  for (;;) {
    if (inbuf.count == 0) {
      if (inbuf.recv(*this) == 0) Feof = true;
      if (handle() == -1) Feof = true;
    }
    char byte;
    // Nothing is buffered for now. The part read so far stays in s, so if "ab" came first and "c"
    // with a line feed later, the second call completes "abc". The caller looks at Feof to tell a
    // pause from the end.
    if (inbuf.get(&byte, 1) == 0) return false;
    if (byte == '\n') return true;
    // The result is ignored: bytes past maxlen are consumed and dropped, and the line still ends
    // at its line feed.
    AppendLineByte(s, byte, maxlen);
  }
}

bool TwltAsyncConnection::readln_async_text(std::string& s, int maxlen) {
  // Each byte stands for the character with its code.
  std::string bytes = EncodeText(s, teLatin1);
  bool done = readln_async(bytes, maxlen);
  s = DecodeText(bytes, teLatin1);
  return done;
}

bool TwltAsyncConnection::read_async(std::string& s, int maxlen) {
  // The limit is the total length of s, including what earlier calls collected: with maxlen 10 and
  // 4 bytes present, 6 more are wanted.
  while (static_cast<int>(s.size()) < maxlen) {
    if (inbuf.count == 0 && inbuf.recv(*this) == 0) Feof = true;
    char block[TAsyncBuffer::kSize];
    int want = std::min(maxlen - static_cast<int>(s.size()), TAsyncBuffer::kSize);
    int n = inbuf.get(block, want);
    if (n == 0) return false;
    s.append(block, static_cast<std::size_t>(n));
  }
  return true;
}

bool TwltAsyncConnection::read_async_text(std::string& s, int maxlen) {
  // The text is turned back into bytes first, so maxlen counts encoded bytes and not characters.
  std::string bytes = EncodeText(s, teANSI);
  bool done = read_async(bytes, maxlen);
  s = DecodeText(bytes, teANSI);
  return done;
}

bool TwltAsyncConnection::write_async(const std::string& s, int& index) {
  if (s.empty()) return false;
  while (index < static_cast<int>(s.size())) {
    // Sent just when the buffer is full, so small writes gather until flush_async.
    if (outbuf.avail() == 0) outbuf.send(*this);
    int n = outbuf.put(s.data() + index, static_cast<int>(s.size()) - index);
    // The index already stands past the queued part, so a later call with the same string resumes
    // there. A true result means queued, not yet sent.
    if (n == 0) return false;
    index += n;
  }
  return true;
}

bool TwltAsyncConnection::write_async_text(const std::string& s, int& index) {
  // The index counts bytes of the encoded text, so it is no character position in s.
  return write_async(EncodeText(s, teANSI), index);
}

bool TwltAsyncConnection::flush_async() {
  // Makes a single attempt; false means bytes are left and the caller has to call again.
  if (outbuf.count > 0) outbuf.send(*this);
  return outbuf.count == 0;
}

std::int64_t TwltAsyncConnection::writestream_async(TStream& s, std::int64_t count) {
  std::int64_t queued = 0;
  while (count > 0) {
    if (outbuf.avail() == 0) outbuf.send(*this);
    char* at = nullptr;
    // The stream is read straight into the buffer without a copy between. The cap is applied
    // before the cast, so a count beyond int is not cut off.
    int reserved = outbuf.store(at, static_cast<int>(std::min<std::int64_t>(count, TAsyncBuffer::kSize)));
    if (reserved == 0) break;
    auto got = static_cast<int>(s.Read(at, reserved));
    // Only the bytes actually read stay queued.
    outbuf.inp -= reserved - got;
    outbuf.count -= reserved - got;
    if (got <= 0) break;
    count -= got;
    queued += got;
  }
  // Counts what was taken from the stream, part of which may still wait in the buffer. The caller
  // subtracts it from count for the next call, as the stream has moved on.
  return queued;
}

}  // namespace halyard
