/*
 * Reduces a typed mobile number to digits, tests a text against one pattern, and cuts off a
 * prefix. The pattern test takes the text as typed. The prefix cut compares plain characters, so
 * it expects the digits that the reduction returns: "(04) 1234 5678" becomes "412345678", then
 * "12345678".
 */
#include "hl7/util/HL7MobileNumbers.h"

#include <array>

#include "core/CharClass.h"
#include "core/SysUtils.h"
#include "util/ebRegEx.h"

namespace halyard {

namespace {

// The number as practices write it; "$" without multi-line mode so that a line break after
// the number is not taken as part of a whole-text match.
constexpr std::string_view kMobilePattern =
    R"(^(?:\+?(61))? ?(?:\((?=.*\)))?(0?[4])\)? ?)"
    R"((\d\d(?:[- ](?=\d{3})|(?!\d\d[- ]?\d[- ]))\d\d[- ]?\d[- ]?\d{3})$)";

const TRegEx& MobilePattern() {
  static const TRegEx pattern(kMobilePattern, roDollarEndOnly);
  return pattern;
}

void RemoveAll(std::string& text, std::string_view part) {
  // The part must not be empty: an empty one is found at once and erases nothing, so the loop
  // would not end.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
}

}  // namespace

std::string NormaliseMobileNumber(std::string_view text) {
  std::string number = Trim(text);
  RemoveAll(number, " ");
  // Must run before the lone "(" goes, or the zero would stay: "61(0)412345678" ends as
  // "61412345678".
  RemoveAll(number, "(0");
  RemoveAll(number, "(");
  RemoveAll(number, ")");
  if (number.size() == 12 && number.starts_with("6104")) number.erase(2, 1);
  std::string digits;
  for (char c : number)
    if (IsAsciiDigit(c)) digits += c;
  return digits;
}

bool IsAustralianMobileNumber(std::string_view text) {
  std::vector<std::string> groups;
  return MobilePattern().Match(text, groups, true);
}

std::string MobileNumberSubscriberPart(std::string_view text) {
  // No prefix begins another, so at most one fits a text.
  static constexpr std::array<std::string_view, 4> kPrefixes = {"6104", "614", "04", "4"};
  for (std::string_view prefix : kPrefixes)
    if (text.starts_with(prefix)) return std::string(text.substr(prefix.size()));
  return {};
}

}  // namespace halyard
