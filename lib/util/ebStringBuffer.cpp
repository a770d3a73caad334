// Growable text and byte builders and the chunking event buffer.
#include "util/ebStringBuffer.h"

#include <algorithm>
#include <cstring>

#include "core/Exception.h"
#include "core/Utf8.h"
#include "core/ebException.h"

namespace halyard {

namespace {

constexpr int kMinStepSize = 11;
constexpr const char* kUnknownLineBreakStyle = "Unknown TStringBuffer.TextLineBreakStyle";

// The longest line of `text`: CR and LF close a line, members of `formatChars` count for nothing,
// every other element counts one. `decode` selects code points (text) or bytes.
int LongestLine(std::string_view text, const TCharSet& formatChars, bool decode) {
  int longest = 0;
  int current = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t element;
    if (decode) {
      element = Utf8DecodeNext(text, pos);
    } else {
      element = static_cast<unsigned char>(text[pos]);
      ++pos;
    }
    if (CharInSet(element, formatChars)) continue;
    if (element == '\r' || element == '\n') {
      longest = std::max(longest, current);
      current = 0;
    } else {
      ++current;
    }
  }
  return std::max(longest, current);
}

// Expected length of the sequence a lead byte starts; 1 for ASCII and for bytes that start none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Length of `text` without a sequence that is still unfinished at its end.
std::size_t CompletePrefixLength(std::string_view text) {
  const std::size_t size = text.size();
  std::size_t start = size;
  while (start > 0 && size - start < 4) {
    --start;
    if (!Utf8IsContinuationByte(text[start])) {
      return start + SequenceLength(static_cast<unsigned char>(text[start])) > size ? start : size;
    }
  }
  return size;
}

}  // namespace

TCharSet MakeCharSet(std::string_view chars) {
  TCharSet set;
  for (char ch : chars) set.set(static_cast<unsigned char>(ch));
  return set;
}

bool CharInSet(char32_t codePoint, const TCharSet& set) {
  return codePoint <= 255 && set.test(codePoint);
}

// ---------------------------------------------------------------------------------------------
// TStringBuffer

TStringBuffer::TStringBuffer(int initialSize, int stepSize) {
  initialSize = std::max(initialSize, 0);
  FData.resize(initialSize);
  FCapacity = initialSize;
  FStepSize = std::max(stepSize, kMinStepSize);
}

TStringBuffer::~TStringBuffer() = default;

void TStringBuffer::Expand() {
  FCapacity += FStepSize * FExpansions;
  FData.resize(FCapacity);
  ++FExpansions;
}

void TStringBuffer::EnsureCapacity(int required) {
  while (FCapacity < required) Expand();
}

void TStringBuffer::AddChar(char ch) {
  EnsureCapacity(FCurrentSize + 1);
  FData[FCurrentSize++] = ch;
}

void TStringBuffer::AddChar(char32_t codePoint) {
  AddString(Utf8Encode(codePoint));
}

void TStringBuffer::AddString(std::string_view text) {
  AppendBuf(text.data(), static_cast<int>(text.size()));
}

void TStringBuffer::AddLine(std::string_view text) {
  AddString(text);
  AddLineBreak();
}

void TStringBuffer::AddLineBreak() {
  switch (FTextLineBreakStyle) {
    case tlbsCRLF:
      AddString("\r\n");
      break;
    case tlbsLF:
      AddChar('\n');
      break;
    default:
      throw EQDException(kUnknownLineBreakStyle);
  }
}

void TStringBuffer::AppendBuf(const void* buf, int numChars) {
  if (numChars < 1) return;
  EnsureCapacity(FCurrentSize + numChars);
  std::memcpy(FData.data() + FCurrentSize, buf, numChars);
  FCurrentSize += numChars;
}

void TStringBuffer::Write(const void* buffer, int numChars) {
  AppendBuf(buffer, numChars);
}

void TStringBuffer::Clear(int initialBufferSize, int stepSize) {
  initialBufferSize = std::max(initialBufferSize, 0);
  FData.assign(initialBufferSize, '\0');
  FCapacity = initialBufferSize;
  FStepSize = stepSize;
  FExpansions = 1;
  FCurrentSize = 0;
  FBookMark = 0;
}

