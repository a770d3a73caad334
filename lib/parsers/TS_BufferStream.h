// A stream that puts a buffer in front of another stream, for reading or for writing, and lets a
// reader give back bytes it has read.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "parsers/ParsersExceptions.h"

namespace halyard {

enum TS_BufferState { bsUnknown, bsRead, bsWrite };

// Reads and writes reach the wrapped stream only in whole buffers (the last one partial). The
// wrapped stream is not owned. Positions are logical: the wrapped stream's position corrected by
// what the buffer holds.
class TS_BufferStream : public TStream {
 public:
  using TNotifyEvent = std::function<void(TS_BufferStream& sender)>;

  // The buffer size of streams made from now on; 8192 unless changed.
  static std::uint32_t DefaultBufferSize();
  static void SetDefaultBufferSize(std::uint32_t size);

  explicit TS_BufferStream(TStream& stream);
  // Writes out what the buffer still holds for writing; a failure there is lost, so writers that
  // must know call FlushBuffer first.
  ~TS_BufferStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Origin soEnd counts a positive offset back from the end. Another origin raises EQDException
  // "S_InvalidOrigin %d"; a move that must write out the buffer and cannot raises EStreamError
  // "S_SeekError".
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;

  // Every buffered byte read and the wrapped stream at its end; false before the first read.
  bool IsEof();
  // Reads the next buffer; true when at least one byte came.
  bool FillBuffer();
  // Writes out the buffered bytes; true when all were written.
  bool FlushBuffer();
  // Steps back one byte and stores `byte` there; raises EPutBackOverFlow "S_PutBackOverflow"
  // when the read position is at the buffer's start.
  void PutBack(char byte);

  TS_BufferState State() const { return fState; }
  TStream& WrappedStream() const { return *fStream; }

  TNotifyEvent OnFillBuffer;
  TNotifyEvent OnFlushBuffer;

 protected:
  virtual void DoFillBuffer();
  virtual void DoFlushBuffer();
  // One byte from the buffer, refilling it when consumed; false at the end of the data.
  bool ReadByte(char& byte) {
    if (fState == bsRead && fBufPos < fBufEnd) {
      byte = fBuffer[fBufPos++];
      return true;
    }
    return Read(&byte, 1) == 1;
  }

  TStream* fStream;
  // The builder of tokens and lines read by the text stream.
  std::string FStringBuffer;

 private:
  // Bytes between the wrapped stream's position and the logical position.
  std::int64_t BufferOffset() const;

  std::vector<char> fBuffer;
  bool fBufValid = false;  // false before first use and after a seek
  std::size_t fBufPos = 0;
  std::size_t fBufEnd = 0;
  TS_BufferState fState = bsUnknown;
};

}  // namespace halyard
