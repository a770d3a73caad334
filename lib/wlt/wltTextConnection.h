// The connection of the line-oriented protocols: a read buffer and a write buffer of 16 KiB,
// allocated on first use and released when the connection goes idle. Text crosses as bytes; the
// *_text forms convert between the program's UTF-8 and the system code page (Windows-1252).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wlt/wltConnection.h"

namespace halyard {

class TwltTextConnection;

// One buffer of a text connection, a reader or a writer.
struct TwltTextBuffer {
  static constexpr int kDefaultSize = 16384;

  std::unique_ptr<char[]> buffer;
  int BufEnd = 0;
  int BufSize = kDefaultSize;
  int BufPos = 0;
  TwltTransport* Ftransport = nullptr;
  bool IsReader = false;

  void init(TwltTransport* transport, bool isReader, int size);
  void Alloc();
  void Free() { buffer.reset(); }
  void Reset();
  void Close();
  // The address of the byte at BufPos and in `available` what may be read (reader) or written
  // (writer) from there; with `refresh` an empty reader receives and a full writer sends first.
  char* BufPtr(int& available, bool refresh);
  void Consume(int count) { BufPos += count; }
  void RecvFromTransport();
  void SendToTransport();
  void Flush();
  // Unread bytes, receiving first (without waiting) when none are left and the socket is readable.
  int DataAvail();
  // True when nothing more can be read (waits for data on a blocking socket).
  bool Eof();
  // Releases the block when it holds nothing unread or unsent.
  void Idle();
  // Takes the unread bytes already in the block (at most maxlen when maxlen > 0) into `s`.
  int ReadBufferToString(std::string& s, int maxlen);
  void WriteBuffer(const void* buf, int size);
  void Writeln(const std::string& s);
  bool Allocated() const { return buffer != nullptr; }
};

class TwltTextConnection : public TwltConnection {
 public:
  explicit TwltTextConnection(TComponent* owner = nullptr);
  ~TwltTextConnection() override;

  bool CRLF() const { return FCRLF; }
  void SetCRLF(bool value) { FCRLF = value; }

  void Close() override;
  void Disconnect() override;
  void Reset() override;
  void idle() override;
  void read_buffer(void* buf, int count) override;
  void read_stream(TStream& s, std::int64_t count) override;
  void write_buffer(const void* buf, int count) override;
  void write_stream(TStream& s, std::int64_t count) override;
  void flush() override;

  // One line without its CR LF (a CR anywhere is dropped). Bytes beyond maxlen (0: no limit) are
  // dropped and make the result false; at end of stream the line read so far comes back with
  // true.
  bool readln(std::string& s, int maxlen = 0);
  bool readln_text(std::string& s, int maxlen = 0);
  // One byte within `timeoutMs` (0: no limit): false when the time passes; EwltSocketEOF "Unable
  // to read byte from socket" at end of stream. The receive time-out is restored afterwards.
  bool readch(std::uint8_t& ch, int timeoutMs);
  // The same with the character of the byte's code; EwltSocketEOF "readch" at end of stream.
  bool readch_text(char32_t& ch, int timeoutMs);
  // What is buffered (at most maxlen bytes when maxlen > 0), then from the transport: one receive
  // when maxlen < 1, else until s holds maxlen bytes or the peer closes.
  void read(std::string& s, int maxlen);
  void read_text(std::string& s, int maxlen);
  bool eof();
  bool char_avail();

  void write(const std::string& bytes);
  void write_text(const std::string& text);
  void writeln(const std::string& bytes);
  void writeln_text(const std::string& text);
  // Appends the low byte of `ch` and flushes.
  void writech(char ch);
  // Writes `value` (text) in lines of at most max_len characters, cutting at blanks with
  // `word_break`; continuation lines begin with the blanks after the cut.
  void send_line(const std::string& value, bool word_break, int max_len);
  // Base64 in 76-character lines, each block of 4047 bytes encoded on its own.
  void encode_base64(TStream& s);
  // A message body in quoted-printable (`quoted`) or 7-bit text, lines starting with "." doubled.
  void encode_quoted_printable(TStream& s, bool quoted, bool is_binary);

  const TwltTextBuffer& InBuffer() const { return inbuf; }
  const TwltTextBuffer& OutBuffer() const { return outbuf; }

 private:
  void InitBuffers();
  void ResetBuffers();
  void CloseBuffers();
  bool ReadByteWithin(std::uint8_t& ch, int timeoutMs, TwltTransport& timeoutOwner,
                      const char* eofMessage);

  bool FCRLF = false;
  TwltTextBuffer inbuf;
  TwltTextBuffer outbuf;
};

}  // namespace halyard