const std::string& TStringBuffer::Data() {
  FData.resize(FCurrentSize);
  FCapacity = FCurrentSize;
  return FData;
}

std::string TStringBuffer::Peek() const {
  return FData.substr(0, FCurrentSize);
}

char TStringBuffer::CharAtPosition(int position) const {
  HALYARD_ASSERT(position >= 1 && position <= FCurrentSize, "Char position out of range");
  return FData[position - 1];
}

char TStringBuffer::LastChar() const {
  return FCurrentSize == 0 ? '\0' : FData[FCurrentSize - 1];
}

int TStringBuffer::MaximumLineLength(const TCharSet& formatChars) const {
  return LongestLine(std::string_view(FData).substr(0, FCurrentSize), formatChars, true);
}

bool TStringBuffer::Equals(std::string_view text) const {
  return std::string_view(FData).substr(0, FCurrentSize) == text;
}

void TStringBuffer::SetCurrentSize(int size) {
  size = std::max(size, 0);
  EnsureCapacity(size);
  FCurrentSize = size;
  FBookMark = std::min(FBookMark, FCurrentSize);
}

// ---------------------------------------------------------------------------------------------
// TByteBuffer

TByteBuffer::TByteBuffer(int initialSize, int stepSize) {
  HALYARD_ASSERT(initialSize > 0, "Assertion failure");
  HALYARD_ASSERT(stepSize > 10, "Assertion failure");
  FData.resize(initialSize);
  FCapacity = initialSize;
  FStepSize = stepSize;
}

TByteBuffer::~TByteBuffer() = default;

void TByteBuffer::Expand() {
  FCapacity += FStepSize * FExpansions;
  FData.resize(FCapacity);
  ++FExpansions;
}

void TByteBuffer::EnsureCapacity(int required) {
  while (FCapacity < required) Expand();
}

void TByteBuffer::AddByte(std::uint8_t value) {
  EnsureCapacity(FCurrentSize + 1);
  FData[FCurrentSize++] = value;
}

void TByteBuffer::AddBytes(const std::vector<std::uint8_t>& bytes) {
  AppendBuf(bytes.data(), static_cast<int>(bytes.size()));
}

void TByteBuffer::AppendBuf(const void* buf, int size) {
  if (size < 1) return;
  EnsureCapacity(FCurrentSize + size);
  std::memcpy(FData.data() + FCurrentSize, buf, size);
  FCurrentSize += size;
}

void TByteBuffer::Write(const void* buffer, int size) {
  AppendBuf(buffer, size);
}

void TByteBuffer::Clear(int initialBufferSize, int stepSize) {
  initialBufferSize = std::max(initialBufferSize, 0);
  FData.assign(initialBufferSize, 0);
  FCapacity = initialBufferSize;
  FStepSize = stepSize;
  FExpansions = 1;
  FCurrentSize = 0;
}

const std::vector<std::uint8_t>& TByteBuffer::Data() {
  FData.resize(FCurrentSize);
  FCapacity = FCurrentSize;
  return FData;
}

std::vector<std::uint8_t> TByteBuffer::Peek() const {
  return std::vector<std::uint8_t>(FData.begin(), FData.begin() + FCurrentSize);
}

void TByteBuffer::SetCapacity(int capacity) {
  capacity = std::max(capacity, 0);
  FData.resize(capacity);
  FCapacity = capacity;
  FCurrentSize = std::min(FCurrentSize, FCapacity);
}

void TByteBuffer::SetCurrentSize(int size) {
  size = std::max(size, 0);
  EnsureCapacity(size);
  FCurrentSize = size;
}

TStream& TByteBuffer::AsStream() {
  if (!FStream) FStream = std::make_unique<TByteBufferStreamAdapter>(*this);
  return *FStream;
}

// ---------------------------------------------------------------------------------------------
// TAnsiStringBuffer

TAnsiStringBuffer::TAnsiStringBuffer(int initialSize, int stepSize)
    : TByteBuffer(initialSize, stepSize) {}

void TAnsiStringBuffer::AddChar(char ch) {
  AddByte(static_cast<std::uint8_t>(ch));
}

void TAnsiStringBuffer::AddString(std::string_view text) {
  AppendBuf(text.data(), static_cast<int>(text.size()));
}

