/*
 * Reads tokens, lines and numbers from a byte stream and writes text to it, both through the
 * buffer of the base class. Reading goes byte by byte through ReadByte, and a byte read too far is
 * handed back with PutBack so that the next call sees it. GetToken and GetLine gather their result
 * in the shared FStringBuffer and return it by value. Writing ends in WriteBuffer, so pending
 * bytes must be flushed before an owned stream is freed.
 */
#include "parsers/TS_TextStream.h"

#include <cstring>

#include "core/Encoding.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr std::string_view kEndOfLine = "\r\n";

}  // namespace

TS_TextStream::TS_TextStream(TStream& stream) : TS_BufferStream(stream) {}

// The base is initialized before the members, so *owned is still valid when the base takes it; the
// move into fOwnedStream comes afterwards.
TS_TextStream::TS_TextStream(std::unique_ptr<TStream> owned)
    : TS_BufferStream(*owned), fOwnedStream(std::move(owned)) {}

std::unique_ptr<TS_TextStream> TS_TextStream::CreateFromFile(const std::string& fileName,
                                                             std::uint16_t mode) {
  // Uses new because the owning constructor is private and std::make_unique could not call it.
  return std::unique_ptr<TS_TextStream>(
      new TS_TextStream(std::make_unique<TFileStream>(fileName, mode)));
}

TS_TextStream::~TS_TextStream() {
  // The base would write out its buffer only after the owned stream is gone.
  try {
    if (State() == bsWrite) FlushBuffer();
  } catch (...) {  // a destructor never throws
  }
  ReleaseStream();
}

void TS_TextStream::ReleaseStream() {
  // Does nothing for a borrowed stream, since fOwnedStream is then null.
  fOwnedStream.reset();
}

// The delimiter stays unread: on "a,b" with "," the first call gives "a" and a second gives ""
// until the caller consumes the comma.
std::string TS_TextStream::GetToken(std::string_view delimiters) {
  FStringBuffer.clear();
  char byte = 0;
  while (ReadByte(byte)) {
    // Without the cast, bytes from 128 up would be negative where char is signed and would end the
    // token.
    const bool ends = delimiters.empty() ? static_cast<unsigned char>(byte) < 32
                                         : delimiters.find(byte) != std::string_view::npos;
    if (ends) {
      PutBack(byte);
      break;
    }
    FStringBuffer += byte;
  }
  return FStringBuffer;
}

// An empty result can mean an empty line or the end of the data.
std::string TS_TextStream::GetLine() {
  FStringBuffer.clear();
  char byte = 0;
  while (ReadByte(byte)) {
    if (byte == '\n') break;
    if (byte == '\r') {
      // Looks one byte past CR so that CR LF counts as one line end; any other byte belongs to the
      // next line.
      if (ReadByte(byte) && byte != '\n') PutBack(byte);
      break;
    }
    FStringBuffer += byte;
  }
  return FStringBuffer;
}

void TS_TextStream::SkipSpaces() {
  char byte = 0;
  while (ReadByte(byte)) {
    if (static_cast<unsigned char>(byte) > 32) {
      PutBack(byte);
      return;
    }
  }
}

char TS_TextStream::GetChar() {
  char byte = 0;
  ReadBuffer(&byte, 1);
  return byte;
}

int TS_TextStream::GetInteger() {
  // A leading tab or line break would otherwise end the token at once and leave nothing to
  // convert.
  SkipSpaces();
  return StrToInt(GetToken({}));
}

double TS_TextStream::GetFloat() {
  SkipSpaces();
  return StrToFloat(GetToken({}), FormatSettings());
}

TS_TextStream& TS_TextStream::PutChar(char ch) {
  WriteBuffer(&ch, 1);
  return *this;
}

TS_TextStream& TS_TextStream::PutWideChar(char16_t unit) {
  const char bytes[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  WriteBuffer(bytes, 2);
  return *this;
}

TS_TextStream& TS_TextStream::PutInteger(std::int64_t value) {
  return PutString(IntToStr(value));
}

TS_TextStream& TS_TextStream::PutFloat(double value) {
  return PutString(FloatToStr(value, FormatSettings()));
}

TS_TextStream& TS_TextStream::PutString(std::string_view text) {
  // Empty text never reaches WriteBuffer.
  if (!text.empty()) WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  return *this;
}

TS_TextStream& TS_TextStream::PutLine(std::string_view text) {
  PutString(text);
  return PutString(kEndOfLine);
}

TS_TextStream& TS_TextStream::PutPChar(const char* text) {
  // A null pointer writes nothing; strlen must not see it.
  return text ? PutString(std::string_view(text, std::strlen(text))) : *this;
}

TS_TextStream& TS_TextStream::PutSpace() {
  return PutChar(' ');
}
TS_TextStream& TS_TextStream::PutTab() {
  return PutChar('\t');
}
TS_TextStream& TS_TextStream::PutEndOfLine() {
  return PutString(kEndOfLine);
}

TS_TextStream& TS_TextStream::WriteArgs(const TArgs& args) {
  for (std::size_t index = 0; index < args.size(); ++index) {
    const TVarRec& arg = args[index];
    switch (arg.VType()) {
      case TVarType::vtInteger:
        PutInteger(arg.AsInt64());
        break;
      case TVarType::vtBoolean:
        PutString(arg.AsBoolean() ? "True" : "False");
        break;
      case TVarType::vtChar:
        PutString(arg.AsText());
        break;
      case TVarType::vtExtended:
      case TVarType::vtCurrency:
        PutFloat(arg.AsFloat());
        break;
      case TVarType::vtString:
      case TVarType::vtPChar:
      case TVarType::vtAnsiString:
      case TVarType::vtVariant:
      case TVarType::vtUnicodeString:
        PutString(arg.AsText());
        break;
      case TVarType::vtPointer:
        // The qualifier is needed because the member Format hides the free function of that name.
        PutString(halyard::Format("%p", {arg}));
        break;
      case TVarType::vtObject:
        // An argument list carries no class of its own: the object's class name travels as the
        // argument's text.
        PutChar('(').PutString(arg.AsText()).PutChar(')');
        break;
      case TVarType::vtClass:
        PutString(arg.AsText());
        break;
      case TVarType::vtWideChar: {
        const std::u16string units = Utf8ToUtf16(arg.AsText());
        // Writes just the first UTF-16 unit; empty text becomes two zero bytes.
        PutWideChar(units.empty() ? u'\0' : units[0]);
        break;
      }
      case TVarType::vtPWideChar:
      case TVarType::vtInterface:
      case TVarType::vtWideString:
      case TVarType::vtInt64:
        break;
    }
    // The arguments 1, 'a' and "b" give "1 ab": a blank follows the number but not the character.
    if (index + 1 < args.size() && arg.VType() != TVarType::vtChar) PutSpace();
  }
  return *this;
}

TS_TextStream& TS_TextStream::WriteLn(const TArgs& args) {
  WriteArgs(args);
  return PutEndOfLine();
}

TS_TextStream& TS_TextStream::Format(std::string_view fmt, const TArgs& args) {
  return PutString(halyard::Format(fmt, args, FormatSettings()));
}

TS_TextStream& TS_TextStream::FormatLn(std::string_view fmt, const TArgs& args) {
  Format(fmt, args);
  return PutEndOfLine();
}

}  // namespace halyard
