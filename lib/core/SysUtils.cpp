// The class library's formatting and conversion routines.
#include "core/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

namespace {

// Turns numbers, booleans and text into each other and formats argument lists. Number output goes
// through one intermediate form, TDecimal: a double or currency count becomes decimal digits, the
// digits are rounded, and DecimalToText or ApplyPicture lays them out. TFormatter walks a format
// text and uses the same route for its floating-point directives. Parsing runs the other way
// through ParseInteger and TryStrToFloat, with throwing and default-value wrappers on top.
// Overloads without a settings parameter fetch FormatSettings() and pass it on.
constexpr std::string_view kInvalidFormat = "Format '%s' invalid or incompatible with argument";
constexpr std::string_view kArgumentMissing = "No argument for format '%s'";
constexpr std::string_view kInvalidInteger = "'%s' is not a valid integer value";
constexpr std::string_view kInvalidFloat = "'%s' is not a valid floating point value";
constexpr std::string_view kInvalidBoolean = "'%s' is not a valid boolean value";
constexpr std::string_view kInvalidOp = "Invalid floating point operation";
constexpr std::string_view kTrueBoolStr = "True";
constexpr std::string_view kFalseBoolStr = "False";

// Significant digits of a double's decimal representation: 17 digits identify every double;
// the fixed-point formats and pictures round from 15 digits, the precision a double carries
// reliably, so that 2.675 is treated as the 2.675 it shows rather than as 2.67499999...
constexpr int kDoubleDigits = 17;
constexpr int kDoubleReprDigits = 15;
// A currency amount is an exact count of 1/10000 in 64 bits: at most 19 digits.
constexpr int kCurrencyDigits = 19;

// Inserts `arg` for the one "%s" of a message pattern. Format cannot be used for its own error
// texts.
std::string MessageWith(std::string_view pattern, std::string_view arg) {
  // The pattern must contain "%s": without it `at` is npos and replace throws std::out_of_range.
  // Only the first "%s" is replaced, so one inside `arg` stays as plain text.
  std::string text(pattern);
  const auto at = text.find("%s");
  text.replace(at, 2, arg);
  return text;
}

// ---------------------------------------------------------------------------------------------
// Decimal digits of a number

enum class TDecimalKind { Finite, NaN, PosInf, NegInf };

// A number as decimal digits: value = 0.d1d2d3... * 10^Exponent. Digits carries no trailing
// zeros; empty Digits is zero (never negative).
struct TDecimal {
  TDecimalKind Kind = TDecimalKind::Finite;
  // Zero must leave this false, so callers can write a minus sign from it without testing for
  // zero.
  bool Negative = false;
  // Position of the decimal point counted from the first digit: 1234.5 is Digits "12345" with
  // Exponent 4, and 0.05 is "5" with Exponent -1.
  int Exponent = 0;
  std::string Digits;
  int MaxDigits = kDoubleDigits;       // digits the source can carry
  int ReprDigits = kDoubleReprDigits;  // digits the fixed-point formats round from