void TAnsiStringBuffer::AddLine(std::string_view text) {
  AddString(text);
  AddString("\r\n");
}

void TAnsiStringBuffer::Clear(int initialBufferSize, int stepSize) {
  TByteBuffer::Clear(initialBufferSize, stepSize);
  FBookMark = 0;
}

std::string TAnsiStringBuffer::Data() const {
  return std::string(reinterpret_cast<const char*>(Storage()), CurrentSize());
}

std::string TAnsiStringBuffer::Peek() const {
  return Data();
}

int TAnsiStringBuffer::MaximumLineLength(const TCharSet& formatChars) const {
  return LongestLine(std::string_view(reinterpret_cast<const char*>(Storage()), CurrentSize()),
                     formatChars, false);
}

// ---------------------------------------------------------------------------------------------
// TByteBufferStreamAdapter

std::int64_t TByteBufferStreamAdapter::Read(void* buffer, std::int64_t count) {
  const std::int64_t available = FBuffer.CurrentSize() - FPosition;
  const std::int64_t n = std::max<std::int64_t>(0, std::min(count, available));
  if (n > 0) {
    std::memcpy(buffer, FBuffer.Storage() + FPosition, n);
    FPosition += n;
  }
  return n;
}

std::int64_t TByteBufferStreamAdapter::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  if (FPosition == FBuffer.CurrentSize()) {
    FBuffer.AppendBuf(buffer, static_cast<int>(count));
  } else {
    // The storage is reached through the buffer each time, since expanding may move it.
    const int end = static_cast<int>(FPosition + count);
    if (end > FBuffer.CurrentSize()) FBuffer.SetCurrentSize(end);
    std::memcpy(FBuffer.Storage() + FPosition, buffer, count);
  }
  FPosition += count;
  return count;
}

std::int64_t TByteBufferStreamAdapter::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == soCurrent) base = FPosition;
  if (origin == soEnd) base = FBuffer.CurrentSize();
  if (base + offset < 0) throw EStreamError("Invalid stream position");
  FPosition = base + offset;
  return FPosition;
}

void TByteBufferStreamAdapter::SetSize(std::int64_t newSize) {
  FBuffer.SetCurrentSize(static_cast<int>(newSize));
  FPosition = std::min(FPosition, newSize);
}

// ---------------------------------------------------------------------------------------------
// TEventStringBuffer

TEventStringBuffer::TEventStringBuffer(int bufferSize) {
  HALYARD_ASSERT(bufferSize >= 1, "Assertion failure");
  FBuffer.resize(bufferSize);
}

TEventStringBuffer::~TEventStringBuffer() = default;

void TEventStringBuffer::Append(char ch) {
  if (FBufferNextCharIndex >= static_cast<int>(FBuffer.size())) FlushComplete();
  FBuffer[FBufferNextCharIndex++] = ch;
}

void TEventStringBuffer::Append(std::string_view text) {
  const int size = static_cast<int>(FBuffer.size());
  if (static_cast<int>(text.size()) + FBufferNextCharIndex >= size) FlushComplete();
  if (text.empty()) return;
  if (static_cast<int>(text.size()) + FBufferNextCharIndex < size) {
    std::memcpy(FBuffer.data() + FBufferNextCharIndex, text.data(), text.size());
    FBufferNextCharIndex += static_cast<int>(text.size());
  } else {
    // Too long to buffer: hand it out with the unfinished sequence still held in front of it.
    std::string output = AsString();
    output.append(text);
    Clear();
    DoOutput(output);
  }
}

void TEventStringBuffer::Flush() {
  if (!IsEmpty()) DoOutput(AsString());
  Clear();
}

void TEventStringBuffer::FlushComplete() {
  const std::string text = AsString();
  std::size_t complete = CompletePrefixLength(text);
  if (complete == 0) complete = text.size();  // nothing but a fragment: hand it out anyway
  const std::size_t rest = text.size() - complete;
  if (complete > 0) DoOutput(text.substr(0, complete));
  std::memcpy(FBuffer.data(), text.data() + complete, rest);
  FBufferNextCharIndex = static_cast<int>(rest);
}

void TEventStringBuffer::DoOutput(const std::string& output) {
  if (FOnOutput) FOnOutput(*this, output);
}

}  // namespace halyard
