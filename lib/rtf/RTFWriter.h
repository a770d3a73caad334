// Writing RTF documents: the header with font and colour tables, groups, control words and text
// escaped for Windows-1252 with Unicode fallbacks; and HL7 formatted text as RTF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// Collects a document's body and its fonts and colours, then writes the whole document. The
// fonts and colours are numbered as they are first asked for; font 0 is the default font.
class TRTFWriter {
 public:
  explicit TRTFWriter(std::string_view defaultFont = "Times New Roman");

  // The number of a font ("\fN") or colour ("\cfN"; 0 is the automatic colour), added on first use.
  int Font(std::string_view name);
  int Color(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

  // Room for a body of about `bytes`, so that a long document is not copied as it grows.
  void Reserve(std::size_t bytes) { FBody.reserve(bytes); }

  void OpenGroup();
  void CloseGroup();
  // "{\word" or, ignorable, "{\*\word".
  void OpenDestination(std::string_view word, bool ignorable = false);
  // The same with a parameter on the destination's word ("{\\*\\word5").
  void OpenDestination(std::string_view word, std::int64_t parameter, bool ignorable);
  void Word(std::string_view word);
  void Word(std::string_view word, std::int64_t parameter);
  // UTF-8 text: "\", "{" and "}" escaped, tabs as "\tab", LF as "\line", above 127 as "\'hh"
  // where Windows-1252 has the character and "\uN?" otherwise; other control bytes are dropped.
  void Text(std::string_view utf8);
  // Bytes as hexadecimal digits (picture data), in lines of 128 digits.
  void Hex(std::string_view bytes);
  // "\par".
  void Paragraph() { Word("par"); }

  // "{\rtf1\ansi\ansicpg1252\deff0\uc1", the font and colour tables, the body, and as many "}"
  // as groups are still open plus the document's own.
  std::string Document() const;

 private:
  void Delimit(char next);

  std::vector<std::string> FFonts;
  std::vector<std::uint32_t> FColors;
  std::string FBody;
  int FOpenGroups = 0;
  bool FAfterWord = false;
};

// HL7 formatted text as decoded for display (CR LF between lines, bold between the characters
// 2 and 3) as an RTF document: one paragraph per line in a fixed-width font, bold runs in "\b".
std::string ConvertFTToRTF(std::string_view ft);

}  // namespace halyard
