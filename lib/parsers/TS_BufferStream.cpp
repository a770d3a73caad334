/*
 * One buffer serves either reading or writing at a time, and fState tells which. Read drains it
 * and calls FillBuffer when it runs out; Write fills it and calls FlushBuffer when it is full. A
 * change of direction settles the buffer first: pending bytes are written out, or the wrapped
 * stream is moved back over bytes not yet read.
 */
#include "parsers/TS_BufferStream.h"

#include <algorithm>
#include <cstring>

#include "core/ebException.h"

namespace halyard {

namespace {

std::atomic<std::uint32_t> gDefaultBufferSize{8192};

constexpr const char* kPutBackOverflow = "S_PutBackOverflow";
constexpr const char* kInvalidOrigin = "S_InvalidOrigin %d";
constexpr const char* kSeekError = "S_SeekError";

}  // namespace

std::uint32_t TS_BufferStream::DefaultBufferSize() {
  return gDefaultBufferSize.load();
}

void TS_BufferStream::SetDefaultBufferSize(std::uint32_t size) {
  // At least 1: with an empty buffer Write would loop forever on chunks of 0 bytes.
  gDefaultBufferSize.store(std::max<std::uint32_t>(size, 1));
}

TS_BufferStream::TS_BufferStream(TStream& stream)
    : fStream(&stream), fBuffer(DefaultBufferSize()) {}

TS_BufferStream::~TS_BufferStream() {
  try {
    // FlushBuffer takes fBufPos as the count of pending bytes, which holds only in the write
    // state; while reading it counts consumed bytes.
    if (fState == bsWrite) FlushBuffer();
  } catch (...) {  // a destructor never throws
  }
}

// With the wrapped stream at 100 and 15 of 20 bytes read ahead still unread, the offset is -15 and
// the logical position 85; with 5 bytes waiting to be written it is +5, giving 105.
std::int64_t TS_BufferStream::BufferOffset() const {
  if (!fBufValid) return 0;
  if (fState == bsRead) return -static_cast<std::int64_t>(fBufEnd - fBufPos);
  if (fState == bsWrite) return static_cast<std::int64_t>(fBufPos);
  return 0;
}

std::int64_t TS_BufferStream::Read(void* buffer, std::int64_t count) {
  if (fState == bsWrite) {
    // Written bytes leave before reading goes on behind them; losing them quietly would report a
    // failed write as success.
    if (!FlushBuffer()) throw EWriteError("Stream write error");
    fBufPos = fBufEnd = 0;
  }
  // A Write that ended on a full buffer leaves fBufEnd at the buffer's size; without this reset
  // its old bytes would be read back as data.
  if (!fBufValid || fState != bsRead) fBufPos = fBufEnd = 0;
  auto* out = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    if (fBufPos >= fBufEnd && !FillBuffer()) break;
    const std::size_t chunk =
        std::min<std::size_t>(fBufEnd - fBufPos, static_cast<std::size_t>(count - done));
    std::memcpy(out + done, fBuffer.data() + fBufPos, chunk);
    fBufPos += chunk;
    done += static_cast<std::int64_t>(chunk);
  }
  return done;
}

std::int64_t TS_BufferStream::Write(const void* buffer, std::int64_t count) {
  if (fState == bsRead && fBufValid) {
    // Writing goes on at the next unread byte; the read-ahead is dropped.
    fStream->Seek(fStream->Position() - static_cast<std::int64_t>(fBufEnd - fBufPos), soBeginning);
    fState = bsUnknown;
  }
  if (fState != bsWrite) {
    fBufPos = 0;
    fBufEnd = fBuffer.size();
    fBufValid = true;
  }
  const auto* in = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::size_t chunk =
        std::min<std::size_t>(fBufEnd - fBufPos, static_cast<std::size_t>(count - done));
    std::memcpy(fBuffer.data() + fBufPos, in + done, chunk);
    fBufPos += chunk;
    done += static_cast<std::int64_t>(chunk);
    fState = bsWrite;
    if (fBufPos == fBufEnd) {
      const std::int64_t pending = static_cast<std::int64_t>(fBufPos);
      if (!FlushBuffer()) {
        fBufEnd = fBuffer.size();
        // Bytes of the failed buffer are not counted. With a buffer of 8 already holding 3, a
        // Write of 10 fails after copying 5, and 5 - 8 is raised to 0.
        return std::max<std::int64_t>(0, done - pending);
      }
      fBufEnd = fBuffer.size();
    }
  }
  fState = fBufPos > 0 ? bsWrite : bsUnknown;
  return done;
}

std::int64_t TS_BufferStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t logical = fStream->Position() + BufferOffset();
  std::int64_t target = 0;
  switch (static_cast<int>(origin)) {
    case soBeginning:
      target = offset;
      break;
    case soCurrent:
      target = logical + offset;
      break;
    case soEnd:
      target = fStream->Size() - offset;
      break;
    default:
      throw EQDException(kInvalidOrigin, {static_cast<int>(origin)});
  }
  // A seek to the present position keeps the buffer, so asking for the position with offset 0 from
  // soCurrent costs no flush or refill.
  if (target != logical) {
    if (fState == bsWrite && !FlushBuffer()) throw EStreamError(kSeekError);
    fStream->Seek(target, soBeginning);
    fBufValid = false;
    fBufPos = fBufEnd = 0;
    fState = bsUnknown;
  }
  return target;
}

std::int64_t TS_BufferStream::Size() {
  const std::int64_t size = fStream->Size();
  if (fState != bsWrite) return size;
  // Pending bytes may overwrite old data or extend the stream: at position 98 of 100, 5 pending
  // bytes give 103; at position 10 the size stays 100.
  return std::max(size, fStream->Position() + static_cast<std::int64_t>(fBufPos));
}

bool TS_BufferStream::IsEof() {
  if (!fBufValid) return false;
  if (fState == bsRead && fBufPos < fBufEnd) return false;
  if (fState == bsWrite) return false;
  return fStream->Position() == fStream->Size();
}

bool TS_BufferStream::FillBuffer() {
  const std::int64_t got = fStream->Read(fBuffer.data(), static_cast<std::int64_t>(fBuffer.size()));
  fBufValid = true;
  fBufPos = 0;
  fBufEnd = got > 0 ? static_cast<std::size_t>(got) : 0;
  fState = got > 0 ? bsRead : bsUnknown;
  DoFillBuffer();
  return got > 0;
}

bool TS_BufferStream::FlushBuffer() {
  const auto pending = static_cast<std::int64_t>(fBufPos);
  const std::int64_t written = pending > 0 ? fStream->Write(fBuffer.data(), pending) : 0;
  // The buffer is emptied even after a short write, so calling again does not retry the lost
  // bytes.
  fBufPos = 0;
  fState = bsUnknown;
  DoFlushBuffer();
  return written == pending;
}

void TS_BufferStream::PutBack(char byte) {
  if (!fBufValid || fState != bsRead || fBufPos == 0) throw EPutBackOverFlow(kPutBackOverflow);
  // Only the buffer changes, not the wrapped stream; the next read returns this byte.
  fBuffer[--fBufPos] = byte;
}

void TS_BufferStream::DoFillBuffer() {
  if (OnFillBuffer) OnFillBuffer(*this);
}

void TS_BufferStream::DoFlushBuffer() {
  if (OnFlushBuffer) OnFlushBuffer(*this);
}

}  // namespace halyard