  // NaN and the infinities have empty Digits too, so Kind has to be tested as well.
  bool IsZero() const { return Kind == TDecimalKind::Finite && Digits.empty(); }
};

// Restores the rules of TDecimal after digits were cut or changed. Exponent counts from the front,
// so dropping zeros at the back leaves the value alone: "100" with Exponent 3 becomes "1" with
// Exponent 3, still 100. When nothing is left, sign and exponent are reset, which is why a
// negative number that rounds to zero prints without a minus.
void StripTrailingZeros(TDecimal& dec) {
  while (!dec.Digits.empty() && dec.Digits.back() == '0') dec.Digits.pop_back();
  if (dec.Digits.empty()) {
    dec.Exponent = 0;
    dec.Negative = false;
  }
}

TDecimal DecimalOfDouble(double value) {
  TDecimal dec;
  if (std::isnan(value)) {
    dec.Kind = TDecimalKind::NaN;
    return dec;
  }
  if (std::isinf(value)) {
    dec.Kind = value > 0 ? TDecimalKind::PosInf : TDecimalKind::NegInf;
    return dec;
  }
  // Negative zero compares equal to 0 too, so it comes out as plain zero without a sign.
  if (value == 0) return dec;
  dec.Negative = value < 0;
  // "%.16e" gives the 17 significant digits, correctly rounded: "d.dddddddddddddddde+XX".
  char buffer[64];
  // One digit stands before the point, so the precision is one less than the digit count. The sign
  // is already stored, hence fabs.
  std::snprintf(buffer, sizeof buffer, "%.*e", kDoubleDigits - 1, std::fabs(value));
  const std::string_view text(buffer);
  const auto ePos = text.find('e');
  for (std::size_t i = 0; i < ePos; ++i)
    if (text[i] != '.') dec.Digits += text[i];
  // printf puts the point after the first digit and TDecimal puts it before, so the exponent grows
  // by one: 1234.5 prints as 1.2345...e+03 and gets Exponent 4.
  dec.Exponent = std::atoi(buffer + ePos + 1) + 1;
  StripTrailingZeros(dec);
  return dec;
}

// Builds the digits from the integer count, so no binary fraction is involved and all 19 digits
// can be kept through the rounding.
TDecimal DecimalOfCurrency(std::int64_t units) {
  TDecimal dec;
  dec.MaxDigits = kCurrencyDigits;
  dec.ReprDigits = kCurrencyDigits;
  if (units == 0) return dec;
  dec.Negative = units < 0;
  // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not fit in
  // int64_t.
  const std::uint64_t magnitude =
      units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  dec.Digits = std::to_string(magnitude);
  // The last four digits are the fraction: 12345 units give Exponent 1, that is 1.2345, and 5
  // units give Exponent -3, that is 0.0005.
  dec.Exponent = static_cast<int>(dec.Digits.size()) - 4;
  StripTrailingZeros(dec);
  return dec;
}

// Keeps `keep` significant digits, rounding half away from zero on the digits themselves.
void RoundDigits(TDecimal& dec, long keep) {
  // Asking for at least as many digits as there are changes nothing; no zeros are added here, the
  // output routines supply them.
  if (dec.Kind != TDecimalKind::Finite || keep >= static_cast<long>(dec.Digits.size())) return;
  // A negative count means the first digit lies more than one place below the last kept place, so
  // the value is under a tenth of that place and becomes zero. 0.004 to one decimal has Exponent
  // -2 and gives keep = -1.
  if (keep < 0) {
    dec.Digits.clear();
    StripTrailingZeros(dec);
    return;
  }
  // Zero is a valid `keep` and still looks at the first digit: 0.05 to one decimal has Digits "5"
  // and keep 0, rounds up, and ends as "1" with Exponent 0, which is 0.1.
  const bool roundUp = dec.Digits[static_cast<std::size_t>(keep)] >= '5';
  dec.Digits.resize(static_cast<std::size_t>(keep));
  if (roundUp) {
    long i = keep - 1;
    // Carries through the nines from the right; the zeros written here are stripped at the end.
    while (i >= 0 && dec.Digits[static_cast<std::size_t>(i)] == '9') {
      dec.Digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    // Every kept digit was a nine, or none was kept, so the carry makes a new leading digit and
    // the number gains a place: 9.99 to two digits becomes "1" with Exponent 2, which is 10.
    if (i < 0) {
      dec.Digits.insert(dec.Digits.begin(), '1');
      ++dec.Exponent;
    } else {
      ++dec.Digits[static_cast<std::size_t>(i)];
    }
  }
  StripTrailingZeros(dec);
}

// Rounds to the decimal representation and then to `decimals` places after the point.
void RoundToDecimals(TDecimal& dec, int precision, int decimals) {
  // The first rounding removes binary noise before the second one decides. 2.675 arrives as
  // 26749999999999998; 15 digits turn that into 2675, and two decimals then give 2.68. Rounding
  // straight to two decimals would give 2.67.
  RoundDigits(dec, std::min(precision, dec.ReprDigits));
  // Exponent is the number of integer digits, so adding `decimals` gives the significant digits to
  // keep. It must be read after the first rounding, which may have raised it by a carry.
  if (!dec.IsZero()) RoundDigits(dec, static_cast<long>(dec.Exponent) + decimals);
}

std::string SpecialText(const TDecimal& dec) {
  switch (dec.Kind) {
    case TDecimalKind::NaN:
      return "NAN";
    case TDecimalKind::PosInf:
      return "INF";
    case TDecimalKind::NegInf:
      return "-INF";
    default:
      return {};
  }
}

// The digit at 10^position of the integer part ("" past the digits).
char IntegerDigit(const TDecimal& dec, int position) {
  // The digit at index 0 stands for 10^(Exponent-1). For 1200, Digits is "12" and Exponent 4, so
  // position 3 gives '1' and position 0 gives index 3, past the stored digits, and therefore '0'.
  const long index = static_cast<long>(dec.Exponent) - 1 - position;
  if (index < 0 || index >= static_cast<long>(dec.Digits.size())) return '0';
  return dec.Digits[static_cast<std::size_t>(index)];
}

// Integer part of a rounded number, optionally grouped in thousands; "0" for values below 1.
std::string IntegerText(const TDecimal& dec, char thousandSeparator) {
  if (dec.Exponent <= 0) return "0";
  std::string text;
  for (int position = dec.Exponent - 1; position >= 0; --position) {
    text += IntegerDigit(dec, position);
    // A separator follows a digit when a multiple of three digits is still to come: 1234567 gets
    // one after positions 6 and 3. A '\0' separator turns grouping off.
    if (thousandSeparator != '\0' && position > 0 && position % 3 == 0) text += thousandSeparator;
  }
  return text;
}

// Exactly `decimals` fraction digits of a rounded number.
std::string FractionText(const TDecimal& dec, int decimals) {
  std::string text;
  for (int place = 1; place <= decimals; ++place) {
    // A negative index is a zero between the point and the first digit. For 0.05, place 1 gives
    // index -1 and '0', place 2 gives index 0 and '5'.
    const long index = static_cast<long>(dec.Exponent) + place - 1;
    text += (index >= 0 && index < static_cast<long>(dec.Digits.size()))
                ? dec.Digits[static_cast<std::size_t>(index)]
                : '0';
  }
  return text;
}

// Returns the absolute value only; callers write the sign, because their rules for showing a plus
// differ.
std::string ExponentDigits(int exponent, int minDigits) {
  std::string text = std::to_string(std::abs(exponent));
  if (static_cast<int>(text.size()) < minDigits)
    text.insert(0, static_cast<std::size_t>(minDigits) - text.size(), '0');
  return text;
}

// `amount` comes without a sign, since the layout chosen by NegCurrFormat decides where the minus
// or the parentheses go. Values outside the listed cases use the default layouts: symbol first,
// with a leading minus for negative amounts.
std::string CurrencyText(const std::string& amount, bool negative,
                         const TFormatSettings& settings) {
  const std::string& cur = settings.CurrencyString;
  if (!negative) {
    switch (settings.CurrencyFormat) {
      case 1:
        return amount + cur;
      case 2:
        return cur + " " + amount;
      case 3:
        return amount + " " + cur;
      default:
        return cur + amount;
    }
  }
  switch (settings.NegCurrFormat) {
    case 0:
      return "(" + cur + amount + ")";
    case 2:
      return cur + "-" + amount;
    case 3:
      return cur + amount + "-";
    case 4:
      return "(" + amount + cur + ")";
    case 5:
      return "-" + amount + cur;
    case 6:
      return amount + "-" + cur;
    case 7:
      return amount + cur + "-";
    case 8:
      return "-" + amount + " " + cur;
    case 9:
      return "-" + cur + " " + amount;
    case 10:
      return amount + " " + cur + "-";
    case 11:
      return cur + " " + amount + "-";
    case 12:
      return cur + " -" + amount;
    case 13:
      return amount + "- " + cur;
    case 14:
      return "(" + cur + " " + amount + ")";
    case 15:
      return "(" + amount + " " + cur + ")";
    default:
      return "-" + cur + amount;
  }
}

// Lays out a number in one of the TFloatFormat styles. `precision` is a count of significant
// digits; `digits` means the minimum exponent digits for ffGeneral and ffExponent, but the
// decimals for the fixed-point styles. NaN and infinities return their fixed texts before any
// digit is touched.
std::string DecimalToText(const TDecimal& raw, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& settings) {
  if (raw.Kind != TDecimalKind::Finite) return SpecialText(raw);
  const char sep = settings.DecimalSeparator;
  switch (format) {
    case ffGeneral:
    case ffExponent: {
      precision = std::clamp(precision, 1, raw.MaxDigits);
      digits = std::clamp(digits, 0, 4);
      TDecimal dec = raw;
      RoundDigits(dec, precision);
      std::string text = dec.Negative ? "-" : "";
      if (format == ffExponent) {
        // Scientific form has one digit before the point, TDecimal has none, hence the minus one.
        // Zero has no digits to read, so both the exponent and the leading '0' are supplied
        // separately.
        const int exponent = dec.IsZero() ? 0 : dec.Exponent - 1;
        text += dec.IsZero() ? '0' : dec.Digits[0];
        if (precision > 1) {
          text += sep;
          std::string rest = dec.Digits.size() > 1 ? dec.Digits.substr(1) : "";
          // Rounding left at most `precision` digits, so this only ever pads: 1234.5 with
          // precision 15 and 3 exponent digits gives 1.23450000000000E+003.
          rest.resize(static_cast<std::size_t>(precision - 1), '0');
          text += rest;
        }
        text += 'E';
        text += exponent < 0 ? '-' : '+';
        return text + ExponentDigits(exponent, digits);
      }
      if (dec.IsZero()) return "0";
      const int exponent = dec.Exponent;
      const int count = static_cast<int>(dec.Digits.size());
      // Plain notation is kept while the integer part fits the precision and at most three zeros
      // follow the point. With precision 15, 0.0001 (Exponent -3) stays plain and 0.00001 becomes
      // 1E-5; 1e14 stays plain and 1e15 becomes 1E15.
      if (exponent > precision || exponent < -3) {
        text += dec.Digits[0];
        if (count > 1) text += sep + dec.Digits.substr(1);
        text += 'E';
        // The general style writes no plus sign, unlike ffExponent.
        if (exponent - 1 < 0) text += '-';
        return text + ExponentDigits(exponent - 1, digits);
      }
      if (exponent <= 0) {
        text += '0';
        text += sep;
        // A value below 1 has -Exponent zeros between the point and its first digit: 0.05 has
        // Exponent -1 and gets one.
        text.append(static_cast<std::size_t>(-exponent), '0');
        return text + dec.Digits;
      }
      text += IntegerText(dec, '\0');
      if (count > exponent) text += sep + dec.Digits.substr(static_cast<std::size_t>(exponent));
      return text;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      // Places past the source's own digits show as zeros, so up to 18 integer digits stay in
      // fixed-point form.
      precision = std::clamp(precision, 1, std::max(raw.MaxDigits, 18));
      digits = std::clamp(digits, 0, 18);
      TDecimal dec = raw;
      RoundToDecimals(dec, precision, digits);
      // Too many integer digits for fixed form, so the general style takes over; 1e18 with
      // precision 18 has Exponent 19 and shows as 1E18. It starts again from `raw` so the number
      // is not rounded twice, and the general branch does not recurse further.
      if (dec.Exponent > precision) return DecimalToText(raw, ffGeneral, precision, 0, settings);
      const char thousands = format == ffFixed ? '\0' : settings.ThousandSeparator;
      std::string amount = IntegerText(dec, thousands);
      if (digits > 0) amount += sep + FractionText(dec, digits);
      if (format == ffCurrency) return CurrencyText(amount, dec.Negative, settings);
      // Negative was cleared if rounding reached zero, so -0.001 with two decimals shows as 0.00.
      return dec.Negative ? "-" + amount : amount;
    }
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// FormatFloat pictures

// Splits a picture at the ";" that are not inside quotes.
std::vector<std::string_view> PictureSections(std::string_view pattern) {
  // The sections are views into `pattern`, which must outlive them. There is at least one, even
  // for an empty pattern, so callers may read element 0; a trailing ";" adds an empty last
  // section.
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  char quote = '\0';
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char ch = pattern[i];
    // Inside quotes only the same quote character ends the run, so the other kind and ";" are
    // literal there. An unclosed quote takes in the rest of the pattern.
    if (quote != '\0') {
      if (ch == quote) quote = '\0';
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == ';') {
      sections.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(pattern.substr(start));
  return sections;
}

// An E without a sign after it is ordinary text, so words containing that letter can stand in a
// picture.
bool IsExponentMark(std::string_view section, std::size_t i) {
  return (section[i] == 'E' || section[i] == 'e') && i + 1 < section.size() &&
         (section[i + 1] == '+' || section[i + 1] == '-');
}

// What a picture section asks for: its digit placeholders, decimal point, grouping and exponent.
struct TPicture {
  int PlaceholderCount = 0;
  int IntegerPlaces = -1;  // placeholders before the decimal point
  // Starts above every possible position, so a picture without "0" requires no integer digit.
  int FirstZero = INT_MAX;
  int LastZero = -1;
  bool Thousands = false;
  bool Scientific = false;

  int FractionPlaces() const { return PlaceholderCount - IntegerPlaces; }
  // Integer places that always show a digit (from the first "0" on).
  int MinInteger() const { return FirstZero < IntegerPlaces ? IntegerPlaces - FirstZero : 0; }
  // Fraction places that always show a digit (up to the last "0").
  int MinFraction() const { return LastZero >= IntegerPlaces ? LastZero - IntegerPlaces + 1 : 0; }
};

// Collects the counts before any output, since rounding and the first written digit depend on the
// whole section. Its treatment of quotes, the point and exponent marks must match ApplyPicture,
// which numbers the placeholders again in its own walk.
TPicture ScanPicture(std::string_view section) {
  TPicture pic;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char ch = section[i];
    if (ch == '\'' || ch == '"') {
      const auto close = section.find(ch, i + 1);
      i = close == std::string_view::npos ? section.size() : close;
    } else if (ch == '0' || ch == '#') {
      if (ch == '0') {
        pic.FirstZero = std::min(pic.FirstZero, pic.PlaceholderCount);
        pic.LastZero = pic.PlaceholderCount;
      }
      ++pic.PlaceholderCount;
    } else if (ch == '.') {
      // The first point counts; later ones are ignored, as in ApplyPicture.
      if (pic.IntegerPlaces < 0) pic.IntegerPlaces = pic.PlaceholderCount;
    } else if (ch == ',') {
      pic.Thousands = true;
    } else if (IsExponentMark(section, i)) {
      pic.Scientific = true;
      // Skips the sign and the zeros after it; otherwise the zeros of "E+00" would be counted as
      // digit placeholders.
      i += 1;
      while (i + 1 < section.size() && section[i + 1] == '0') ++i;
    }
  }
  // Without a point, all placeholders belong to the integer part.
  if (pic.IntegerPlaces < 0) pic.IntegerPlaces = pic.PlaceholderCount;
  return pic;
}

// Writes one picture section for the rounded magnitude `dec`.
std::string ApplyPicture(std::string_view section, const TPicture& pic, const TDecimal& dec,
                         const TFormatSettings& settings) {
  const int intPlaces = pic.IntegerPlaces;
  const int minInt = pic.MinInteger();
  const int minFrac = pic.MinFraction();
  // The mantissa of a scientific picture is not grouped, even when the section contains a comma.
  const char thousands = pic.Thousands && !pic.Scientific ? settings.ThousandSeparator : '\0';
  const int digitCount = static_cast<int>(dec.Digits.size());

  // Digits that fill the integer and fraction places. In scientific form the mantissa takes
  // the first digits and the exponent absorbs the rest of the magnitude.
  int intDigits = 0;      // digits of the integer part
  int fracAvailable = 0;  // fraction digits the number has
  int exponent = 0;
  if (pic.Scientific) {
    // The mantissa uses up `intPlaces` integer digits, and the exponent gives the rest. 12345 with
    // "0.00E+00" is rounded to "123" with Exponent 5, so the exponent is 5 - 1 = 4 and the text is
    // 1.23E+04.
    exponent = dec.IsZero() ? 0 : dec.Exponent - intPlaces;
    intDigits = dec.IsZero() ? 0 : intPlaces;
    fracAvailable = std::max(0, digitCount - intPlaces);
  } else {
    intDigits = std::max(0, dec.Exponent);
    // A negative Exponent adds the leading fraction zeros: 0.05 has one digit and Exponent -1, so
    // two fraction digits are available.
    fracAvailable = std::max(0, digitCount - dec.Exponent);
  }
  auto fractionDigit = [&](int place) -> char {  // place 1 = first after the point
    const long index = (pic.Scientific ? intPlaces : static_cast<long>(dec.Exponent)) + place - 1;
    return index >= 0 && index < digitCount ? dec.Digits[static_cast<std::size_t>(index)] : '0';
  };
  auto integerDigit = [&](int position) -> char {  // position 0 = units
    if (pic.Scientific) {
      const long index = intPlaces - 1 - position;
      return index < digitCount ? dec.Digits[static_cast<std::size_t>(index)] : '0';
    }
    return IntegerDigit(dec, position);
  };
  // Shows the digits the number has, at least up to the last "0" and at most one per placeholder:
  // 1.5 gives "1.5" with "0.##" and "1.50" with "0.00".
  const int fracShown = std::min(pic.FractionPlaces(), std::max(fracAvailable, minFrac));

  std::string out;
  auto putInteger = [&](int position) {
    out += integerDigit(position);
    if (thousands != '\0' && position > 0 && position % 3 == 0) out += thousands;
  };
  int placeholder = 0;
  bool pointDone = false;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char ch = section[i];
    if (ch == '\'' || ch == '"') {
      const auto close = section.find(ch, i + 1);
      const auto end = close == std::string_view::npos ? section.size() : close;
      out.append(section.substr(i + 1, end - i - 1));
      i = end;
    } else if (ch == '0' || ch == '#') {
      if (placeholder < intPlaces) {
        const int position = intPlaces - 1 - placeholder;
        // The first placeholder also writes the integer digits that have no placeholder of their
        // own, so a short picture does not cut the number: 1234 with "0.0" gives 1234.0.
        if (placeholder == 0)
          for (int extra = intDigits - 1; extra > position; --extra) putInteger(extra);
        // Positions above the number's own digits appear only from the first "0" on: 12 gives
        // "0012" with "0000" and "12" with "####".
        if (position < intDigits || position < minInt) putInteger(position);
      } else {
        const int place = placeholder - intPlaces + 1;
        if (place <= fracShown) out += fractionDigit(place);
      }
      ++placeholder;
    } else if (ch == '.') {
      if (!pointDone) {
        pointDone = true;
        // With no placeholder before the point, the integer digits are written here instead: 12.5
        // with ".00" gives 12.50, and 0.5 gives .50.
        if (intPlaces == 0)
          for (int position = intDigits - 1; position >= 0; --position) putInteger(position);
        // The separator is left out when no fraction digit follows, so 3 with "0.##" shows as 3
        // and not as "3.".
        if (fracShown > 0) out += settings.DecimalSeparator;
      }
    } else if (ch == ',') {
      // grouping is a property of the whole section
    } else if (IsExponentMark(section, i) && pic.Scientific) {
      out += ch;
      const bool plus = section[i + 1] == '+';
      i += 1;
      int minDigits = 0;
      while (i + 1 < section.size() && section[i + 1] == '0') {
        ++i;
        ++minDigits;
      }
      // A minus is written for "E-" as well as "E+"; a plus, also for exponent 0, needs "E+".
      if (exponent < 0)
        out += '-';
      else if (plus)
        out += '+';
      out += ExponentDigits(exponent, std::min(minDigits, 4));
    } else {
      out += ch;
    }
  }
  return out;
}

// Rounds `value` as the picture section needs.
TDecimal RoundForPicture(const TDecimal& raw, const TPicture& pic) {
  TDecimal dec = raw;
  // Works on the magnitude, because FormatFloat decides about the sign once it knows which section
  // is used.
  dec.Negative = false;
  if (pic.Scientific)
    RoundDigits(dec, std::clamp(pic.PlaceholderCount, 1, kDoubleReprDigits));
  else
    RoundToDecimals(dec, kDoubleReprDigits, pic.FractionPlaces());
  return dec;
}

// ---------------------------------------------------------------------------------------------
// Format

std::size_t CodePointCount(std::string_view text) {
  std::size_t count = 0;
  for (const char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
  return count;
}

// Byte length of the first `count` code points of `text`.
std::size_t CodePointPrefix(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Stops at the first byte of the code point after the wanted ones, so the cut does not split
      // a multi-byte character. A text with fewer code points returns its full length.
      if (seen == count) return i;
      ++seen;
    }
  }
  return text.size();
}

std::string HexDigits(std::uint64_t value, int minDigits) {
  std::string text;
  // The body runs before the test, so zero still gives one digit. Digits come out lowest first,
  // hence the insertion at the front.
  do {
    text.insert(text.begin(), HexDigit(static_cast<unsigned>(value)));
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(text.size()) < minDigits)
    text.insert(0, static_cast<std::size_t>(minDigits) - text.size(), '0');
  return text;
}

std::string ZeroPadded(std::string digits, int minDigits) {
  if (static_cast<int>(digits.size()) < minDigits)
    digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  return digits;
}

// One pass over a format text.
class TFormatter {
 public:
  // Holds a view and references, not copies, so the format text, arguments and settings must
  // outlive the object. Format creates one, runs it and drops it in a single expression.
  TFormatter(std::string_view fmt, const TArgs& args, const TFormatSettings& settings)
      : FFmt(fmt), FArgs(args), FSettings(settings) {}

  std::string Run() {
    std::string out;
    while (FPos < FFmt.size()) {
      const auto next = FFmt.find('%', FPos);
      if (next == std::string_view::npos) {
        out.append(FFmt.substr(FPos));
        break;
      }
      out.append(FFmt.substr(FPos, next - FPos));
      // FPos is moved past the "%" before Directive runs; Directive expects to start at the
      // character after it and leaves FPos behind the type letter.
      FPos = next + 1;
      if (FPos < FFmt.size() && FFmt[FPos] == '%') {
        out += '%';
        ++FPos;
        continue;
      }
      out += Directive();
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const { throw EConvertError(MessageWith(kInvalidFormat, FFmt)); }
  [[noreturn]] void Missing() const { throw EConvertError(MessageWith(kArgumentMissing, FFmt)); }

  const TVarRec& NextArg() {
    // An explicit index from the format text is not checked against the argument count when it is
    // read, so the bounds are tested here on each use.
    if (FArgIndex < 0 || FArgIndex >= static_cast<long>(FArgs.size())) Missing();
    return FArgs[static_cast<std::size_t>(FArgIndex++)];
  }

  // The '\0' at the end matches none of the characters the readers look for, so they need no
  // bounds checks of their own.
  char Peek() const { return FPos < FFmt.size() ? FFmt[FPos] : '\0'; }

  // Digits or "*" (an integer argument); false when neither is there.
  bool ReadNumber(long& value) {
    // The "*" takes its argument at once, so width and precision arguments come before the value
    // they apply to: "%*.*f" uses width, precision, value in that order.
    if (Peek() == '*') {
      ++FPos;
      const TVarRec& arg = NextArg();
      if (!arg.IsInteger() || arg.AsInt64() < INT_MIN || arg.AsInt64() > INT_MAX) Invalid();
      value = static_cast<long>(arg.AsInt64());
      return true;
    }
    if (!IsAsciiDigit(Peek())) return false;
    value = 0;
    while (IsAsciiDigit(Peek())) {
      value = value * 10 + (Peek() - '0');
      if (value > INT_MAX) Invalid();
      ++FPos;
    }
    return true;
  }

  // Reads [index:][-][width][.precision]type and converts one argument. A leading number is
  // ambiguous until the next character is seen: in "%2:s" it is an argument index, in "%8s" a
  // width.
  std::string Directive() {
    long number = 0;
    bool hasNumber = ReadNumber(number);
    if (Peek() == ':') {
      ++FPos;
      // This moves the running index, so later directives continue from here: "%1:s %s" shows
      // arguments 1 and 2.
      FArgIndex = hasNumber ? number : 0;  // "%:s" is argument 0
      if (FArgIndex < 0) Invalid();
      hasNumber = false;
    }
    bool left = false;
    // When the first number was not an index, it was already the width, and neither a minus nor
    // another number is looked for.
    if (!hasNumber) {
      if (Peek() == '-') {
        left = true;
        ++FPos;
      }
      hasNumber = ReadNumber(number);
    }
    long width = hasNumber ? number : 0;
    if (width < 0) {  // a negative "*" width justifies left, as in C
      left = true;
      width = -width;
    }
    long precision = -1;
    if (Peek() == '.') {
      ++FPos;
      long value = 0;
      // A point without a number means precision 0. A negative "*" precision counts as none, and
      // -1 tells Convert to use its own default.
      precision = ReadNumber(value) ? value : 0;
      if (precision < 0) precision = -1;
    }
    // A width or precision is padding the caller asked for; one of gigabytes is a bad format,
    // not a reason to run out of memory.
    if (width > kMaxFormatWidth || precision > kMaxFormatWidth) Invalid();
    if (FPos >= FFmt.size()) Invalid();
    // Upper-casing makes the type letter case-insensitive, so "%d" and "%D" are the same.
    const char type = static_cast<char>(UpperCase(FFmt.substr(FPos, 1))[0]);
    ++FPos;
    std::string text = Convert(type, static_cast<int>(precision), NextArgFor(type));
    // Width counts code points, not bytes, so text with accented letters is padded to the same
    // length as plain ASCII.
    const std::size_t length = CodePointCount(text);
    if (static_cast<std::size_t>(width) > length) {
      const std::string padding(static_cast<std::size_t>(width) - length, ' ');
      text = left ? text + padding : padding + text;
    }
    return text;
  }

  const TVarRec& NextArgFor(char type) {
    // Checked before an argument is taken, so an unknown letter is reported as an invalid format
    // even when the arguments have run out.
    if (std::string_view("DUEFGNMPSX").find(type) == std::string_view::npos) Invalid();
    return NextArg();
  }

  std::string Convert(char type, int precision, const TVarRec& arg) {
    switch (type) {
      case 'D': {
        if (!arg.IsInteger()) Invalid();
        const std::int64_t value = arg.AsInt64();
        const std::uint64_t magnitude =
            value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        // The zeros go between the sign and the digits, so "%.5d" of -42 gives -00042. A precision
        // of -1 pads nothing.
        const std::string digits = ZeroPadded(std::to_string(magnitude), precision);
        return value < 0 ? "-" + digits : digits;
      }
      case 'U': {
        if (!arg.IsInteger()) Invalid();
        // A vtInteger is narrowed to 32 bits first; otherwise the widened -1 would print as
        // 18446744073709551615 instead of 4294967295. The X case needs the same step to show eight
        // hex digits rather than sixteen.
        const std::uint64_t value = arg.VType() == TVarType::vtInteger
                                        ? static_cast<std::uint32_t>(arg.AsInt64())
                                        : static_cast<std::uint64_t>(arg.AsInt64());
        return ZeroPadded(std::to_string(value), precision);
      }
      case 'X': {
        if (!arg.IsInteger()) Invalid();
        const std::uint64_t value = arg.VType() == TVarType::vtInteger
                                        ? static_cast<std::uint32_t>(arg.AsInt64())
                                        : static_cast<std::uint64_t>(arg.AsInt64());
        return HexDigits(value, precision);
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N':
      case 'M': {
        if (!arg.IsFloat()) Invalid();
        const TDecimal raw = arg.VType() == TVarType::vtCurrency
                                 ? DecimalOfCurrency(arg.CurrencyUnits())
                                 : DecimalOfDouble(arg.AsFloat());
        // For E and G the directive's precision is the count of significant digits, 15 by default.
        // For F, N and M it is the number of decimals, and 18 is passed as the limit on
        // significant digits.
        switch (type) {
          case 'E':
            return DecimalToText(raw, ffExponent, precision < 0 ? 15 : precision, 3, FSettings);
          case 'G':
            return DecimalToText(raw, ffGeneral, precision < 0 ? 15 : precision, 0, FSettings);
          case 'F':
            return DecimalToText(raw, ffFixed, 18, precision < 0 ? 2 : precision, FSettings);
          case 'N':
            return DecimalToText(raw, ffNumber, 18, precision < 0 ? 2 : precision, FSettings);
          default:
            return DecimalToText(raw, ffCurrency, 18,
                                 precision < 0 ? FSettings.CurrencyDecimals : precision, FSettings);
        }
      }
      case 'P': {
        const TVarType kind = arg.VType();
        if (kind != TVarType::vtPointer && kind != TVarType::vtObject &&
            kind != TVarType::vtClass && kind != TVarType::vtInterface)
          Invalid();
        // Pads to the full pointer width, two hex digits per byte.
        return HexDigits(reinterpret_cast<std::uintptr_t>(arg.AsPointer()),
                         static_cast<int>(sizeof(void*) * 2));
      }
      case 'S': {
        if (!arg.IsText()) Invalid();
        const std::string& text = arg.AsText();
        // Precision is a maximum length in code points, so the result may have more bytes than
        // that.
        if (precision >= 0)
          return text.substr(0, CodePointPrefix(text, static_cast<std::size_t>(precision)));
        return text;
      }
      default:
        Invalid();
    }
  }

  std::string_view FFmt;
  const TArgs& FArgs;
  const TFormatSettings& FSettings;
  std::size_t FPos = 0;
  long FArgIndex = 0;
};

// ---------------------------------------------------------------------------------------------
// Number parsing

// Parses an integer of the classic library's rules into its magnitude and sign; `maxDecimal` and
// `maxHex` bound the magnitude of positive decimal and of hexadecimal values.
bool ParseInteger(std::string_view text, std::uint64_t maxPositive, std::uint64_t maxHex,
                  std::uint64_t& magnitude, bool& negative) {
  // Only leading spaces are skipped; every character after the sign and prefix must be a digit.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  // Hexadecimal is marked by "$", "x" or "0x", after an optional sign, so "-$10" is -16.
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Rejects empty text, a lone sign and a bare prefix. `magnitude` is written only on success.
  if (i >= text.size()) return false;
  // Decimal negatives reach one further than positives, as two's complement does: with INT_MAX,
  // 2147483648 is accepted only behind a minus. Hexadecimal uses its own limit whatever the sign.
  const std::uint64_t limit = hex ? maxHex : (negative ? maxPositive + 1 : maxPositive);
  const unsigned base = hex ? 16 : 10;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digitValue = hex ? HexDigitValue(text[i]) : DigitValue(text[i]);
    if (digitValue < 0) return false;
    const auto digit = static_cast<unsigned>(digitValue);
    // Tests before multiplying, so `value` cannot overflow. With limit 2147483647 and value
    // 214748364, digit 7 gives (limit - 7) / 10 = 214748364 and passes; digit 8 gives 214748363
    // and is refused.
    if (value > (limit - digit) / base) return false;
    value = value * base + digit;
  }
  magnitude = value;
  return true;
}

bool IsIdentStart(char ch) {
  return IsAsciiLetter(ch) || ch == '_';
}

bool IsIdentChar(char ch) {
  return IsIdentStart(ch) || IsAsciiDigit(ch);
}

// Must run before a double is cast to int64_t, because an out-of-range cast is undefined. The
// negated condition also catches NaN, for which both comparisons are false.
void CheckRoundable(double value) {
  // The 64-bit range is [-2^63, 2^63); both bounds are exact doubles.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
    throw EArgumentException(std::string(kInvalidOp));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Format

std::string Format(std::string_view fmt, const TArgs& args) {
  return Format(fmt, args, FormatSettings());
}

std::string Format(std::string_view fmt, const TArgs& args, const TFormatSettings& settings) {
  return TFormatter(fmt, args, settings).Run();
}

// ---------------------------------------------------------------------------------------------
// Floating point to text

std::string FloatToStr(double value) {
  return FloatToStr(value, FormatSettings());
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
  // 15 significant digits hide binary noise, so 0.1 shows as 0.1. They do not identify every
  // double, so reading the text back may give a slightly different value.
  return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
  return DecimalToText(DecimalOfDouble(value), format, precision, digits, settings);
}

std::string FormatFloat(std::string_view pattern, double value) {
  return FormatFloat(pattern, value, FormatSettings());
}

std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& settings) {
  const TDecimal raw = DecimalOfDouble(value);
  // NaN and infinities have no digits for a picture, so they get the same texts as in FloatToStr.
  if (pattern.empty() || raw.Kind != TDecimalKind::Finite) return FloatToStr(value, settings);
  const auto sections = PictureSections(pattern);
  auto sectionOrFirst = [&](std::size_t index) {
    // The order is positive, negative, zero. A section that is missing or empty falls back to the
    // first.
    return index < sections.size() && !sections[index].empty() ? sections[index] : sections[0];
  };
  const bool negative = raw.Negative;
  const std::size_t wanted = raw.IsZero() ? 2 : (negative ? 1 : 0);
  std::string_view section = sectionOrFirst(wanted);
  // Happens when the chosen section is missing or empty and the first is empty too, as with ";(0)"
  // and a positive value.
  if (section.empty()) return FloatToStr(value, settings);
  TPicture pic = ScanPicture(section);
  TDecimal dec = RoundForPicture(raw, pic);
  // Integer parts of more than 18 digits leave the picture and use the general format; a
  // scientific picture has no such limit.
  if (!pic.Scientific && dec.Exponent > 18) return FloatToStr(value, settings);
  // A value that rounds to zero shows with the zero section when there is one, and never with
  // a minus sign.
  if (dec.IsZero() && wanted != 2 && sections.size() > 2 && !sections[2].empty()) {
    // The section was chosen from the unrounded value, so 0.001 with "0.0;-0.0;none" starts in the
    // first one. After rounding to zero, picture and digits must both be rebuilt for the third.
    section = sections[2];
    pic = ScanPicture(section);
    dec = RoundForPicture(TDecimal{}, pic);
  }
  // A separate negative section carries its own marking: -1.5 gives -1.50 with "0.00", but (1.50)
  // with "0.00;(0.00)". Comparing the data pointers tells whether the first section is in use,
  // including as a fallback.
  const bool sign = negative && !dec.IsZero() && section.data() == sections[0].data();
  return (sign ? "-" : "") + ApplyPicture(section, pic, dec, settings);
}

std::string CurrToStr(double value) {
  return CurrToStr(value, FormatSettings());
}

std::string CurrToStr(double value, const TFormatSettings& settings) {
  // Amounts beyond the 64-bit count of 1/10000 have no currency form.
  if (!(std::fabs(value) < 9.2e14)) return FloatToStr(value, settings);
  // Rounds to four decimals, halves away from zero: 1.23456 becomes 12346 units and shows as
  // 1.2346.
  const TDecimal raw = DecimalOfCurrency(static_cast<std::int64_t>(std::llround(value * 10000.0)));
  return DecimalToText(raw, ffGeneral, kCurrencyDigits, 0, settings);
}

// ---------------------------------------------------------------------------------------------
// Integers <-> text

std::string IntToStr(std::int64_t value) {
  return std::to_string(value);
}

std::string IntToHex(int value, int digits) {
  // Going through 32 bits keeps the sign bit from being extended, so -1 gives eight hex digits,
  // not sixteen.
  return HexDigits(static_cast<std::uint32_t>(value), digits);
}
std::string IntToHex(unsigned value, int digits) {
  return HexDigits(value, digits);
}
std::string IntToHex(long value, int digits) {
  return HexDigits(static_cast<std::uint64_t>(value), digits);
}
std::string IntToHex(unsigned long value, int digits) {
  return HexDigits(value, digits);
}
std::string IntToHex(long long value, int digits) {
  return HexDigits(static_cast<std::uint64_t>(value), digits);
}
std::string IntToHex(unsigned long long value, int digits) {
  return HexDigits(value, digits);
}

bool TryStrToInt(std::string_view text, int& value) {
  std::uint64_t magnitude = 0;
  bool negative = false;
  // Hexadecimal may use all 32 bits, so "$FFFFFFFF" is accepted and becomes -1, while decimal
  // 4294967295 is refused. On failure `value` is left as it was.
  if (!ParseInteger(text, INT_MAX, UINT32_MAX, magnitude, negative)) return false;
  const auto bits = static_cast<std::uint32_t>(magnitude);
  // Negating as unsigned avoids signed overflow for -2147483648, whose magnitude does not fit in
  // an int.
  value = static_cast<int>(negative ? 0u - bits : bits);
  return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  std::uint64_t magnitude = 0;
  bool negative = false;
  if (!ParseInteger(text, INT64_MAX, UINT64_MAX, magnitude, negative)) return false;
  value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

int StrToInt(std::string_view text) {
  int value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError(MessageWith(kInvalidInteger, text));
  return value;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) throw EConvertError(MessageWith(kInvalidInteger, text));
  return value;
}

int StrToIntDef(std::string_view text, int defaultValue) {
  int value = defaultValue;
  return TryStrToInt(text, value) ? value : defaultValue;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t defaultValue) {
  std::int64_t value = defaultValue;
  return TryStrToInt64(text, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------------------------
// Floating point <-> text

bool TryStrToFloat(std::string_view text, double& value) {
  return TryStrToFloat(text, value, FormatSettings());
}

// Accepts blanks on both sides, a sign, digits with the settings' decimal separator, and an
// exponent. Thousand separators are refused. `value` is written only on success.
bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& settings) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  // Rebuild the number with "." so that the conversion does not depend on the C locale.
  std::string number;
  std::size_t i = begin;
  if (i < end && (text[i] == '+' || text[i] == '-')) number += text[i++];
  auto isDigit = [&](std::size_t at) { return at < end && IsAsciiDigit(text[at]); };
  std::string mantissa;  // the digits alone, for judging an out-of-range result
  int integerDigits = 0;
  while (isDigit(i)) {
    mantissa += text[i];
    number += text[i++];
    ++integerDigits;
  }
  // Only the configured separator is taken, so with a comma configured "1.5" stops here and fails
  // the end check below.
  if (i < end && text[i] == settings.DecimalSeparator) {
    number += '.';
    ++i;
    while (isDigit(i)) {
      mantissa += text[i];
      number += text[i++];
    }
  }
  // One digit on either side of the point is enough, so "5." and ".5" pass and a lone separator
  // does not.
  if (mantissa.empty()) return false;
  long exponent = 0;
  if (i < end && (text[i] == 'E' || text[i] == 'e')) {
    number += 'e';
    ++i;
    bool negativeExponent = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      number += text[i++];
    }
    if (!isDigit(i)) return false;
    while (isDigit(i)) {
      // Capping the exponent keeps a long run of digits from overflowing `exponent`, which only
      // serves to judge a result out of range; from_chars reads the full digits from `number`.
      exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000L);
      number += text[i++];
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (i != end) return false;
  const char* first = number.data();
  // from_chars does not accept a leading plus, though it allows one in the exponent.
  if (*first == '+') ++first;
  double result = 0;
  const auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), result);
  if (ec == std::errc::result_out_of_range) {
    // Decide between underflow (accepted as zero) and overflow (rejected) by the magnitude.
    const auto firstNonZero = mantissa.find_first_not_of('0');
    // The sum is the decimal exponent of the first non-zero digit, in the sense of TDecimal.
    // "1e400" gives 1 - 0 + 400 = 401 and is an overflow; "0.001e-400" gives 1 - 3 - 400 = -402
    // and is an underflow.
    if (firstNonZero != std::string::npos &&
        integerDigits - static_cast<long>(firstNonZero) + exponent > 0)
      return false;
    // The sign survives an underflow, giving negative zero for a negative number.
    result = number[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc() || ptr != number.data() + number.size()) {
    return false;
  }
  value = result;
  return true;
}

double StrToFloat(std::string_view text) {
  return StrToFloat(text, FormatSettings());
}

double StrToFloat(std::string_view text, const TFormatSettings& settings) {
  double value = 0;
  if (!TryStrToFloat(text, value, settings)) throw EConvertError(MessageWith(kInvalidFloat, text));
  return value;
}

double StrToFloatDef(std::string_view text, double defaultValue) {
  return StrToFloatDef(text, defaultValue, FormatSettings());
}

double StrToFloatDef(std::string_view text, double defaultValue, const TFormatSettings& settings) {
  double value = defaultValue;
  return TryStrToFloat(text, value, settings) ? value : defaultValue;
}

// ---------------------------------------------------------------------------------------------
// Booleans <-> text

std::string BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return std::string(value ? kTrueBoolStr : kFalseBoolStr);
  // Both numeric forms can be read back by TryStrToBool, which takes a non-zero number as true.
  return value ? "-1" : "0";
}

bool TryStrToBool(std::string_view text, bool& value) {
  double number = 0;
  // Numbers are tried first and use the default settings' decimal separator; the words are
  // compared only when that fails.
  if (TryStrToFloat(text, number)) {
    value = number != 0;
    return true;
  }
  if (SameText(text, kTrueBoolStr)) {
    value = true;
    return true;
  }
  if (SameText(text, kFalseBoolStr)) {
    value = false;
    return true;
  }
  return false;
}

bool StrToBool(std::string_view text) {
  bool value = false;
  if (!TryStrToBool(text, value)) throw EConvertError(MessageWith(kInvalidBoolean, text));
  return value;
}

// ---------------------------------------------------------------------------------------------
// Text helpers

namespace {
bool IsTrimmed(char ch) {
  // Control characters such as tab and line feed count as blanks too. The unsigned cast matters
  // where char is signed: bytes of UTF-8 letters would be negative there and would be trimmed
  // away.
  return static_cast<unsigned char>(ch) <= ' ';
}
}  // namespace

std::string Trim(std::string_view text) {
  return TrimLeft(TrimRight(text));
}

std::string TrimLeft(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsTrimmed(text[begin])) ++begin;
  return std::string(text.substr(begin));
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsTrimmed(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string QuotedStr(std::string_view text) {
  return AnsiQuotedStr(text, '\'');
}

std::string AnsiQuotedStr(std::string_view text, char quote) {
  std::string result(1, quote);
  for (const char ch : text) {
    result += ch;
    // Doubling each inner quote keeps it from ending the text: it's becomes 'it''s'.
    // AnsiDequotedStr reverses this.
    if (ch == quote) result += quote;
  }
  result += quote;
  return result;
}

std::string AnsiDequotedStr(std::string_view text, char quote) {
  if (text.empty() || text.front() != quote) return std::string(text);
  std::string content;
  std::size_t i = 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      // Two quotes in a row stand for one in the content; a single one ends the quoted part. What
      // follows the closing quote is dropped, so 'ab'cd gives ab.
      if (i + 1 < text.size() && text[i + 1] == quote) {
        content += quote;
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    content += text[i++];
  }
  // Text without a closing quote, or with nothing quoted, counts as quoted only when its last
  // byte is the quote; anything else comes back as it was.
  const bool atEnd = i >= text.size();
  // 'abc without its closing quote comes back unchanged, while '' ends in the quote and gives
  // empty text.
  if ((content.empty() || atEnd) && text.back() != quote) return std::string(text);
  return content;
}

std::string StringReplace(std::string_view text, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags) {
  // An empty pattern would be found at every position without moving forward, so the text is
  // returned unchanged.
  if (oldPattern.empty()) return std::string(text);
  const bool all = (flags & rfReplaceAll) != 0;
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  // The search runs on the upper-cased copy, but the output is cut from `text`, so the parts
  // around a match keep their case. This relies on UpperCase keeping byte positions aligned.
  const std::string haystack = ignoreCase ? UpperCase(text) : std::string(text);
  const std::string needle = ignoreCase ? UpperCase(oldPattern) : std::string(oldPattern);
  std::string result;
  std::size_t from = 0;
  while (from <= text.size()) {
    const auto found = haystack.find(needle, from);
    if (found == std::string::npos) break;
    result.append(text.substr(from, found - from));
    result.append(newPattern);
    // Continues behind the match, so inserted text is not searched again and matches do not
    // overlap: replacing all "aa" in "aaa" by "b" gives "ba".
    from = found + needle.size();
    if (!all) break;
  }
  result.append(text.substr(std::min(from, text.size())));
  return result;
}

std::int64_t Pos(std::string_view sub, std::string_view text, std::int64_t offset) {
  // Positions are 1-based byte positions and 0 means not found, which is also the answer for an
  // empty `sub` or an offset outside the text.
  if (sub.empty() || offset < 1 || offset > static_cast<std::int64_t>(text.size())) return 0;
  // The offset sets where the search starts, but the result still counts from the start of the
  // text: "a" in "banana" from offset 3 gives 4.
  const auto found = text.find(sub, static_cast<std::size_t>(offset - 1));
  return found == std::string_view::npos ? 0 : static_cast<std::int64_t>(found) + 1;
}

std::string Copy(std::string_view text, std::int64_t index, std::int64_t count) {
  const auto length = static_cast<std::int64_t>(text.size());
  // An index below 1 counts as 1, and `count` is not shortened for it.
  const std::int64_t start = index < 1 ? 0 : index - 1;
  if (start >= length || count < 1) return {};
  // Comparing against the remaining length avoids computing start + count, which could overflow
  // for a huge `count`.
  const std::int64_t take = std::min(count, length - start);
  return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(take)));
}

std::string StringOfChar(char ch, std::int64_t count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), ch) : std::string();
}

