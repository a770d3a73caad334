// Writing the light XML model out: the writer interface that every object of the model encodes
// itself into, the string and stream writers, and the escaping of stored text.
#pragma once

#include <cstdint>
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

  // What the model's encoders write through: straight into the text of a writer that collects
  // it in memory (AddValue is AddString there), else through the calls above.
  void Put(std::string_view text) {
    if (FText)
      FText->append(text);
    else
      AddString(text);
  }
  void PutChar(char ch) {
    if (FText)
      FText->push_back(ch);
    else
      AddChar(ch);
  }
  void PutValue(std::string_view text) {
    if (FText)
      FText->append(text);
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
  // Set by a writer whose AddChar, AddString and AddValue only append to this text.
  std::string* FText = nullptr;
};

// Collects the text in memory.
class TXMLStringWriter final : public TXMLWriter {
 public:
  TXMLStringWriter(int initialSize, int stepSize);

  void AddChar(char ch) override { FBuf += ch; }
  void AddString(std::string_view text) override { FBuf.append(text); }
  void AddCRLF() override { FBuf.append("\r\n"); }

  const std::string& Data() const { return FBuf; }
  std::string TakeData() { return std::move(FBuf); }

 private:
  std::string FBuf;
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
