// Growable text and byte builders for assembling long output piece by piece without a reallocation
// per piece, and a fixed-size text buffer that hands its content to an event in chunks.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Streams.h"

namespace halyard {

// A set of the 256 8-bit characters. Matched against code points, so a code point above 255 is
// never a member.
using TCharSet = std::bitset<256>;
// The set of the bytes of `chars`.
TCharSet MakeCharSet(std::string_view chars);
// True when `codePoint` is at most 255 and a member of `set`.
bool CharInSet(char32_t codePoint, const TCharSet& set);

// The line break AddLineBreak writes; tlbsCR is declared but not supported.
enum TTextLineBreakStyle : std::uint8_t { tlbsLF = 0, tlbsCRLF = 1, tlbsCR = 2 };

// Growable UTF-8 text builder with line-length tracking. Capacity and positions count bytes; line
// lengths count code points. Successive expansions add 1, 2, 3 ... times the step.
class TStringBuffer {
 public:
  TStringBuffer(int initialSize, int stepSize);
  virtual ~TStringBuffer();
  TStringBuffer(const TStringBuffer&) = delete;
  TStringBuffer& operator=(const TStringBuffer&) = delete;

  void AddChar(char ch);
  // Appends the UTF-8 form of a code point (a byte value widened to the character of the same
  // number, for Latin-1 input).
  void AddChar(char32_t codePoint);
  void AddString(std::string_view text);
  // AddString then AddLineBreak; line builders derived from this class replace it.
  virtual void AddLine(std::string_view text);
  // CR LF or LF by TextLineBreakStyle; any other style raises EQDException.
  void AddLineBreak();
  // Appends `numChars` bytes; below 1 does nothing.
  void AppendBuf(const void* buf, int numChars);
  void Write(const void* buffer, int numChars);
  // Resets storage, step and expansion counter; the step is used as given.
  void Clear(int initialBufferSize, int stepSize);
  void Expand();
  // Number of expansions made so far.
  int Efficiency() const { return FExpansions - 1; }

  // Trims the storage to the content and returns it; valid until the next change.
  const std::string& Data();
  // A copy of the content; the storage is left as it is.
  std::string Peek() const;
  // The byte at 1-based `position`; outside 1..CurrentSize fails an assertion.
  char CharAtPosition(int position) const;
  // The last byte, or '\0' when empty.
  char LastChar() const;

  void ResetLineMarker() { FBookMark = FCurrentSize; }
  // Bytes written since the last ResetLineMarker.
  int LineLength() const { return FCurrentSize - FBookMark; }
  // The longest line in code points; CR and LF end lines, members of `formatChars` take no
  // width.
  int MaximumLineLength(const TCharSet& formatChars) const;
  bool Equals(std::string_view text) const;

  int Capacity() const { return FCapacity; }
  int CurrentSize() const { return FCurrentSize; }
  // Expands until the capacity suffices, then sets the size (growing exposes unwritten bytes).
  void SetCurrentSize(int size);
  TTextLineBreakStyle TextLineBreakStyle() const { return FTextLineBreakStyle; }
  void SetTextLineBreakStyle(TTextLineBreakStyle style) { FTextLineBreakStyle = style; }

 private:
  void EnsureCapacity(int required);

  std::string FData;
  int FCapacity = 0;
  int FCurrentSize = 0;
  int FStepSize = 0;
  int FExpansions = 1;
  int FBookMark = 0;
  TTextLineBreakStyle FTextLineBreakStyle = tlbsCRLF;
};

class TByteBufferStreamAdapter;

// Growable byte builder with the same growth rule as TStringBuffer, and a stream view.
class TByteBuffer {
 public:
  // Asserts initialSize > 0 and stepSize > 10.
  TByteBuffer(int initialSize, int stepSize);
  virtual ~TByteBuffer();
  TByteBuffer(const TByteBuffer&) = delete;
  TByteBuffer& operator=(const TByteBuffer&) = delete;

  void AddByte(std::uint8_t value);
  void AddBytes(const std::vector<std::uint8_t>& bytes);
  void AppendBuf(const void* buf, int size);
  void Write(const void* buffer, int size);
  virtual void Clear(int initialBufferSize, int stepSize);
  void Expand();
  int Efficiency() const { return FExpansions - 1; }

