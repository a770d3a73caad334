#include "archetype/adl/ADLText.h"

#include <charconv>
#include <cstdio>

#include "archetype/adl/ADLUtils.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"

namespace halyard::adl {

namespace {

bool IsValidUTF8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::string_view TrimControls(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

void CheckADLTextSize(std::size_t size) {
  if (size <= kMaxADLTextBytes) return;
  char message[128];
  std::snprintf(message, sizeof message, kADLTextTooLarge, size, kMaxADLTextBytes);
  throw Exception(message);
}

void CheckWrittenADLSize(std::size_t size) {
  if (size <= kMaxADLTextBytes) return;
  char message[160];
  std::snprintf(message, sizeof message, kADLTextTooLargeToWrite, size, kMaxADLTextBytes);
  throw Exception(message);
}

std::string DecodeADLBytes(std::string_view bytes) {
  TTextEncoding encoding = teUTF8;
  const std::size_t bom = DetectBOM(bytes, encoding);
  std::string text;
  if (bom > 0) {
    text = DecodeText(bytes.substr(bom), encoding);
  } else {
    const std::size_t nul = bytes.find('\0');
    const std::string_view head = bytes.substr(0, nul);
    text = IsValidUTF8(head) ? std::string(head) : DecodeText(head, teLatin1);
  }
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  // Line ends become LF: XML cannot carry a bare CR in text, so one inside a quoted value would
  // be lost the first time a converted archetype is written and read again.
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      lines += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      lines += '\n';
    }
  }
  return lines;
}

std::string PrepareADL12Text(std::string_view input) {
  std::string text(input);
  // A UTF-8 byte-order mark, as bytes or as the three Latin-1 characters it reads as.
  static const std::string kBomBytes = "\xEF\xBB\xBF";
  static const std::string kBomAsLatin1 = "\xC3\xAF\xC2\xBB\xC2\xBF";
  if (text.starts_with(kBomAsLatin1))
    text.erase(0, kBomAsLatin1.size());
  else if (text.starts_with(kBomBytes))
    text.erase(0, kBomBytes.size());
  // A "language" attribute needs no renaming: the lexer reads "language =" as a name.
  ReplaceAll(text, " = <>", " = <\"\">");

  // Lines keep their own ends (CR LF, LF or CR), so a string over several lines reads back with
  // the line breaks it was written with.
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n' && (next == end || text[end] == '\r')) ++next;
    if (TrimControls(line).starts_with("use_node")) {
      const std::size_t comment = line.find("--");
      if (comment != std::string::npos) line.resize(comment);
      while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    out += line;
    out.append(text, end, next - end);
    start = next;
  }
  return out;
}

TADLDialectChoice ChooseADLDialect(std::string_view text, std::string_view version) {
  if (SameText(version, kADLAutodetect)) {
    if (text.find("adl_version = <\"1.1\">") != std::string_view::npos) {
      return {"1.1", std::string(text)};
    }
    const std::size_t language = text.find("language = <");
    const std::size_t definition = text.find("definition");
    if (language != std::string_view::npos && definition != std::string_view::npos &&
        language < definition) {
      return {"1.2", PrepareADL12Text(text)};
    }
    return {"1.2", std::string(text)};
  }
  if (version == "1.1" || version == "1.2") return {std::string(version), std::string(text)};
  throw Exception(kUnknownADLVersion);
}

TFormatSettings& ADLFormatSettings(TFormatSettings& settings) {
  settings.ShortDateFormat = "yyyy-mm-dd";
  settings.DateSeparator = '-';
  settings.ShortTimeFormat = "hh:mm:ss";
  settings.TimeSeparator = ':';
  return settings;
}

void ReadADLHeaderFields(std::string_view text, std::string& version,
                         std::vector<std::string>& fields) {
  version.clear();
  fields.clear();
  text = TrimControls(text);
  if (text.starts_with('(')) text.remove_prefix(1);
  if (text.ends_with(')')) text.remove_suffix(1);
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view field = TrimControls(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (field.empty()) continue;
    const std::size_t equals = field.find('=');
    if (equals != std::string_view::npos &&
        SameText(TrimControls(field.substr(0, equals)), "adl_version")) {
      const std::string_view value = TrimControls(field.substr(equals + 1));
      double number = 0;
      const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), number);
      version = error == std::errc() && last == value.data() + value.size() ? ADLRealToStr(number)
                                                                            : std::string(value);
      continue;
    }
    fields.emplace_back(field);
  }
}

std::string ADLDateToStr(TDateTime date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

}  // namespace halyard::adl
