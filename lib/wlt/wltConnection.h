// Transports over a transport: the forwarding virtual transport, the connection with whole-buffer,
// integer and stream transfers, and the asynchronous connection with two fixed 16 KiB buffers for
// servers that drive non-blocking sockets line by line.
#pragma once

#include <cstdint>
#include <string>

#include "wlt/wltSocks.h"

namespace halyard {

class TStream;

// Messages the buffered and the text connection share.
inline constexpr const char* kWltReadStreamShortWrite =
    "read_stream: destination stream write failure read=%d expected=%d";
inline constexpr const char* kWltWriteStreamShortRead =
    "write_stream: source stream read failure read=%d expected=%d";

// Forwards every operation to an inner transport, which it does not own (ownership follows the
// component owner). Operations that need the inner transport raise EwltException
// "<class>.Transport is unassigned - not connected" without one.
class TwltVirtualTransport : public TwltTransport {
 public:
  explicit TwltVirtualTransport(TComponent* owner = nullptr) : TwltTransport(owner) {}

  virtual TwltTransport& Transport() const;
  virtual void SetTransport(TwltTransport* transport) { FTransport = transport; }
  bool HasTransport() const { return FTransport != nullptr; }

  void SetAsync(bool value) override;
  void SetConnectTimeout(int ms) override;
  void SetOnConnected(TNotifyTransport handler) override;
  void SetRecvTimeout(int ms) override;
  void SetSendTimeout(int ms) override;
  bool Connected() const override;
  int handle() const override;
  TRef<IwltTransportLog> Log() const override;
  void SetHandle(int value) override;
  void SetKeepaliveTimeout(int seconds) override;
  void SetLog(TRef<IwltTransportLog> log) override;

  bool Accept(TwltTransport& listener) override;
  TwltTransport* AcceptConnection(TwltTransport& listener) override;
  TwltTransport* QueueConnection(TwltTransport& listener) override;
  TwltTransport* AcceptTransport(TComponent*) override { return this; }
  void AfterAccept() override;
  void Close() override;
  void Connect(const std::string& peerHost, int peerPort) override;
  void Disconnect() override;
  void Open() override;
  std::string PeerIP() const override;
  int PeerPort() const override;
  std::string LocalIP() const override;
  int LocalPort() const override;
  bool Readable(int timeoutMs) override;
  int Recv(void* buf, int len) override;
  int Peek(void* buf, int len) override;
  bool ReadableBreak(TwltTransport& breaker, int timeoutMs) override;
  bool Writeable(int timeoutMs) override;
  void Reset() override;
  int Send(const void* buf, int len) override;
  void setsockopt(int level, int optname, const void* optval, int optlen) override;
  void shutdown(int how) override;
  void Abort() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TwltTransport* FTransport = nullptr;
};

// A virtual transport with whole-buffer, integer and stream transfers; it makes its own TCP socket
// (owned by it) when asked to connect without a transport.
class TwltConnection : public TwltVirtualTransport {
 public:
  explicit TwltConnection(TComponent* owner = nullptr) : TwltVirtualTransport(owner) {}

  bool AutoFlush() const { return FAutoFlush; }
  void SetAutoFlush(bool value) { FAutoFlush = value; }

  void Close() override;
  void Connect(const std::string& peerHost, int peerPort) override;
  void Disconnect() override;
  // A wait longer than 5000 ms is split: after the first 5000 ms without data, idle() runs once
  // and the rest is waited.
  bool Readable(int timeoutMs) override;
  void SetOnConnected(TNotifyTransport handler) override;

  virtual void idle() {}
  // Flushes, then reads 4 bytes: big-endian with `convert`, else little-endian.
  virtual std::int32_t ReadInteger(bool convert);
  // Flushes; a count of -1 without `readUntilDisconnect` reads the 4-byte big-endian length that
  // WriteStream puts first; 0 reads until the peer closes.
  virtual void ReadStream(TStream& stream, std::int32_t byteCount, bool readUntilDisconnect);
  // Exactly `count` bytes; EwltSocketEOF "EOF or WOULDBLOCK on buffer read." when they do not
  // come.
  virtual void read_buffer(void* buf, int count);
  // count > 0: exactly count bytes into `s`; 0: everything until end of stream; < 0: nothing.
  virtual void read_stream(TStream& s, std::int64_t count);
  virtual void WriteInteger(std::int32_t value, bool convert);
  // Writes the stream (from position 0 with `all`), `size` bytes or the rest of it when `size`
  // is 0, with a 4-byte big-endian length first when `writeByteCount`.
  virtual void WriteStream(TStream& stream, bool all, bool writeByteCount, std::int64_t size);
  virtual void write_buffer(const void* buf, int count);
  virtual void write_stream(TStream& s, std::int64_t count);
  virtual void flush() {}

 private:
  void EnsureTransport();

  bool FAutoFlush = false;
};

// One of the two fixed buffers of an asynchronous connection.
struct TAsyncBuffer {
  static constexpr int kSize = 16384;
  char buffer[kSize];
  int inp = 0;
  int outp = 0;
  int count = 0;

  void init() { inp = outp = count = 0; }
  int avail() const { return kSize - inp; }
  int get(void* data, int len);
  int store(char*& bufp, int len);
  int put(const void* data, int len);
  int recv(TwltTransport& transport);
  int send(TwltTransport& transport);
};

// A connection that a server drives without waiting: lines and blocks are collected across calls.
// The text forms carry Windows-1252 bytes as UTF-8 text.
class TwltAsyncConnection : public TwltConnection {
 public:
  explicit TwltAsyncConnection(TComponent* owner = nullptr) : TwltConnection(owner) {}

  bool eof() const { return Feof; }
  // Drops what is queued and clears both buffers and eof, ready for another connection.
  void Disconnect() override;

  // Continues the line collected in `s`; true once its LF has arrived (CR dropped, bytes beyond
  // maxlen dropped). False when no more bytes are there for now.
  bool readln_async(std::string& s, int maxlen);
  bool readln_async_text(std::string& s, int maxlen);
  // Collects bytes after those in `s` until it holds maxlen bytes (true) or nothing more comes.
  bool read_async(std::string& s, int maxlen);
  bool read_async_text(std::string& s, int maxlen);
  // Queues the bytes of `s` from `index` on; true when all are queued (not sent).
  bool write_async(const std::string& s, int& index);
  bool write_async_text(const std::string& s, int& index);
  // One send of what is queued; true when nothing is left.
  bool flush_async();
  // Queues up to `count` bytes read from `s`; returns the bytes queued.
  std::int64_t writestream_async(TStream& s, std::int64_t count);

  const TAsyncBuffer& InBuffer() const { return inbuf; }
  const TAsyncBuffer& OutBuffer() const { return outbuf; }

 private:
  bool Feof = false;
  TAsyncBuffer inbuf;
  TAsyncBuffer outbuf;
};

}  // namespace halyard
