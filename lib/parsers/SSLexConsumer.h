// Consumers feed bytes to the lexer: from a string, a file or a stream, in binary mode (every
// byte) or text mode (bytes 13 and 26 dropped). A consumer's buffer grows by its step, never past
// its limit; a lexeme that does not fit raises "SSLex0103e: Lexeme too long, %d".
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

class TStream;

class SSLexConsumer {
 public:
  enum TMode { Binary, Text };
  static constexpr std::size_t kDefaultMaxBufferSize = 2147483646;

  SSLexConsumer(std::size_t increment, TMode mode);
  SSLexConsumer(const SSLexConsumer&) = delete;
  SSLexConsumer& operator=(const SSLexConsumer&) = delete;
  virtual ~SSLexConsumer();

  TMode Mode() const { return FMode; }
  // The most the buffer may hold; setting it never shrinks a buffer already made.
  void SetMaxBufferSize(std::size_t size) { FMaxBufferSize = size; }
  std::size_t MaxBufferSize() const { return FMaxBufferSize; }
  std::size_t BufferLength() const { return FBorrowed ? FFilled : FBuffer.size(); }

  // The lexer's window: bytes [0, Filled()) of Data().
  const unsigned char* Data() const { return FData; }
  std::size_t Filled() const { return FFilled; }
  // True when the buffer holds the whole input from the start and never moves or changes, so
  // that views of its bytes stay valid as long as the consumer; also while the consumer keeps
  // views (SetKeepViews), and then they stay valid until ReleaseViews().
  bool Stable() const { return FStable || FKeepViews; }
  // While on, a refill neither overwrites nor frees the bytes before the point where the lexer
  // resumes: a buffer holding any of them that MayHoldViews accepts is set aside and a new one
  // takes over, so that lexemes viewing them stay valid until the owner calls ReleaseViews().
  // For an owner that knows when its parser reads no more of the earlier lexemes. Off by
  // default; turned on before lexing starts. Turning it off lets the next refill free what was
  // set aside.
  void SetKeepViews(bool keep);
  bool KeepViews() const { return FKeepViews; }
  // Frees the buffers set aside: views of bytes before the current buffer become invalid.
  void ReleaseViews() {
    if (!FAside.empty()) [[unlikely]]
      ReleaseAside();
  }
  // Makes bytes available after Filled(). Bytes before `keepFrom` may be dropped; `dropped` says
  // how many, every position moving down by that much. False at the end of the input.
  bool More(std::size_t keepFrom, std::size_t& dropped);

 protected:
  // Adds bytes after Filled() and returns their count, 0 at the end. The default moves the
  // unread bytes to the front, grows a full buffer by the step and reads with ReadData.
  virtual std::size_t NextBuffer();
  // Up to `length` raw bytes of the source; 0 at its end. The base has no source.
  virtual std::size_t ReadData(char* buffer, std::size_t length);
  // Moves the bytes from the mark on to the front; false when there was nothing to move.
  bool ShiftBuffer();
  // Grows the buffer by the step; false without a step or at the limit.
  bool ExpandBuffer();
  // ReadData with text mode applied.
  std::size_t Fill(char* buffer, std::size_t length);
  // Whether the bytes the lexer has moved past may hold the text of a lexeme still in use; a
  // consumer whose grammar skips some bytes without a token may say no for those. Any byte, by
  // default.
  virtual bool MayHoldViews(std::string_view passed) const;
  void SetBufferLength(std::size_t length) {
    FBuffer.resize(length);
    FData = reinterpret_cast<const unsigned char*>(FBuffer.data());
  }
  // Makes the lexer's window the caller's bytes instead of the buffer; they must stay unchanged
  // while the consumer is used.
  void SetBorrowed(std::string_view bytes) {
    FData = reinterpret_cast<const unsigned char*>(bytes.data());
    FFilled = bytes.size();
    FBorrowed = true;
  }

  std::string FBuffer;  // its size is the buffer length
  const unsigned char* FData = reinterpret_cast<const unsigned char*>(FBuffer.data());
  std::size_t FFilled = 0;
  std::size_t FMark = 0;
  bool FAtEnd = false;
  bool FStable = false;
  bool FBorrowed = false;

 private:
  // Moves the bytes from the mark on to the front of a new buffer, keeping the old one aside.
  void SetAside();
  void ReleaseAside();

  std::size_t FIncrement;
  TMode FMode;
  bool FKeepViews = false;
  std::vector<std::string> FAside;  // buffers set aside while keeping views
  std::string FSpare;  // a buffer freed from aside, reused by the next SetAside
  std::size_t FMaxBufferSize = kDefaultMaxBufferSize;
};

// The whole input at once; nothing to refill.
class SSLexStringConsumer : public SSLexConsumer {
 public:
  explicit SSLexStringConsumer(std::string bytes, TMode mode = Binary);
};

// The whole input at once, viewed where the mode leaves every byte as it is (binary mode, or text
// mode over bytes without 13 and 26), else copied; the caller's bytes must outlive the consumer.
class SSLexBorrowedConsumer : public SSLexConsumer {
 public:
  explicit SSLexBorrowedConsumer(std::string_view bytes, TMode mode = Binary);
};

// A file read in chunks. Raises "SSLex0101e: Error opening file, %s" when it cannot be opened.
class SSLexFileConsumer : public SSLexConsumer {
 public:
  SSLexFileConsumer(const std::string& fileName, std::size_t length = 32768, std::size_t increment = 32768,
                    TMode mode = Text);
  ~SSLexFileConsumer() override;

 protected:
  std::size_t ReadData(char* buffer, std::size_t length) override;

 private:
  std::FILE* FFile = nullptr;
};

// A stream read from its current position; the stream is not owned.
class SSLexStreamConsumer : public SSLexConsumer {
 public:
  SSLexStreamConsumer(TStream& stream, std::size_t length = 32768, std::size_t increment = 32768,
                      TMode mode = Text);

 protected:
  std::size_t ReadData(char* buffer, std::size_t length) override;

 private:
  TStream& FStream;
};

}  // namespace halyard