  // Trims the storage to the content and returns it; valid until the next change.
  const std::vector<std::uint8_t>& Data();
  std::vector<std::uint8_t> Peek() const;

  int Capacity() const { return static_cast<int>(FData.size()); }
  // Resizes the storage; the size is cut to the new capacity when larger.
  void SetCapacity(int capacity);
  int CurrentSize() const { return FCurrentSize; }
  void SetCurrentSize(int size);
  // A read and write stream over the content, made on first use and owned by the buffer.
  TStream& AsStream();

 protected:
  friend class TByteBufferStreamAdapter;
  void EnsureCapacity(int required);
  const std::uint8_t* Storage() const { return FData.data(); }
  std::uint8_t* Storage() { return FData.data(); }

 private:
  std::vector<std::uint8_t> FData;
  int FCapacity = 0;
  int FStepSize = 0;
  int FExpansions = 1;
  std::unique_ptr<TByteBufferStreamAdapter> FStream;
  int FCurrentSize = 0;
};

// A byte buffer that takes and returns 8-bit strings, bytes taken as they are.
class TAnsiStringBuffer : public TByteBuffer {
 public:
  TAnsiStringBuffer(int initialSize, int stepSize);

  void AddChar(char ch);
  void AddString(std::string_view text);
  // Appends the bytes and CR LF.
  void AddLine(std::string_view text);
  void Clear(int initialBufferSize, int stepSize) override;

  // Both copy the content; neither trims the storage.
  std::string Data() const;
  std::string Peek() const;

  void ResetLineMarker() { FBookMark = CurrentSize(); }
  int LineLength() const { return CurrentSize() - FBookMark; }
  // The longest line in bytes; CR and LF end lines, members of `formatChars` take no width.
  int MaximumLineLength(const TCharSet& formatChars) const;

 private:
  int FBookMark = 0;
};

// The stream view behind TByteBuffer::AsStream: its size is the buffer's CurrentSize, writes
// append or overwrite through the buffer's growth rule.
class TByteBufferStreamAdapter : public TStream {
 public:
  explicit TByteBufferStreamAdapter(TByteBuffer& buffer) : FBuffer(buffer) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return FBuffer.CurrentSize(); }
  void SetSize(std::int64_t newSize) override;

 private:
  TByteBuffer& FBuffer;
  std::int64_t FPosition = 0;
};

class TEventStringBuffer;
using TEventStringBufferOutputEvent =
    std::function<void(TEventStringBuffer& sender, const std::string& output)>;

// A fixed-size text buffer that hands its content to OnOutput each time it fills or is flushed.
// Destroying it does not flush. An automatic flush never splits a UTF-8 sequence: an unfinished
// sequence at the end stays buffered for the next chunk.
class TEventStringBuffer {
 public:
  // `bufferSize` bytes, at least 1.
  explicit TEventStringBuffer(int bufferSize);
  virtual ~TEventStringBuffer();
  TEventStringBuffer(const TEventStringBuffer&) = delete;
  TEventStringBuffer& operator=(const TEventStringBuffer&) = delete;

  void Append(char ch);
  // A text at least as long as the buffer goes straight to DoOutput after what is buffered.
  void Append(std::string_view text);
  // Hands out everything buffered, then empties the buffer.
  void Flush();
  std::string AsString() const { return std::string(FBuffer.data(), FBufferNextCharIndex); }
  void Clear() { FBufferNextCharIndex = 0; }
  bool IsEmpty() const { return FBufferNextCharIndex == 0; }
  int Count() const { return FBufferNextCharIndex; }

  const TEventStringBufferOutputEvent& OnOutput() const { return FOnOutput; }
  void SetOnOutput(TEventStringBufferOutputEvent handler) { FOnOutput = std::move(handler); }

 protected:
  // Raises OnOutput when assigned, else drops the text.
  virtual void DoOutput(const std::string& output);

 private:
  // Hands out the buffered text up to its last complete UTF-8 sequence and keeps the rest.
  void FlushComplete();

  std::vector<char> FBuffer;
  int FBufferNextCharIndex = 0;
  TEventStringBufferOutputEvent FOnOutput;
};

}  // namespace halyard
