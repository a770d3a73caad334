/*
 * Feeds the lexer from a buffer filled from a string, borrowed bytes, a file or a stream. More is
 * the way in: it marks the first byte still needed, NextBuffer makes room by shifting, replacing
 * or growing the buffer, and Fill reads into the free part. When views of passed bytes must live
 * on, the old buffer is set aside instead of being overwritten. String and borrowed input is
 * complete from construction, so More adds nothing to it.
 */
#include "parsers/SSLexConsumer.h"

#include <algorithm>
#include <cstring>

#include "core/Streams.h"
#include "parsers/SSException.h"

namespace halyard {

namespace {

// Whether text mode would drop any of the bytes (carriage return, end-of-file mark).
bool HasTextModeBytes(const char* bytes, std::size_t length) {
  return length != 0 && (std::memchr(bytes, 13, length) != nullptr || std::memchr(bytes, 26, length) != nullptr);
}

// Drops bytes 13 and 26 in place; returns the count kept.
std::size_t DropTextModeBytes(char* bytes, std::size_t length) {
  if (!HasTextModeBytes(bytes, length)) return length;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < length; ++i)
    if (bytes[i] != 13 && bytes[i] != 26) bytes[kept++] = bytes[i];
  return kept;
}

// A string's bytes stay put when the string is moved only if they are not kept inside the string
// object itself, which no implementation does for this many.
void KeepOnHeap(std::string& buffer) {
  if (buffer.capacity() < sizeof(std::string)) buffer.reserve(sizeof(std::string));
}

}  // namespace

SSLexConsumer::SSLexConsumer(std::size_t increment, TMode mode) : FIncrement(increment), FMode(mode) {}
SSLexConsumer::~SSLexConsumer() = default;

bool SSLexConsumer::More(std::size_t keepFrom, std::size_t& dropped) {
  FMark = std::min(keepFrom, FFilled);
  std::size_t before = FMark;
  std::size_t added = FAtEnd ? 0 : NextBuffer();
  // Shifting or setting aside puts FMark back to 0, so the difference is the number of bytes taken
  // from the front. Once the end has been met nothing moves and it is 0.
  dropped = before - FMark;
  if (added == 0) FAtEnd = true;
  return added > 0;
}

std::size_t SSLexConsumer::NextBuffer() {
  if (FKeepViews && FMark > 0 && MayHoldViews(std::string_view(FBuffer.data(), FMark))) {
    SetAside();
  } else if (!FAside.empty() && !FKeepViews) {
    ReleaseAside();
  }
  ShiftBuffer();
  if (FFilled == FBuffer.size() && !ExpandBuffer()) {
    char probe;
    // The buffer is full and may not grow. One more byte tells input that ends exactly here from a
    // lexeme too long to hold.
    if (Fill(&probe, 1) > 0) throw SSException(TSSErrorKind::ssLexemeTooLong, {static_cast<int>(FBuffer.size())});
    return 0;
  }
  std::size_t added = Fill(FBuffer.data() + FFilled, FBuffer.size() - FFilled);
  FFilled += added;
  return added;
}

std::size_t SSLexConsumer::ReadData(char*, std::size_t) { return 0; }

bool SSLexConsumer::ShiftBuffer() {
  if (FMark == 0) return false;
  std::memmove(FBuffer.data(), FBuffer.data() + FMark, FFilled - FMark);
  FFilled -= FMark;
  FMark = 0;
  return true;
}

void SSLexConsumer::SetKeepViews(bool keep) {
  FKeepViews = keep;
  if (keep && !FBorrowed) {
    KeepOnHeap(FBuffer);
    SetBufferLength(FBuffer.size());
  }
}

bool SSLexConsumer::MayHoldViews(std::string_view passed) const { return !passed.empty(); }

