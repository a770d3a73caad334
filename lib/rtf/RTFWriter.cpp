// The RTF writer and the formatted-text conversion on top of it.
#include "rtf/RTFWriter.h"

#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/Utf8.h"

namespace halyard {

namespace {

constexpr std::size_t kRTFHexLineDigits = 128;

// A font name ends at ";" in the font table, and the table's braces must stay balanced.
std::string RTFFontTableName(std::string_view name) {
  std::string clean;
  for (const char c : name) {
    if (c != ';' && c != '{' && c != '}' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) {
      clean += c;
    }
  }
  return clean;
}

}  // namespace

TRTFWriter::TRTFWriter(std::string_view defaultFont) {
  Font(defaultFont);
}

int TRTFWriter::Font(std::string_view name) {
  const std::string clean = RTFFontTableName(name);
  for (std::size_t index = 0; index < FFonts.size(); ++index) {
    if (FFonts[index] == clean) return static_cast<int>(index);
  }
  FFonts.push_back(clean);
  return static_cast<int>(FFonts.size() - 1);
}

int TRTFWriter::Color(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const std::uint32_t rgb = (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
  for (std::size_t index = 0; index < FColors.size(); ++index) {
    if (FColors[index] == rgb) return static_cast<int>(index + 1);
  }
  FColors.push_back(rgb);
  return static_cast<int>(FColors.size());
}

void TRTFWriter::OpenGroup() {
  FBody += '{';
  ++FOpenGroups;
  FAfterWord = false;
}

void TRTFWriter::CloseGroup() {
  if (FOpenGroups == 0) return;
  FBody += '}';
  --FOpenGroups;
  FAfterWord = false;
}

void TRTFWriter::OpenDestination(std::string_view word, bool ignorable) {
  OpenGroup();
  if (ignorable) FBody += "\\*";
  Word(word);
}

void TRTFWriter::OpenDestination(std::string_view word, std::int64_t parameter, bool ignorable) {
  OpenGroup();
  if (ignorable) FBody += "\\*";
  Word(word, parameter);
}

void TRTFWriter::Word(std::string_view word) {
  FBody += '\\';
  FBody += word;
  FAfterWord = true;
}

void TRTFWriter::Word(std::string_view word, std::int64_t parameter) {
  Word(word);
  FBody += std::to_string(parameter);
}

// A control word ends at the first byte that is no letter or digit; a space is taken as part of
// the word, so one is written only where the next byte would otherwise extend it.
void TRTFWriter::Delimit(char next) {
  if (FAfterWord && (IsAsciiAlnum(next) || next == ' ' || next == '-')) FBody += ' ';
  FAfterWord = false;
}

namespace {

// Printable ASCII that goes into the body as it is.
constexpr bool RTFPlainByte(char c) {
  return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}';
}

}  // namespace

void TRTFWriter::Text(std::string_view utf8) {
  std::size_t position = 0;
  while (position < utf8.size()) {
    // A stretch of plain characters is copied at once; only its first may need a delimiter.
    if (RTFPlainByte(utf8[position])) {
      const std::size_t start = position;
      while (position < utf8.size() && RTFPlainByte(utf8[position])) ++position;
      Delimit(utf8[start]);
      FBody.append(utf8.data() + start, position - start);
      continue;
    }
    const char32_t codePoint = Utf8DecodeNext(utf8, position);
    if (codePoint == U'\t') {
      Word("tab");
    } else if (codePoint == U'\n') {
      Word("line");
    } else if (codePoint < 0x20 || codePoint == 0x7F) {
      continue;
    } else if (codePoint < 0x80) {
      const char c = static_cast<char>(codePoint);
      Delimit(c);
      if (c == '\\' || c == '{' || c == '}') FBody += '\\';
      FBody += c;
    } else if (unsigned char byte = 0; CodePointToWindows1252(codePoint, byte)) {
      FBody += "\\'";
      FBody += HexDigit(byte >> 4, THexCase::Lower);
      FBody += HexDigit(byte & 0xF, THexCase::Lower);
      FAfterWord = false;
    } else {
      // "\u" takes a signed 16-bit value; characters beyond the BMP go as a surrogate pair.
      const auto unicode = [this](std::uint32_t unit) {
        Word("u", static_cast<std::int16_t>(static_cast<std::uint16_t>(unit)));
        FBody += '?';
        FAfterWord = false;
      };
      if (codePoint > 0xFFFF) {
        unicode(0xD800 + ((codePoint - 0x10000) >> 10));
        unicode(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
      } else {
        unicode(codePoint);
      }
    }
  }
}

void TRTFWriter::Hex(std::string_view bytes) {
  FBody += "\r\n";
  FAfterWord = false;
  std::size_t digits = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    FBody += HexDigit(byte >> 4, THexCase::Lower);
    FBody += HexDigit(byte & 0xF, THexCase::Lower);
    digits += 2;
    if (digits % kRTFHexLineDigits == 0) FBody += "\r\n";
  }
}

std::string TRTFWriter::Document() const {
  std::string document = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  // The body is most of the document: room for it and the tables at once.
  document.reserve(FBody.size() + 64 * (FFonts.size() + FColors.size()) + 64);
  for (std::size_t index = 0; index < FFonts.size(); ++index) {
    document += "{\\f" + std::to_string(index) + "\\fnil\\fcharset0 " + FFonts[index] + ";}";
  }
  document += '}';
  if (!FColors.empty()) {
    document += "{\\colortbl;";
    for (const std::uint32_t rgb : FColors) {
      document += "\\red" + std::to_string(rgb >> 16) + "\\green" +
                  std::to_string((rgb >> 8) & 0xFF) + "\\blue" + std::to_string(rgb & 0xFF) + ';';
    }
    document += '}';
  }
  document += "\r\n";
  document += FBody;
  document.append(static_cast<std::size_t>(FOpenGroups) + 1, '}');
  return document;
}

std::string ConvertFTToRTF(std::string_view ft) {
  TRTFWriter writer("Courier New");
  writer.Word("f", 0);
  writer.Word("fs", 20);
  bool bold = false;
  std::size_t start = 0;
  const auto flush = [&](std::size_t end) {
    if (end > start) writer.Text(ft.substr(start, end - start));
    start = end + 1;
  };
  for (std::size_t position = 0; position < ft.size(); ++position) {
    const char c = ft[position];
    if (c == '\x02' || c == '\x03') {
      flush(position);
      if ((c == '\x02') != bold) {
        bold = c == '\x02';
        bold ? writer.Word("b") : writer.Word("b", 0);
      }
    } else if (c == '\r' || c == '\n') {
      flush(position);
      if (c == '\r' && position + 1 < ft.size() && ft[position + 1] == '\n') start = ++position + 1;
      writer.Paragraph();
    }
  }
  flush(ft.size());
  return writer.Document();
}

}  // namespace halyard
