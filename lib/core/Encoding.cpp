// Text encodings at the byte boundary. Every conversion goes through code points; the lenient
// forms substitute, the strict forms raise EEncodingError naming the 1-based byte position.
#include "core/Encoding.h"

#include <algorithm>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Utf8.h"

namespace halyard {

namespace {

// Unicode characters of the Windows-1252 bytes 0x80-0x9F.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Hex digits are taken from the low end and put in front. The length test pads to four digits and
// still runs for code point 0, while a larger value such as 0x1F600 gets five.
std::string CodePointText(char32_t codePoint) {
  std::string digits;
  for (char32_t rest = codePoint; rest != 0 || digits.size() < 4; rest >>= 4)
    digits.insert(digits.begin(), HexDigit(static_cast<unsigned>(rest)));
  return "U+" + digits;
}

// Takes the zero-based offset of the character's first byte in the UTF-8 input, not in the output
// being built, and adds 1 for the message.
[[noreturn]] void RaiseUnencodable(char32_t codePoint, std::size_t bytePos,
                                   TTextEncoding encoding) {
  throw EEncodingError("Character " + CodePointText(codePoint) + " at byte " +
                       std::to_string(bytePos + 1) + " cannot be encoded in " +
                       EncodingName(encoding));
}

[[noreturn]] void RaiseInvalidInput(std::size_t bytePos, TTextEncoding encoding) {
  throw EEncodingError("Invalid " + EncodingName(encoding) + " byte sequence at byte " +
                       std::to_string(bytePos + 1));
}

// Writes byte even when the result is false for ASCII and Latin-1, where it then holds a truncated
// value, so callers may use it only after true. The default case serves Windows-1252; Encode
// handles the UTF forms before calling this.
bool ToSingleByte(char32_t codePoint, TTextEncoding encoding, unsigned char& byte) {
  switch (encoding) {
    case teASCII:
      byte = static_cast<unsigned char>(codePoint);
      return codePoint < 0x80;
    case teLatin1:
      byte = static_cast<unsigned char>(codePoint);
      return codePoint < 0x100;
    default:
      return CodePointToWindows1252(codePoint, byte);
  }
}

// U+20AC goes out as AC 20 in little-endian order and as 20 AC in big-endian order, whatever the
// byte order of the machine.
void AppendUtf16Unit(std::string& out, char16_t unit, bool bigEndian) {
  const char low = static_cast<char>(unit & 0xFF);
  const char high = static_cast<char>(unit >> 8);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

// Shared body of EncodeText and EncodeTextStrict. No byte order mark is written for UTF-16; a
// caller that wants one takes it from GetBOM.
std::string Encode(std::string_view utf8, TTextEncoding encoding, bool strict) {
  std::string out;
  if (encoding == teUTF8) {
    if (!strict) return Utf8Sanitize(utf8);
    for (std::size_t pos = 0; pos < utf8.size();) {
      // Utf8DecodeNext moves pos past the sequence, so the start is kept for the error message.
      const std::size_t start = pos;
      bool valid;
      Utf8DecodeNext(utf8, pos, &valid);
      if (!valid) RaiseInvalidInput(start, teUTF8);
    }
    return std::string(utf8);
  }
  const bool utf16 = encoding == teUTF16LE || encoding == teUTF16BE;
  // Upper bound for UTF-16: an ASCII byte doubles, two- and three-byte sequences become two bytes,
  // and four-byte sequences stay at four.
  out.reserve(utf16 ? utf8.size() * 2 : utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    bool valid;
    const char32_t codePoint = Utf8DecodeNext(utf8, pos, &valid);
    // The error names UTF-8 because the input is what is malformed, whatever the target. In the
    // lenient form the code point the decoder returned is encoded like any other.
    if (!valid && strict) RaiseInvalidInput(start, teUTF8);
    if (utf16) {
      const bool bigEndian = encoding == teUTF16BE;
      // Code points above U+FFFF need a surrogate pair. U+1F600 has offset 0xF600: the upper bits
      // 0x3D give D83D and the lower ten bits 0x200 give DE00.
      if (codePoint >= 0x10000) {
        const char32_t offset = codePoint - 0x10000;
        AppendUtf16Unit(out, static_cast<char16_t>(0xD800 + (offset >> 10)), bigEndian);
        AppendUtf16Unit(out, static_cast<char16_t>(0xDC00 + (offset & 0x3FF)), bigEndian);
      } else {
        AppendUtf16Unit(out, static_cast<char16_t>(codePoint), bigEndian);
      }
      continue;
    }
    unsigned char byte;
    if (ToSingleByte(codePoint, encoding, byte)) {
      out += static_cast<char>(byte);
    } else {
      if (strict) RaiseUnencodable(codePoint, start, encoding);
      out += kEncodingSubstitute;
    }
  }
  return out;
}

// Each unpaired surrogate and a leftover odd byte is one error: one U+FFFD in the lenient form, an
// exception in the strict one.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian, bool strict) {
  const TTextEncoding encoding = bigEndian ? teUTF16BE : teUTF16LE;
  // Needs pos + 1 inside the buffer. The casts to unsigned char keep bytes from 0x80 up from being
  // sign-extended into the other half of the unit.
  auto unitAt = [&](std::size_t pos) -> char16_t {
    const auto first = static_cast<unsigned char>(bytes[pos]);
    const auto second = static_cast<unsigned char>(bytes[pos + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  for (; pos + 1 < bytes.size(); pos += 2) {
    const char16_t unit = unitAt(pos);
    if (unit < 0xD800 || unit > 0xDFFF) {
      Utf8Append(out, unit);
      continue;
    }
    // Only a high surrogate can open a pair, and all four bytes must be present. D83D DE00 gives
    // 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (unit <= 0xDBFF && pos + 3 < bytes.size()) {
      const char16_t trail = unitAt(pos + 2);
      if (trail >= 0xDC00 && trail <= 0xDFFF) {
        Utf8Append(out,
                   0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (trail - 0xDC00));
        // Skips the trail unit; the loop step skips the lead.
        pos += 2;
        continue;
      }
    }
    if (strict) RaiseInvalidInput(pos, encoding);
    // Only this unit is consumed, so a valid character after a lone high surrogate is still
    // decoded by the next pass.
    Utf8Append(out, kReplacementCharacter);
  }
  // The loop stops with pos on the last byte when the length is odd.
  if (pos < bytes.size()) {
    if (strict) RaiseInvalidInput(pos, encoding);
    Utf8Append(out, kReplacementCharacter);
  }
  return out;
}

std::string Decode(std::string_view bytes, TTextEncoding encoding, bool strict) {
  switch (encoding) {
    case teUTF8:
      if (!strict) return Utf8Sanitize(bytes);
      // Strict UTF-8 needs validation only, which Encode already does before returning the text
      // unchanged.
      return Encode(bytes, teUTF8, true);
    case teUTF16LE:
    case teUTF16BE:
      return DecodeUtf16(bytes, encoding == teUTF16BE, strict);
    default:
      break;
  }
  std::string out;
  // A starting guess, not a limit: a Windows-1252 byte such as 0x80 becomes three UTF-8 bytes.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if (encoding == teASCII) {
      if (strict) RaiseInvalidInput(pos, encoding);
      out += kEncodingSubstitute;
    } else if (encoding == teLatin1) {
      // Latin-1 byte values equal their code points, so no table is needed. Neither this branch
      // nor the Windows-1252 one can fail, even in strict mode.
      Utf8Append(out, byte);
    } else {
      Utf8Append(out, Windows1252ToCodePoint(byte));
    }
  }
  return out;
}

}  // namespace

// Apart from "unknown", every name returned here is also accepted by TryEncodingFromName, so a
// name can be stored and read back.
std::string EncodingName(TTextEncoding encoding) {
  switch (encoding) {
    case teASCII:
      return "US-ASCII";
    case teWindows1252:
      return "windows-1252";
    case teLatin1:
      return "ISO-8859-1";
    case teUTF8:
      return "UTF-8";
    case teUTF16LE:
      return "UTF-16LE";
    case teUTF16BE:
      return "UTF-16BE";
  }
  return "unknown";
}

// Leaves encoding untouched when no alias matches.
bool TryEncodingFromName(std::string_view name, TTextEncoding& encoding) {
  struct Alias {
    const char* Name;
    TTextEncoding Encoding;
  };
  // UTF-16 without an order is taken as little-endian, the order Windows writes.
  static constexpr Alias kAliases[] = {
      {"US-ASCII", teASCII},
      {"ASCII", teASCII},
      {"ANSI_X3.4-1968", teASCII},
      {"windows-1252", teWindows1252},
      {"cp1252", teWindows1252},
      {"ISO-8859-1", teLatin1},
      {"ISO8859-1", teLatin1},
      {"ISO_8859-1", teLatin1},
      {"latin1", teLatin1},
      {"UTF-8", teUTF8},
      {"UTF8", teUTF8},
      {"UTF-16LE", teUTF16LE},
      {"UTF-16", teUTF16LE},
      {"UCS-2", teUTF16LE},
      {"UTF-16BE", teUTF16BE},
  };
  for (const Alias& alias : kAliases) {
    if (SameText(name, alias.Name)) {
      encoding = alias.Encoding;
      return true;
    }
  }
  return false;
}

std::string EncodeText(std::string_view utf8, TTextEncoding encoding) {
  return Encode(utf8, encoding, false);
}

std::string EncodeTextStrict(std::string_view utf8, TTextEncoding encoding) {
  return Encode(utf8, encoding, true);
}

std::string DecodeText(std::string_view bytes, TTextEncoding encoding) {
  return Decode(bytes, encoding, false);
}

std::string DecodeTextStrict(std::string_view bytes, TTextEncoding encoding) {
  return Decode(bytes, encoding, true);
}

// Malformed input is not reported, since the validity flag is not requested. The reserve is enough
// because no sequence yields more units than it has bytes.
std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t codePoint = Utf8DecodeNext(utf8, pos);
    if (codePoint >= 0x10000) {
      const char32_t offset = codePoint - 0x10000;
      out += static_cast<char16_t>(0xD800 + (offset >> 10));
      out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      out += static_cast<char16_t>(codePoint);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t pos = 0; pos < utf16.size(); ++pos) {
    const char16_t unit = utf16[pos];
    // The bounds test must come before the reads of the next unit. A high surrogate without a
    // trail falls to the else branch, and the unit after it is examined on its own.
    if (unit >= 0xD800 && unit <= 0xDBFF && pos + 1 < utf16.size() && utf16[pos + 1] >= 0xDC00 &&
        utf16[pos + 1] <= 0xDFFF) {
      Utf8Append(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                          (utf16[pos + 1] - 0xDC00));
      ++pos;
    } else {
      // Utf8Append writes U+FFFD for an unpaired surrogate.
      Utf8Append(out, unit);
    }
  }
  return out;
}

