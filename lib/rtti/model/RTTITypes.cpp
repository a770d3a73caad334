// The class model's conversions of booleans, reals and XML option names.
#include "rtti/model/RTTITypes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/CharClass.h"
#include "core/Exception.h"

namespace halyard {

namespace {

// Converts between the model's values and their external text, without regard to locale. Reals are
// parsed with from_chars and written with to_chars, with the special values handled before either
// call and the exponent rewritten afterwards. Since from_chars reports too large and too small
// with the same error, DecimalOrder tells the two apart for both StringToReal and
// RealTextOutOfRange. Option names are looked up by position in this table, so its order must
// follow TXML_Option.
constexpr std::array<std::string_view, kXMLOptionCount> kXMLOptionNames = {
    "element", "attribute", "list",    "required", "collection", "Base64Binary",
    "anyType", "text",      "cdata",   "ordered",  "nillable"};

// Needs no null test, because TInterfaceID::Supports rejects null before it calls this.
bool AnyObject(IInterface*) { return true; }

// to_chars writes "1e+20" and "1e-05"; the invariant form is "1E20" and "1E-5".
std::string InvariantExponent(std::string text) {
  std::size_t e = text.find('e');
  // Text without an exponent, such as fixed output, passes through unchanged.
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  std::string_view exponent(text.data() + e + 1, text.size() - e - 1);
  bool negative = !exponent.empty() && exponent[0] == '-';
  // The sign is remembered above and cut off here, so that leading zeros can be stripped: "-05"
  // becomes "05", then "5", and the minus is put back at the end.
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
  while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
  return mantissa + "E" + (negative ? "-" : "") + std::string(exponent);
}

}  // namespace

const TInterfaceID& RootInterfaceId() {
  // One static object for the whole program, which lets the scope look-ups recognize the root
  // interface by address and skip the support test.
  static const TInterfaceID id{
      TGUID{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
      "IInterface", &AnyObject};
  return id;
}

std::string ExtendedBooleanToString(TRTTIExtendedBoolean value) {
  switch (value) {
    case rtti_false:
      return "false";
    case rtti_true:
      return "true";
    default:
      return "unknown";
  }
}

TRTTIExtendedBoolean StringToExtendedBoolean(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  // Only ASCII letters are folded and blanks are not trimmed: "TRUE" is true, while " true" raises
  // the error.
  for (char c : text) lower += AsciiToLower(c);
  if (lower == "false" || lower == "0") return rtti_false;
  if (lower == "true" || lower == "1") return rtti_true;
  if (lower == "unknown" || lower.empty()) return rtti_unknown;
  throw EConvertError("bad StringToExtendedBoolean conversion: " + lower);
}

namespace {

// The power of ten of the first significant digit of a plain number's text ("1e400" gives 400,
// "0.001" -3); only the sign matters, to tell a number too large from one too small.
long long DecimalOrder(std::string_view text) {
  // Expects text that from_chars has accepted to its end, so whatever follows the exponent sign is
  // digits.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const std::size_t exponentAt = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, exponentAt);
  long long exponent = 0;
  if (exponentAt != std::string_view::npos) {
    std::string_view e = text.substr(exponentAt + 1);
    bool negative = false;
    if (!e.empty() && (e[0] == '-' || e[0] == '+')) {
      negative = e[0] == '-';
      e.remove_prefix(1);
    }
    // The cap keeps a very long exponent from overflowing; the sign of the result is still right
    // for texts of ordinary length.
    for (char c : e) exponent = std::min<long long>(exponent * 10 + (c - '0'), 1000000000);
    if (negative) exponent = -exponent;
  }
  const std::size_t point = mantissa.find('.');
  const std::size_t whole = point == std::string_view::npos ? mantissa.size() : point;
  long long position = 0;  // the power of ten of each digit in turn
  for (std::size_t at = 0; at < mantissa.size(); ++at) {
    if (at == whole) continue;
    // Digits before the point count down to 0 and those after it start at -1. In "12.5e3" the 1
    // has position 1, giving 4; in "0.05e400" the 5 has position -2, giving 398.
    position = at < whole ? static_cast<long long>(whole - at) - 1
                          : -static_cast<long long>(at - whole);
    if (mantissa[at] != '0') return position + exponent;
  }
  // No digit other than zero was found, so the number is zero and counts as not too large.
  return 0;
}

}  // namespace

bool RealTextOutOfRange(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return false;
  std::string_view digits = text;
  // from_chars does not accept a leading plus.
  if (digits[0] == '+') digits.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must have been consumed, so "1e400-2" is not reported. "1e-400" raises the same
  // error code but has order -400 and gives false.
  return error == std::errc::result_out_of_range && end == digits.data() + digits.size() &&
         DecimalOrder(digits) > 0;
}

double StringToReal(std::string_view text) {
  if (text == "NAN") {
    return std::bit_cast<double>(std::uint64_t{0xFFF8000000000000ull});
  }
  if (text == "INF") return std::numeric_limits<double>::infinity();
  if (text == "-INF") return -std::numeric_limits<double>::infinity();
  // from_chars reads "nan" and "inf" too; the invariant form has only digits, sign, point and
  // exponent.
  bool plausible = !text.empty();
  // Checks the characters only; the grammar is left to from_chars. "1-2" passes here but parsing
  // stops at the minus, so it ends in the error at the bottom.
  for (char c : text) {
    if (!IsAsciiDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') {
      plausible = false;
    }
  }
  std::string_view digits = text;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  double value = 0;
  if (plausible) {
    auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size()) return value;
    if (error == std::errc::result_out_of_range && end == digits.data() + digits.size()) {
      // Too large for a double: refused, never read as 0 or infinity. Too small: the nearest
      // double, a zero of the number's sign.
      if (DecimalOrder(digits) > 0)
        throw EConvertError("'" + std::string(text) + "' is out of the range of a floating point value");
      return !digits.empty() && digits[0] == '-' ? -0.0 : 0.0;
    }
  }
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

std::string RealToString(double value, bool extended, int digits) {
  // Tested first because to_chars would write its own lower-case names for these values.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[512];
  std::to_chars_result written;
  // Rounds to the given number of significant digits: the double sum 0.1 + 0.2 gives "0.3" with 15
  // digits and "0.300000000000000044" with 18. 1e20 comes out as "1E20".
  if (digits < 0) {
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                            extended ? 18 : 15);
  } else {
    // Fixed form pads with zeros and uses no exponent: 1234.5 with two digits gives "1234.50".
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                            digits > 300 ? 300 : digits);
  }
  if (written.ec != std::errc()) return "0";
  return InvariantExponent(std::string(buffer, written.ptr));
}

bool IsNullGUID(const TGUID& value) { return value.IsEmpty(); }

// When the name is unknown, option keeps the value the caller gave it.
bool StringToXMLOption(std::string_view name, TXML_Option& option) {
  for (std::size_t index = 0; index < kXMLOptionNames.size(); ++index) {
    if (kXMLOptionNames[index] == name) {
      // The table position is the enum value: "list" stands at index 2, which is xml_List.
      option = static_cast<TXML_Option>(index);
      return true;
    }
  }
  return false;
}

std::string_view XMLOptionName(TXML_Option option) {
  // A value past the table gives an empty name instead of reading beyond the array.
  return option < kXMLOptionCount ? kXMLOptionNames[option] : std::string_view();
}

}  // namespace halyard
