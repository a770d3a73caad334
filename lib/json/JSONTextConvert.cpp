// Scalar text conversions of the JSON module.
#include "json/JSONTextConvert.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"

namespace halyard {

namespace {

constexpr std::string_view kInvalidFloat = "'%s' is not a valid floating point value";
// A number quoted in an error is cut to this many characters, "..." marking the cut.
constexpr std::size_t kQuotedNumberLength = 40;

[[noreturn]] void RaiseInvalidFloat(std::string_view text) {
  std::string quoted(text.substr(0, kQuotedNumberLength));
  if (text.size() > kQuotedNumberLength) quoted += "...";
  throw EConvertError(Format(kInvalidFloat, {quoted}));
}

// General format with `precision` significant digits: scientific when the number has more
// integer digits than that or is below 0.0001, plain otherwise; trailing zeros dropped.
std::string FloatToGeneral(double value, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // "d.ddd…e±xx", correctly rounded to `precision` digits whatever the C locale says.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, precision - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t ePos = text.find('e');
  std::string digits;
  for (std::size_t i = 0; i < ePos; ++i)
    if (text[i] != '.') digits += text[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  std::string out = value < 0 ? "-" : "";
  const int integerDigits = exponent + 1;
  if (integerDigits > precision || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
  }
  if (integerDigits <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-integerDigits), '0');
    return out + digits;
  }
  const auto whole = static_cast<std::size_t>(integerDigits);
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
    return out;
  }
  out.append(digits, 0, whole);
  out += '.';
  out.append(digits, whole);
  return out;
}

// The value of a "\u" escape's digit; upper-case letters count as no digit, as the lexer
// accepts lower case only.
int HexValue(char32_t ch) {
  if (ch > 127 || (ch >= 'A' && ch <= 'F')) return -1;
  return HexDigitValue(static_cast<char>(ch));
}

// Collects decoded characters as UTF-8, pairing UTF-16 surrogates that arrive from two "\u"
// escapes; a surrogate without its partner becomes U+FFFD.
class TUnescapedText {
 public:
  TUnescapedText() : FOut(FOwn) {}
  // Appends to `out` instead; Finish when done.
  explicit TUnescapedText(std::string& out) : FOut(out) {}
  TUnescapedText(const TUnescapedText&) = delete;
  TUnescapedText& operator=(const TUnescapedText&) = delete;
  void Finish() { FlushHighSurrogate(); }
  void AddCodePoint(char32_t codePoint) {
    FlushHighSurrogate();
    Utf8Append(FOut, codePoint);
  }
  void AddByte(char byte) {
    FlushHighSurrogate();
    FOut += byte;
  }
  void AddBytes(std::string_view bytes) {
    FlushHighSurrogate();
    FOut.append(bytes);
  }
  void Reserve(std::size_t size) { FOut.reserve(size); }
  void AddCodeUnit(char32_t unit) {
    if (unit >= 0xDC00 && unit <= 0xDFFF && FHighSurrogate != 0) {
      const char32_t codePoint = 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (unit - 0xDC00);
      FHighSurrogate = 0;
      Utf8Append(FOut, codePoint);
      return;
    }
    FlushHighSurrogate();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      FHighSurrogate = unit;
      return;
    }
    Utf8Append(FOut, unit);  // a lone low surrogate appends U+FFFD
  }
  std::string Take() {
    FlushHighSurrogate();
    return std::move(FOut);
  }

 private:
  void FlushHighSurrogate() {
    if (FHighSurrogate == 0) return;
    FHighSurrogate = 0;
    Utf8Append(FOut, kReplacementCharacter);
  }

  std::string FOwn;
  std::string& FOut;
  char32_t FHighSurrogate = 0;
};

// The one-character escapes; 0 for a character that starts no escape of its own.
char SimpleEscape(char32_t ch) {
  switch (ch) {
    case '"': return '"';
    case '/': return '/';
    case '\\': return '\\';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

}  // namespace

std::string JSONFloatToStr(double value) { return FloatToGeneral(value, 15); }

std::string JSONFloatToStrExact(double value) { return FloatToGeneral(value, 17); }

double JSONStrToFloat(std::string_view text) {
  // Checked here, converted by from_chars without a copy: numbers are read by the million.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  std::size_t i = begin;
  if (i < end && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t mantissa = i;
  std::size_t digits = 0;
  for (; i < end && IsAsciiDigit(text[i]); ++i) ++digits;
  if (i < end && text[i] == '.')
    for (++i; i < end && IsAsciiDigit(text[i]); ++i) ++digits;
  bool valid = digits > 0;
  if (valid && i < end && (text[i] == 'e' || text[i] == 'E')) {
    if (++i < end && (text[i] == '+' || text[i] == '-')) ++i;
    valid = i < end && IsAsciiDigit(text[i]);
    while (i < end && IsAsciiDigit(text[i])) ++i;
  }
  if (!valid || i != end) RaiseInvalidFloat(text);
  double value = 0;
  const auto result = std::from_chars(text.data() + mantissa, text.data() + end, value);
  if (result.ec != std::errc() || result.ptr != text.data() + end) {
    // Out of range: the class library's conversion tells underflow (0) from overflow (refused).
    if (!TryStrToFloat(text, value)) RaiseInvalidFloat(text);
    return value;
  }
  return text[begin] == '-' ? -value : value;
}

std::string NormalizeJSONNumber(std::string_view text) {
  // Copies runs of digits whole: numbers are read by the million.
  const std::size_t n = text.size();
  std::size_t i = 0;
  auto digitAt = [&](std::size_t at) { return at < n && IsAsciiDigit(text[at]); };
  auto appendDigits = [&](std::string& out) {
    const std::size_t start = i;
    while (digitAt(i)) ++i;
    out.append(text.substr(start, i - start));
    return i > start;
  };
  std::string out;
  out.reserve(n + 1);
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '-' || text[i] == '+')) out += text[i++];
  while (i < n && text[i] == '0' && digitAt(i + 1)) ++i;
  bool haveDigit = appendDigits(out);
  if (i < n && text[i] == '.') {
    if (!haveDigit) {
      out += '0';
      haveDigit = true;
    }
    out += text[i++];
    appendDigits(out);
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    if (!haveDigit) {
      out += '1';
      haveDigit = true;
    }
    out += text[i++];
    if (i < n && (text[i] == '-' || text[i] == '+')) out += text[i++];
    while (i < n && text[i] == '0' && digitAt(i + 1)) ++i;
    appendDigits(out);
  }
  if (!haveDigit) out += '0';
  return out;
}

