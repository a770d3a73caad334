// The JSON encoders and the string writer.
#include "json/JSONEncoder.h"

#include <algorithm>
#include <array>
#include <typeinfo>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/Utf8.h"
#include "platform/LargePages.h"

namespace halyard {

namespace {

// Texts reserved from this size up have their pages taken at once (PrepareLargeRoom).
constexpr std::size_t kLargeText = 2 * kLargePageSize;

constexpr const char* kCharWriteError = "error writing char to stream";
constexpr const char* kStringWriteError = "error writing string to stream";
constexpr const char* kStreamDataUnsupported = "TJSONAnsiStreamEncoder.Data property not supported.";

void AppendUnitEscape(std::string& out, char32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += HexDigit(unit >> shift, THexCase::Lower);
}

// "\uxxxx", or the two escapes of a surrogate pair above U+FFFF.
void AppendCodePointEscape(std::string& out, char32_t codePoint) {
  if (codePoint > 0xFFFF) {
    codePoint -= 0x10000;
    AppendUnitEscape(out, 0xD800 + (codePoint >> 10));
    AppendUnitEscape(out, 0xDC00 + (codePoint & 0x3FF));
  } else {
    AppendUnitEscape(out, codePoint);
  }
}

// For each byte, 0 when it stands as it is in a JSON string, else the letter after the backslash
// of its escape ('u': "\u00xx").
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> table{};
  for (int byte = 0; byte < 32; ++byte) table[byte] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

// Writes the escape of `byte` (one kEscapes does not leave as it is) at `out`, at most six
// bytes; returns the end.
char* WriteEscape(char* out, unsigned char byte) {
  const char letter = kEscapes[byte];
  *out++ = '\\';
  *out++ = letter;
  if (letter == 'u') {
    *out++ = '0';
    *out++ = '0';
    *out++ = HexDigit(byte >> 4, THexCase::Lower);
    *out++ = HexDigit(byte & 0xF, THexCase::Lower);
  }
  return out;
}

// The escape of a byte below 32, quote or backslash; false for any other byte.
bool AppendControlEscape(std::string& out, unsigned char byte) {
  if (!kEscapes[byte]) return false;
  char escape[6];
  out.append(escape, static_cast<std::size_t>(WriteEscape(escape, byte) - escape));
  return true;
}

// As AppendJSONEscaped, with every character above 127 escaped too (7-bit output).
void AppendJSONEscapedAscii(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 128) {
      if (!AppendControlEscape(out, byte)) out += static_cast<char>(byte);
      ++pos;
    } else {
      AppendCodePointEscape(out, Utf8DecodeNext(text, pos));
    }
  }
}

bool HasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) >= 128; });
}

}  // namespace

void AppendJSONEscaped(std::string& out, std::string_view text) {
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!kEscapes[byte]) continue;
    out.append(text, runStart, i - runStart);
    AppendControlEscape(out, byte);
    runStart = i + 1;
  }
  out.append(text, runStart, text.size() - runStart);
}

void AppendJSONQuoted(TJSONTextRoom& room, std::string_view text) {
  // Room for the text and its quotes; an escape claims room for itself and the rest again.
  char* out = room.Claim(text.size() + 2);
  *out++ = '"';
  const char* const end = text.data() + text.size();
  for (const char* next = text.data(); next < end; ++next) {
    const auto byte = static_cast<unsigned char>(*next);
    if (!kEscapes[byte]) {
      *out++ = static_cast<char>(byte);
      continue;
    }
    room.Commit(out);
    out = WriteEscape(room.Claim(static_cast<std::size_t>(end - next) + 6), byte);
  }
  *out++ = '"';
  room.Commit(out);
}

void JSONStringEncode(std::string_view text, TJSONEncoder& encoder) {
  if (TJSONTextRoom* room = encoder.TextRoom()) {
    // Escaped in one pass straight into the text.
    AppendJSONQuoted(*room, text);
    return;
  }
  bool needsEscape = false;
  bool wide = false;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == '"' || byte == '\\') needsEscape = true;
    if (byte >= 128) wide = true;
  }
  encoder.PutAnsiChar('"');
  const bool unicode = encoder.GetSupportsUnicode();
  if (needsEscape || (wide && !unicode)) {
    std::string escaped;
    escaped.reserve(text.size() + 16);
    if (unicode) {
      AppendJSONEscaped(escaped, text);
    } else {
      AppendJSONEscapedAscii(escaped, text);
    }
    encoder.PutString(escaped);
  } else {
    encoder.PutString(text);
  }
  encoder.PutAnsiChar('"');
}

// ---------------------------------------------------------------------------------------------
// TJSONEncoder

TJSONEncoder::TJSONEncoder(int indentSize, char indentChar)
    : indent_char(indentChar), indent_size(indentSize) {}

TJSONEncoder::~TJSONEncoder() = default;