bool IsValidIdent(std::string_view ident, bool allowDots) {
  // True whenever a name part must begin: at the start and after each accepted dot. Empty text,
  // "a." and "a..b" are therefore refused.
  bool atStart = true;
  for (const char ch : ident) {
    if (atStart) {
      if (!IsIdentStart(ch)) return false;
      atStart = false;
    } else if (ch == '.' && allowDots) {
      atStart = true;
    } else if (!IsIdentChar(ch)) {
      return false;
    }
  }
  return !atStart;
}

// ---------------------------------------------------------------------------------------------
// Rounding

std::int64_t Round(double value) {
  CheckRoundable(value);
  const double floor = std::floor(value);
  const double fraction = value - floor;  // exact for every double
  double rounded = floor;
  // Halves go to the even neighbour: 2.5 has the even floor 2 and stays 2, 3.5 goes to 4, and -2.5
  // has the odd floor -3 and goes up to -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0)) rounded = floor + 1;
  CheckRoundable(rounded);
  return static_cast<std::int64_t>(rounded);
}

std::int64_t Trunc(double value) {
  CheckRoundable(value);
  // The cast drops the fraction towards zero, so -2.7 gives -2.
  return static_cast<std::int64_t>(value);
}

double Int(double value) {
  return std::trunc(value);
}

double Frac(double value) {
  // The fraction keeps the sign of the value: -2.75 gives -0.75. An infinity gives NaN.
  return value - std::trunc(value);
}

double SimpleRoundTo(double value, int digits) {
  TDecimal dec = DecimalOfDouble(value);
  if (dec.Kind != TDecimalKind::Finite || dec.IsZero()) return value;
  // `digits` is a power of ten, so its sign is turned round to get decimals: -2 rounds to
  // hundredths and 2 to hundreds. 1234.5 with 2 keeps 4 - 2 = 2 digits and gives 1200.
  RoundToDecimals(dec, kDoubleReprDigits, -digits);
  if (dec.IsZero()) return 0.0;
  // The rounded digits are parsed back rather than scaled by a power of ten, so the result is the
  // double nearest to the decimal value. "0." in front matches the meaning of Exponent: "12" with
  // Exponent 4 reads 0.12e4.
  const std::string text = "0." + dec.Digits + "e" + std::to_string(dec.Exponent);
  double result = 0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return dec.Negative ? -result : result;
}

}  // namespace halyard
