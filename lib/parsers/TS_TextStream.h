// A buffered stream that reads tokens, lines and numbers and writes text piece by piece; every
// Put operation returns the stream, so calls chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/VarRec.h"
#include "parsers/TS_BufferStream.h"

namespace halyard {

class TS_TextStream : public TS_BufferStream {
 public:
  // Wraps `stream`, which stays the caller's.
  explicit TS_TextStream(TStream& stream);
  // Opens the file as a TFileStream with `mode` (fmCreate, fmOpenRead, ...) and owns it.
  static std::unique_ptr<TS_TextStream> CreateFromFile(const std::string& fileName,
                                                       std::uint16_t mode);
  // Writes out pending bytes, then frees the wrapped stream when it is owned.
  ~TS_TextStream() override;

  // Bytes up to the first delimiter (with no delimiters: up to the first byte below 32) or the
  // end; the ending byte is put back.
  std::string GetToken(std::string_view delimiters);
  // Bytes up to LF, CR or CR LF (not included) or the end.
  std::string GetLine();
  // Skips bytes up to the first one above 32, which is put back.
  void SkipSpaces();
  // One byte; EReadError "Stream read error" at the end of the data.
  char GetChar();
  // The next blank-delimited token as a decimal integer or float (EConvertError otherwise).
  int GetInteger();
  double GetFloat();

  TS_TextStream& PutChar(char ch);
  // The two bytes of the UTF-16 code unit, low byte first.
  TS_TextStream& PutWideChar(char16_t unit);
  TS_TextStream& PutInteger(std::int64_t value);
  TS_TextStream& PutFloat(double value);
  // The bytes as they are; PutLine adds CR LF.
  TS_TextStream& PutString(std::string_view text);
  TS_TextStream& PutLine(std::string_view text);
  // The bytes up to the terminating zero.
  TS_TextStream& PutPChar(const char* text);
  TS_TextStream& PutSpace();
  TS_TextStream& PutTab();
  TS_TextStream& PutEndOfLine();
  // Each argument by its kind, a blank after every one but the last unless it was a character.
  TS_TextStream& WriteArgs(const TArgs& args);
  TS_TextStream& WriteLn(const TArgs& args);
  TS_TextStream& Format(std::string_view fmt, const TArgs& args);
  TS_TextStream& FormatLn(std::string_view fmt, const TArgs& args);

 protected:
  virtual void ReleaseStream();

 private:
  TS_TextStream(std::unique_ptr<TStream> owned);

  std::unique_ptr<TStream> fOwnedStream;
};

}  // namespace halyard
