// Reference-range numbers aligned on the decimals of their value.
#include "html/obx/UAlignNumberDecimals.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/CharClass.h"
#include "core/FormatSettings.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// Rewrites the numbers inside a text, such as a reference range, to the decimal count of a model
// value. AlignNumberDecimals gets that count from DecimalPlacesOf, then has FindNextNumber pick
// out one number at a time and copies what lies between them unchanged. When the model is not a
// plain number, the text comes back as it was.
constexpr double kLargestRewrittenNumber = 1e14;

bool IsWholeNumberText(std::string_view text) {
  int ignored = 0;
  return !text.empty() && TryStrToInt(text, ignored);
}

}  // namespace

// "7.40" gives 2 and "7" gives 0, while "<7", "7." and ".5" give -1, because both sides of a point
// must be whole-number texts.
std::int32_t DecimalPlacesOf(std::string_view text) {
  const std::string trimmed = Trim(text);
  const std::size_t point = trimmed.find('.');
  if (point == std::string::npos) return IsWholeNumberText(trimmed) ? 0 : -1;
  const std::string_view whole = std::string_view(trimmed).substr(0, point);
  const std::string_view fraction = std::string_view(trimmed).substr(point + 1);
  if (!IsWholeNumberText(whole) || !IsWholeNumberText(fraction)) return -1;
  return static_cast<std::int32_t>(fraction.size());
}

// Positions are 1-based, with end one past the number: "3.5-10" gives start 1, end 4 and one
// decimal. A minus is never taken into the number, so the hyphen of a range does not make its
// upper limit negative.
bool FindNextNumber(std::string_view text, std::int32_t& start, std::int32_t& end,
                    std::int32_t& decimals, double& value) {
  std::size_t first = 0;
  while (first < text.size() && !IsAsciiDigit(text[first])) ++first;
  if (first == text.size()) return false;
  std::size_t last = first;
  while (last < text.size() && IsAsciiDigit(text[last])) ++last;
  std::size_t fractionDigits = 0;
  if (last < text.size() && text[last] == '.') {
    ++last;
    while (last < text.size() && IsAsciiDigit(text[last])) {
      ++last;
      ++fractionDigits;
    }
  }
  start = static_cast<std::int32_t>(first + 1);
  end = static_cast<std::int32_t>(last + 1);
  decimals = static_cast<std::int32_t>(fractionDigits);
  const auto [unused, error] = std::from_chars(text.data() + first, text.data() + last, value);
  // from_chars leaves value untouched when the number is out of range; NaN replaces the previous
  // number's value and makes the caller keep the text.
  if (error != std::errc()) value = std::numeric_limits<double>::quiet_NaN();
  return true;
}

// Numbers are written through their 15-digit decimal form, so one of 15 or more whole digits
// (or too large for a double) keeps its own text rather than losing digits or turning into an
// exponent.
std::string AlignNumberDecimals(std::string_view model, std::string_view text) {
  const std::int32_t wanted = DecimalPlacesOf(model);
  if (wanted < 0) return std::string(text);
  const std::string pattern = wanted == 0 ? "0" : "0." + std::string(wanted, '0');
  std::string result;
  std::string_view rest = text;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t decimals = 0;
  double value = 0;
  while (FindNextNumber(rest, start, end, decimals, value)) {
    result.append(rest.substr(0, start - 1));
    const std::string_view number = rest.substr(start - 1, end - start);
    std::string written;
    if (decimals != wanted && std::isfinite(value) && value < kLargestRewrittenNumber) {
      written = FormatFloat(pattern, value, FormatSettings());
    }
    result.append(written.empty() ? std::string(number) : written);
    // Positions count from the start of rest, so this cut lets the next search begin right after
    // the number. With model "5.25", "3.5-10" yields "3.50", then "-" and "10.00".
    rest.remove_prefix(end - 1);
  }
  result.append(rest);
  return result;
}

}  // namespace halyard