void SSLexConsumer::SetAside() {
  const std::size_t unread = FFilled - FMark;
  std::string next = std::move(FSpare);
  FSpare = std::string();
  // A buffer grown for a long token is not matched when a smaller spare holds the unread bytes
  // with as much room again to read into.
  const std::size_t length = next.size() < FBuffer.size() && next.size() > 2 * unread ? next.size() : FBuffer.size();
  // With a buffer of 131072, a spare of 32768 and 100 unread bytes, the length is 32768, which is
  // more than 200; with 20000 unread it stays 131072.
  KeepOnHeap(next);
  next.resize(length);
  std::memcpy(next.data(), FBuffer.data() + FMark, unread);
  FFilled = unread;
  FMark = 0;
  // Moving the string hands over its heap block, so views into the old bytes stay valid;
  // KeepOnHeap sees to that for small buffers.
  FAside.push_back(std::move(FBuffer));
  FBuffer = std::move(next);
  SetBufferLength(FBuffer.size());
}

void SSLexConsumer::ReleaseAside() {
  // The smallest buffer set aside is kept for the next SetAside; the rest are freed.
  for (std::string& buffer : FAside)
    if (FSpare.empty() || buffer.size() < FSpare.size()) FSpare = std::move(buffer);
  FAside.clear();
}

bool SSLexConsumer::ExpandBuffer() {
  if (FIncrement == 0 || FBuffer.size() >= FMaxBufferSize) return false;
  std::size_t grown = std::min(FBuffer.size() + FIncrement, FMaxBufferSize);
  SetBufferLength(grown);
  return true;
}

std::size_t SSLexConsumer::Fill(char* buffer, std::size_t length) {
  for (;;) {
    // Zero means the end of the input to NextBuffer, so a read holding nothing but dropped bytes,
    // such as a single carriage return, is followed by another.
    std::size_t read = ReadData(buffer, length);
    if (read == 0 || FMode == Binary) return read;
    std::size_t kept = DropTextModeBytes(buffer, read);
    if (kept > 0) return kept;
  }
}

SSLexStringConsumer::SSLexStringConsumer(std::string bytes, TMode mode) : SSLexConsumer(0, mode) {
  if (mode == Text) bytes.resize(DropTextModeBytes(bytes.data(), bytes.size()));
  FBuffer = std::move(bytes);
  SetBufferLength(FBuffer.size());
  FFilled = FBuffer.size();
  FAtEnd = true;
  FStable = true;
}

SSLexBorrowedConsumer::SSLexBorrowedConsumer(std::string_view bytes, TMode mode) : SSLexConsumer(0, mode) {
  // The caller's bytes cannot be edited in place, so they are copied only when text mode has
  // something to drop. Otherwise they are used where they lie and must outlive this consumer.
  if (mode == Text && HasTextModeBytes(bytes.data(), bytes.size())) {
    FBuffer.assign(bytes.data(), bytes.size());
    FBuffer.resize(DropTextModeBytes(FBuffer.data(), FBuffer.size()));
    SetBufferLength(FBuffer.size());
    FFilled = FBuffer.size();
  } else {
    SetBorrowed(bytes);
  }
  FAtEnd = true;
  FStable = true;
}

SSLexFileConsumer::SSLexFileConsumer(const std::string& fileName, std::size_t length, std::size_t increment,
                                     TMode mode)
    : SSLexConsumer(increment, mode) {
  // Opened as binary so that the C library translates nothing; Fill alone applies text mode.
  FFile = std::fopen(fileName.c_str(), "rb");
  if (!FFile) throw SSException(TSSErrorKind::ssFileOpen, {fileName});
  SetBufferLength(std::max<std::size_t>(length, 1));
}

SSLexFileConsumer::~SSLexFileConsumer() {
  if (FFile) std::fclose(FFile);
}

std::size_t SSLexFileConsumer::ReadData(char* buffer, std::size_t length) {
  return std::fread(buffer, 1, length, FFile);
}

SSLexStreamConsumer::SSLexStreamConsumer(TStream& stream, std::size_t length, std::size_t increment, TMode mode)
    : SSLexConsumer(increment, mode), FStream(stream) {
  SetBufferLength(std::max<std::size_t>(length, 1));
}

std::size_t SSLexStreamConsumer::ReadData(char* buffer, std::size_t length) {
  std::int64_t read = FStream.Read(buffer, static_cast<std::int64_t>(length));
  // A negative count ends the input too, instead of turning into a huge unsigned size.
  return read > 0 ? static_cast<std::size_t>(read) : 0;
}

}  // namespace halyard
