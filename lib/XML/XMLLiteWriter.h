// Writing the light XML model out: the writer interface that every object of the model encodes
// itself into, the string and stream writers, and the escaping of stored text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/Encoding.h"

namespace halyard {

class TStream;

enum TXMLFormatType { xfReadable, xfCompact };

// Plain text to its stored (escaped) form: the five markup characters become entity references,
// the control characters other than TAB, LF, FF and CR become "&#N;", NUL characters (which XML
// cannot carry) are dropped, and everything else is kept.
std::string XMLEscape(std::string_view text);
// Stored text back to plain text: the five entity references and decimal character references
// (capped at 65536, which gives "?"); any other "&" is kept with the character after it.
std::string XMLUnescape(std::string_view text);

// Collects the text of encoded objects. The format and indentation are carried for callers; the
// model's own output does not consult them, so both formats give the same text.
class TXMLWriter {
 public:
  TXMLWriter() = default;
  TXMLWriter(const TXMLWriter&) = delete;
  TXMLWriter& operator=(const TXMLWriter&) = delete;
  virtual ~TXMLWriter();

  virtual void AddChar(char ch) = 0;
  // Markup and other text written as it is.
  virtual void AddString(std::string_view text) = 0;
  // Stored text of a text node or an attribute value: a writer whose encoding cannot hold a
  // character writes a character reference for it.
  virtual void AddValue(std::string_view text) { AddString(text); }
  virtual void AddCRLF() = 0;

  // What the model's encoders write through: straight into the buffer of a writer that collects
  // the text in memory (AddValue is AddString there), else through the calls above.
  void Put(std::string_view text) {
    if (FInMemory)
      Append(text.data(), text.size());
    else
      AddString(text);
  }
  void PutChar(char ch) {
    if (!FInMemory) return AddChar(ch);
    if (FPut == FEnd) Grow(1);
    *FPut++ = ch;
  }
  void PutValue(std::string_view text) {
    if (FInMemory)
      Append(text.data(), text.size());
    else
      AddValue(text);
  }

  TXMLFormatType Format() const { return FFormat; }
  void SetFormat(TXMLFormatType format) { FFormat = format; }
  int IndentSize() const { return FIndentSize; }
  void SetIndentSize(int indentSize) { FIndentSize = indentSize; }
  std::string IndentString() const;
  void Indent() { ++FIndent; }
  void Undent() { --FIndent; }

 protected:
  TXMLFormatType FFormat = xfCompact;
  int FIndent = 0;
  int FIndentSize = 2;
  // A writer that collects the text in memory writes it from FPut on, up to FEnd, the end of the
  // room it has; Grow makes room for `needed` more characters.
  void Append(const char* data, std::size_t size) {
    if (static_cast<std::size_t>(FEnd - FPut) < size) Grow(size);
    if (size != 0) std::memcpy(FPut, data, size);
    FPut += size;
  }
  virtual void Grow(std::size_t needed);

  // Set by a writer whose AddChar, AddString and AddValue only append at FPut.
  bool FInMemory = false;
  char* FPut = nullptr;
  char* FEnd = nullptr;
};

// Collects the text in memory.
class TXMLStringWriter final : public TXMLWriter {
 public:
  TXMLStringWriter(int initialSize, int stepSize);

  void AddChar(char ch) override { PutChar(ch); }
  void AddString(std::string_view text) override { Append(text.data(), text.size()); }
  void AddCRLF() override { Append("\r\n", 2); }

  // The text written so far.
  std::string_view Data() const { return {FBuf.get(), Written()}; }
  std::string TakeData();

 private:
  void Grow(std::size_t needed) override;
  std::size_t Written() const { return static_cast<std::size_t>(FPut - FBuf.get()); }

  // The text, then the room after it (not cleared: only what is written is read).
  std::unique_ptr<char[]> FBuf;
};

// Sends the text to a stream (not owned) in UTF-8, ISO 8859-1, Windows-1252 or ASCII, without a
// byte-order mark. In the single-byte encodings a character they cannot hold becomes "&#N;" in
// text and attribute values and "?" elsewhere.
class TXMLStreamWriter : public TXMLWriter {
 public:
  TXMLStreamWriter(TStream& stream, TXMLFormatType format, TTextEncoding encoding = teUTF8);

  void AddChar(char ch) override;
  void AddString(std::string_view text) override;
  void AddValue(std::string_view text) override;
  void AddCRLF() override;

  // The output encoding for a declaration's encoding name: ISO-8859-1, windows-1252 and US-ASCII
  // (any case) select themselves, anything else (none included) UTF-8.
  static TTextEncoding EncodingForDeclaration(std::string_view name);

 private:
  void WriteBytes(std::string_view bytes);

  TStream& FStream;
  TTextEncoding FEncoding;
};

}  // namespace halyard
