// MSH-18 character-set names and the subset rules between them.
#include "hl7/er7/HL7MsgEncodings.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"

namespace halyard {

std::string EncodingToHL7CharacterSet(THL7Encoding encoding) {
  if (!encoding) return {};
  switch (*encoding) {
    case teUTF8:
      return kHL7CharsetUTF8;
    case teASCII:
      return kHL7CharsetASCII;
    case teLatin1:
      return kHL7Charset8859_1;
    case teWindows1252:
      return kHL7CharsetWindows1252;
    default:
      throw Exception(kUnsupportedEncodingType);
  }
}

TTextEncoding HL7CharacterSetToEncoding(std::string_view name) {
  // Case matters here: "ascii" falls through to UTF-8, while HL7InputCharacterSetToEncoding reads
  // it as ASCII.
  if (name == kHL7CharsetUTF8) return teUTF8;
  if (name == kHL7Charset8859_1) return teLatin1;
  if (name == kHL7CharsetWindows1252) return teWindows1252;
  if (name == kHL7CharsetASCII || name.empty()) return teASCII;
  return teUTF8;
}

TTextEncoding HL7InputCharacterSetToEncoding(std::string_view name) {
  if (SameText(name, kHL7CharsetASCII)) return teASCII;
  if (SameText(name, kHL7Charset8859_1)) return teLatin1;
  if (SameText(name, kHL7CharsetWindows1252)) return teWindows1252;
  if (SameText(name, "UTF-8") || SameText(name, kHL7CharsetUTF8) || SameText(name, "UTF8"))
    return teUTF8;
  // An empty name ends here too, unlike in HL7CharacterSetToEncoding, where it means ASCII.
  return teANSI;
}

namespace {

// MSH-18 of the first line named MSH, as written, up to its first component or repeat.
std::string_view WrittenMSH18(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    // Either character ends a line; the empty line this finds between CR and LF is dropped by the
    // length check below.
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    // Four bytes are the least that hold the name and the field separator read from line[3].
    if (line.size() < 4 || line.compare(0, 3, "MSH") != 0) continue;
    const char field = line[3];
    // MSH-1 is the separator at 3 itself; MSH-18 follows the sixteenth after it.
    std::size_t at = 3;
    // The first hit ends MSH-2 and opens MSH-3, so hit n opens MSH-(n + 2), and the sixteenth
    // opens MSH-18.
    for (int separators = 0; separators < 16; ++separators) {
      at = line.find(field, at + 1);
      // A short MSH settles the answer as no name; later MSH lines are not tried.
      if (at == std::string_view::npos) return {};
    }
    const std::size_t begin = at + 1;
    const std::size_t stop = line.find(field, begin);
    const std::string_view named =
        line.substr(begin, stop == std::string_view::npos ? stop : stop - begin);
    // MSH-2 gives the component and repetition separators.
    const std::string_view encodingCharacters = line.substr(4, line.find(field, 4) - 4);
    // With "^~\&" in MSH-2 the cut is at the first ^ or ~, so "8859/1~UNICODE UTF-8" gives
    // "8859/1". Without either, cut is npos and the whole field is kept.
    const std::size_t cut = named.find_first_of(encodingCharacters.substr(0, 2));
    return named.substr(0, cut);
  }
  return {};
}

}  // namespace

TTextEncoding HL7ReceivedBytesEncoding(std::string_view bytes) {
  switch (HL7InputCharacterSetToEncoding(WrittenMSH18(bytes))) {
    case teUTF8:
      // The whole input is checked, not just the header, so one malformed sequence anywhere turns
      // the reading to Windows-1252.
      return Utf8IsValid(bytes) ? teUTF8 : teWindows1252;
    case teLatin1:
      return teLatin1;
    // Takes in teASCII and teANSI as well, the latter being what a missing MSH-18 yields.
    default:
      return teWindows1252;
  }
}

namespace {

bool IsAsciiOrEmpty(std::string_view name) {
  return name.empty() || SameText(name, "ASCII");
}

}  // namespace

bool IsHL7TargetEncodingASubsetOfCurrent(std::string_view currentHL7Encoding,
                                         std::string_view hl7Encoding) {
  std::string trimmedCurrent = Trim(currentHL7Encoding);
  if (IsAsciiOrEmpty(hl7Encoding)) {
    if (IsAsciiOrEmpty(trimmedCurrent)) return true;
    if (currentHL7Encoding == kHL7CharsetUTF8 || currentHL7Encoding == kHL7Charset8859_1 ||
        currentHL7Encoding == kHL7CharsetWindows1252)
      return true;
  }
  // This holds one way only: current "8859/1" with target "Windows-1252" reaches the last
  // comparison and gives false.
  if (currentHL7Encoding == kHL7CharsetWindows1252 && hl7Encoding == kHL7Charset8859_1) return true;
  return SameText(trimmedCurrent, hl7Encoding);
}

bool IsHL7CurrentEncodingASubsetOfTarget(std::string_view currentHL7Encoding,
                                         std::string_view hl7Encoding) {
  // The mirror of the function above: an ASCII or empty current name fits whatever the target is,
  // while "8859/1" against "UNICODE UTF-8" gives false, since the two encode characters above 127
  // differently.
  if (IsAsciiOrEmpty(currentHL7Encoding)) return true;
  if (currentHL7Encoding == kHL7Charset8859_1 && hl7Encoding == kHL7CharsetWindows1252) return true;
  return SameText(Trim(currentHL7Encoding), hl7Encoding);
}

}  // namespace halyard