void TJSONEncoder::AddChar(char32_t) { FlushIndents(); }
void TJSONEncoder::AddAnsiChar(char) { FlushIndents(); }
void TJSONEncoder::AddString(std::string_view) { FlushIndents(); }
void TJSONEncoder::AddAnsiString(std::string_view) { FlushIndents(); }
void TJSONEncoder::newline() { QueueIndents(indent_count); }

void TJSONEncoder::PutAnsiCharSlow(char ch) {
  if (queued_indents == 0 && ansiSink) ansiSink->push_back(ch);
  else AddAnsiChar(ch);
}

void TJSONEncoder::PutAnsiStringSlow(std::string_view text) {
  if (queued_indents == 0 && ansiSink) ansiSink->append(text);
  else AddAnsiString(text);
}

void TJSONEncoder::Indent() { indent_count += indent_size; }

void TJSONEncoder::Unindent() {
  indent_count -= indent_size;
  queued_indents = std::max(0, queued_indents - indent_size);
}

void TJSONEncoder::QueueIndents(int count) { queued_indents += count; }

void TJSONEncoder::FlushIndents() {
  if (room && queued_indents > 0)
    room->PutRepeated(static_cast<std::size_t>(queued_indents), indent_char);
  else if (ansiSink && queued_indents > 0)
    ansiSink->append(static_cast<std::size_t>(queued_indents), indent_char);
  else
    for (int i = 0; i < queued_indents; ++i) AddIndentChar();
  queued_indents = 0;
}

// ---------------------------------------------------------------------------------------------
// TJSONStringEncoder

namespace {

// The window of the text's capacity its size is kept ahead of the cursor. A string's size can
// only grow by filling, so the room is filled a window at a time, just before it is written
// over: the fill stays in the cache, where filling a large text whole at once would cost a pass
// over memory of its own.
constexpr std::size_t kRoomWindow = 64 * 1024;

// A large room just made (nothing written in it yet) has its pages taken in one call, none left
// to interrupt the writing (taken one by one as the text reaches them they cost more, and more
// unevenly). It is not advised to large pages: a text is written once and handed over, and large
// pages fresh from the system cost three times as much per byte as small ones (the system
// compacts its memory to find them), which a single pass never wins back.
void PrepareLargeRoom(std::string& room) {
  if (room.capacity() < kLargeText) return;
  PrefaultPages(room.data(), room.capacity());
}

// Moves the first `keep` bytes of `text` into a new room of at least `capacity` bytes, whose
// pages a large one takes before they are copied in.
void MoveIntoNewRoom(std::string& text, std::size_t keep, std::size_t capacity) {
  std::string larger;
  larger.reserve(capacity);
  PrepareLargeRoom(larger);
  larger.append(text.data(), keep);
  text.swap(larger);
}

}  // namespace

void TJSONTextRoom::Open(std::string& text) {
  FText = &text;
  FCursor = FEnd = text.data() + text.size();
}

void TJSONTextRoom::Close() {
  if (!FText) return;
  FText->resize(static_cast<std::size_t>(FCursor - FText->data()));
  FText = nullptr;
  FCursor = FEnd = nullptr;
}

void TJSONTextRoom::Grow(std::size_t bytes) {
  std::string& text = *FText;
  const std::size_t used = static_cast<std::size_t>(FCursor - text.data());
  const std::size_t needed = used + bytes;
  // Doubled, so that the copies of a text grown from small add up to less than the text.
  if (needed > text.capacity()) MoveIntoNewRoom(text, used, std::max(needed, 2 * text.capacity()));
  text.resize(std::min(text.capacity(), std::max(needed, used + kRoomWindow)));
  FCursor = text.data() + used;
  FEnd = text.data() + text.size();
}

TJSONStringEncoder::TJSONStringEncoder(int indentSize, char indentChar) : TJSONEncoder(indentSize, indentChar) {
  FText.reserve(4096);
  FRoom.Open(FText);
  room = &FRoom;
}

TJSONStringEncoder::~TJSONStringEncoder() = default;

std::string TJSONStringEncoder::GetData() {
  FRoom.Close();
  std::string text = FText;
  FRoom.Open(FText);
  return text;
}

void TJSONStringEncoder::Reserve(std::size_t bytes) {
  if (bytes <= FText.capacity()) return;
  FRoom.Close();
  // A large text lands in memory fresh from the system, where every page written one by one
  // costs a fault; the room is made and its pages taken at once before anything is written.
  MoveIntoNewRoom(FText, FText.size(), bytes);
  FRoom.Open(FText);
}

std::string TJSONStringEncoder::TakeData() {
  FRoom.Close();
  // A size expected too large leaves no more than half of the text's room unused.
  if (FText.capacity() > 65536 && FText.size() < FText.capacity() / 2) FText.shrink_to_fit();
  std::string text = std::move(FText);
  FText.clear();
  FRoom.Open(FText);
  return text;
}

void TJSONStringEncoder::AddChar(char32_t ch) {
  TJSONEncoder::AddChar(ch);
  std::string bytes;
  Utf8Append(bytes, ch);
  FRoom.Put(bytes);
}