// Defined for all 256 bytes. Those without an assigned character, such as 0x81, map to the code
// point of the same number and so survive a round trip.
char32_t Windows1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kWindows1252High[byte - 0x80];
  return byte;
}

// True for empty input. Without the cast, a platform with signed char would see bytes from 0x80 up
// as negative and accept them.
bool IsASCIIBytes(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// Inverse of Windows1252ToCodePoint. U+20AC is found at index 0 and gives 0x80, while U+0080 is
// refused because the table has no such entry. On false, byte is not written.
bool CodePointToWindows1252(char32_t codePoint, unsigned char& byte) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    byte = static_cast<unsigned char>(codePoint);
    return true;
  }
  for (int index = 0; index < 32; ++index) {
    if (kWindows1252High[index] == codePoint) {
      byte = static_cast<unsigned char>(0x80 + index);
      return true;
    }
  }
  return false;
}

// Returns the length of the mark to skip. Without a mark it returns 0 and leaves encoding as the
// caller set it, which DecodeBufferText relies on for its default.
std::size_t DetectBOM(std::string_view bytes, TTextEncoding& encoding) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    encoding = teUTF8;
    return 3;
  }
  if (bytes.starts_with("\xFF\xFE")) {
    encoding = teUTF16LE;
    return 2;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    encoding = teUTF16BE;
    return 2;
  }
  return 0;
}

std::string GetBOM(TTextEncoding encoding) {
  switch (encoding) {
    case teUTF8:
      return "\xEF\xBB\xBF";
    case teUTF16LE:
      return "\xFF\xFE";
    case teUTF16BE:
      return "\xFE\xFF";
    default:
      return "";
  }
}

// A byte order mark overrides defaultEncoding and is cut off, so it does not reach the text as a
// character. The optional detected receives the encoding used, which is the default when there is
// no mark. Malformed bytes are substituted, not raised.
std::string DecodeBufferText(std::string_view bytes, TTextEncoding defaultEncoding,
                             TTextEncoding* detected) {
  TTextEncoding encoding = defaultEncoding;
  const std::size_t bomLength = DetectBOM(bytes, encoding);
  if (detected) *detected = encoding;
  return DecodeText(bytes.substr(bomLength), encoding);
}

}  // namespace halyard