bool IsJSONNumberText(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto digits = [&] {
    const std::size_t start = i;
    while (i < n && IsAsciiDigit(text[i])) ++i;
    return i - start;
  };
  if (i < n && text[i] == '-') ++i;
  if (i < n && text[i] == '0') {
    ++i;
  } else if (i >= n || text[i] < '1' || text[i] > '9' || digits() == 0) {
    return false;
  }
  if (i < n && text[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    if (digits() == 0) return false;
  }
  return i == n;
}

std::string JSONUnescape(std::string_view tokenText) {
  std::string out;
  JSONUnescapeAppend(tokenText, out);
  return out;
}

void JSONUnescapeAppend(std::string_view tokenText, std::string& to) {
  std::size_t pos = 0;
  const std::size_t n = tokenText.size();
  if (n > 0 && tokenText[0] == '"') ++pos;
  const std::size_t close = tokenText.find('"', pos);
  const std::string_view body = tokenText.substr(pos, close == std::string_view::npos ? n - pos : close - pos);
  if (body.find('\\') == std::string_view::npos) {
    to.append(body);
    return;
  }
  TUnescapedText out(to);
  out.Reserve(to.size() + n - pos);
  // The character at pos, stepping past it; an ASCII byte without a call.
  auto next = [&]() -> char32_t {
    const auto byte = static_cast<unsigned char>(tokenText[pos]);
    if (byte < 0x80) {
      ++pos;
      return byte;
    }
    return Utf8DecodeNext(tokenText, pos);
  };
  while (pos < n) {
    // The bytes up to the next backslash or quote go as they are.
    std::size_t runEnd = pos;
    while (runEnd < n && tokenText[runEnd] != '"' && tokenText[runEnd] != '\\') ++runEnd;
    if (runEnd > pos) out.AddBytes(tokenText.substr(pos, runEnd - pos));
    pos = runEnd;
    if (pos >= n || tokenText[pos] == '"') break;
    ++pos;
    if (pos >= n) break;
    const char32_t escaped = next();
    if (const char simple = SimpleEscape(escaped)) {
      out.AddByte(simple);
    } else if (escaped == 'u') {
      char32_t unit = 0;
      for (int i = 0; i < 4 && pos < n; ++i) {
        const int digit = HexValue(next());
        if (digit >= 0) unit = unit * 16 + static_cast<char32_t>(digit);
      }
      out.AddCodeUnit(unit);
    }
    // Any other escaped character is dropped with its backslash.
  }
  out.Finish();
}

std::string JSONUTF8ToString(const char* bytes, std::size_t count) {
  TUnescapedText out;
  if (count == 0 || bytes[0] == 0) return out.Take();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t pos = data[0] == '"' ? 1 : 0;
  while (pos < count && data[pos] != '"' && data[pos] != 0) {
    const unsigned char lead = data[pos];
    const std::size_t left = count - pos - 1;  // bytes after the lead
    if (lead == '\\') {
      ++pos;
      if (pos >= count) break;
      const unsigned char escaped = data[pos++];
      if (const char simple = SimpleEscape(escaped)) {
        out.AddByte(simple);
      } else if (escaped == 'u') {
        char32_t unit = 0;
        for (int i = 0; i < 4 && pos < count; ++i) {
          const int digit = HexValue(data[pos++]);
          if (digit >= 0) unit = unit * 16 + static_cast<char32_t>(digit);
        }
        out.AddCodeUnit(unit);
      }
    } else if (lead < 192) {
      out.AddCodePoint(lead);
      ++pos;
    } else if (lead >= 194 && lead <= 223 && left >= 1) {
      out.AddCodePoint(((lead & 31u) << 6) | (data[pos + 1] & 63u));
      pos += 2;
    } else if (lead >= 224 && lead <= 239 && left >= 2) {
      out.AddCodePoint(((lead & 15u) << 12) | ((data[pos + 1] & 63u) << 6) | (data[pos + 2] & 63u));
      pos += 3;
    } else if (lead >= 240 && lead <= 244 && left >= 3) {
      out.AddCodePoint(((lead & 7u) << 18) | ((data[pos + 1] & 63u) << 12) |
                       ((data[pos + 2] & 63u) << 6) | (data[pos + 3] & 63u));
      pos += 4;
    } else {
      out.AddCodePoint(kReplacementCharacter);
      // A multi-byte lead cut short takes the bytes that are left with it.
      pos += (lead >= 224 && lead <= 244) ? 1 + left : 1;
    }
  }
  return out.Take();
}

}  // namespace halyard