void TJSONStringEncoder::AddAnsiChar(char ch) {
  TJSONEncoder::AddAnsiChar(ch);
  FRoom.Put(ch);
}

void TJSONStringEncoder::AddIndentChar() { FRoom.Put(indent_char); }

void TJSONStringEncoder::AddString(std::string_view text) {
  TJSONEncoder::AddString(text);
  FRoom.Put(text);
}

void TJSONStringEncoder::AddAnsiString(std::string_view text) {
  TJSONEncoder::AddAnsiString(text);
  FRoom.Put(text);
}

void TJSONStringEncoder::newline() {
  FRoom.Put(std::string_view("\r\n"));
  TJSONEncoder::newline();
}

// ---------------------------------------------------------------------------------------------
// TJSONAnsiStreamEncoder

TJSONAnsiStreamEncoder::TJSONAnsiStreamEncoder(TStream& stream, int indentSize, char indentChar)
    : TJSONEncoder(indentSize, indentChar),
      s(stream),
      FTracking(typeid(stream) != typeid(TMemoryStream)) {
  FHeld.reserve(kBlockSize + 64);
  if (FTracking) FWrites.reserve(kBlockSize / 4);
  else ansiSink = &FHeld;
}

TJSONAnsiStreamEncoder::~TJSONAnsiStreamEncoder() {
  try {
    Flush();
  } catch (...) {
    // A destructor does not raise; what the stream did not take is lost with the encoder.
  }
}

std::string TJSONAnsiStreamEncoder::GetData() { throw Exception(kStreamDataUnsupported); }

void TJSONAnsiStreamEncoder::Flush() {
  if (FHeld.empty()) return;
  struct TEmptied {
    TJSONAnsiStreamEncoder& encoder;
    ~TEmptied() {
      encoder.FHeld.clear();
      encoder.FWrites.clear();
    }
  } emptied{*this};
  const auto count = static_cast<std::int64_t>(FHeld.size());
  const std::int64_t taken = s.Write(FHeld.data(), count);
  if (taken == count) return;
  if (!FTracking) throw EStreamError(kStringWriteError);
  FinishShortBlock(static_cast<std::size_t>(std::max<std::int64_t>(taken, 0)));
}

void TJSONAnsiStreamEncoder::FinishShortBlock(std::size_t taken) {
  // A stream may take less than it is given and then take more (one that takes so much per
  // call); one that takes nothing of a write on its own has failed it.
  std::size_t write = 0;
  while (taken < FHeld.size()) {
    while ((FWrites[write] >> 1) <= taken) ++write;
    const std::size_t end = FWrites[write] >> 1;
    const auto rest = static_cast<std::int64_t>(end - taken);
    if (s.Write(FHeld.data() + taken, rest) != rest)
      throw EStreamError((FWrites[write] & 1) ? kStringWriteError : kCharWriteError);
    taken = end;
    if (taken == FHeld.size()) return;
    const auto remaining = static_cast<std::int64_t>(FHeld.size() - taken);
    const std::int64_t more = s.Write(FHeld.data() + taken, remaining);
    taken += static_cast<std::size_t>(std::max<std::int64_t>(more, 0));
  }
}

void TJSONAnsiStreamEncoder::WriteBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  if (bytes.size() >= kBlockSize) {
    // A block of its own: written straight from where it lies.
    Flush();
    const auto count = static_cast<std::int64_t>(bytes.size());
    if (s.Write(bytes.data(), count) != count) throw EStreamError(kStringWriteError);
    return;
  }
  FHeld.append(bytes);
  if (FTracking) FWrites.push_back(static_cast<std::uint32_t>(FHeld.size()) << 1 | 1);
  if (FHeld.size() >= kBlockSize) Flush();
}

void TJSONAnsiStreamEncoder::AddChar(char32_t ch) {
  TJSONEncoder::AddChar(ch);
  if (ch < 128) {
    WriteByte(static_cast<char>(ch));
    return;
  }
  std::string escape;
  AppendCodePointEscape(escape, ch);
  WriteBytes(escape);
}

void TJSONAnsiStreamEncoder::AddAnsiChar(char ch) {
  TJSONEncoder::AddAnsiChar(ch);
  WriteByte(ch);
}

void TJSONAnsiStreamEncoder::AddIndentChar() { WriteByte(indent_char); }

void TJSONAnsiStreamEncoder::AddString(std::string_view text) {
  TJSONEncoder::AddString(text);
  if (!HasNonAscii(text)) {
    WriteBytes(text);
    return;
  }
  std::string ascii;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 128) {
      ascii += text[pos++];
    } else {
      AppendCodePointEscape(ascii, Utf8DecodeNext(text, pos));
    }
  }
  WriteBytes(ascii);
}

void TJSONAnsiStreamEncoder::AddAnsiString(std::string_view text) {
  TJSONEncoder::AddAnsiString(text);
  WriteBytes(text);
}

void TJSONAnsiStreamEncoder::newline() {
  WriteBytes("\r\n");
  TJSONEncoder::newline();
}

}  // namespace halyard
