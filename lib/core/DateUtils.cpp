// Date-time encoding, decoding, arithmetic, formatting and parsing. Every decoding step goes
// through the millisecond-exact TTimeStamp so that rounding is the same everywhere.
#include "core/DateUtils.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string_view>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

namespace {

// IncMonth raises this text too, when the start has no calendar date or the result leaves years 1
// to 9999.
constexpr const char* kDateEncodeError = "Invalid argument to date encode";
constexpr const char* kTimeEncodeError = "Invalid argument to time encode";
constexpr const char* kInvalidDateTimeValue = "Invalid date-time value";

// TTimeStamp.Date of 1970-01-01; the civil-calendar helpers below count from there.
constexpr int kUnixEpochStampDate = 719163;
// TTimeStamp.Date of 9999-12-31, the last day the calendar routines accept.
constexpr int kMaxStampDate = 3652059;
// Values further than this from 1899-12-30 are refused before conversion to integers; the
// calendar ends well inside it.
constexpr double kMaxAbsDays = 10000000.0;

// C++ division truncates toward zero, so the quotient is stepped down when there is a remainder
// and the signs differ: FloorDiv(-1, 400) is -1, not 0. Dates before 1970 and negative millisecond
// counts rely on this.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// For a positive b the result lies in 0..b-1 even when a is negative: FloorMod(-1, 1000) is 999.
std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
  return a - FloorDiv(a, b) * b;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // January and February are counted as the end of the previous year, so a leap day is the last
  // day of its year and shifts no later month.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = FloorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April (m
  // = 1), 61 for May (m = 2), 306 for January (m = 10).
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 1970-01-01 the era is 4 and dayOfEra is 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  days += 719468;
  // The floor keeps dayOfEra in 0..146096 for days before the first era as well, which the
  // divisions below depend on.
  const std::int64_t era = FloorDiv(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  // The leap days passed so far are taken out before dividing by 365. The last term handles the
  // final day of the era: 146096 - 100 + 4 - 1 is 145999, which gives year 399 and not 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // This inverts the month formula of DaysFromCivil: day 306 gives (1530 + 2) / 153 = 10, which is
  // January, and the next line then finds day 1.
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // January and February were counted with the year before, so they get their year back here;
  // month must be set first.
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Stamps at or before day 0 have no calendar date and decode to 0/0/0 instead of raising. IncMonth
// and DayOfTheYear test for year 0, and MonthName accepts month 0.
void DecodeStampDate(const TTimeStamp& stamp, int& year, int& month, int& day) {
  if (stamp.Date <= 0) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(static_cast<std::int64_t>(stamp.Date) - kUnixEpochStampDate, year, month, day);
}

// Peels the units off from the smallest up: 3723004 leaves 4 ms, then 3 s, then 2 min, then 1 h.
// It expects a non-negative Time, which DateTimeToTimeStamp delivers.
void DecodeStampTime(const TTimeStamp& stamp, int& hour, int& minute, int& second,
                     int& milliSecond) {
  int rest = stamp.Time;
  milliSecond = rest % MSecsPerSec;
  rest /= MSecsPerSec;
  second = rest % SecsPerMin;
  rest /= SecsPerMin;
  minute = rest % MinsPerHour;
  hour = rest / MinsPerHour;
}

std::string InvalidTimeStampMessage(std::int64_t date, std::int64_t time) {
  return "'" + std::to_string(date) + "." + std::to_string(time) + "' is not a valid timestamp";
}

// On overflow the result is pinned to the end that has the sign of the true product. A huge count
// given to IncHour and its like thus ends outside the calendar and raises, where a wrapped product
// could land on a plausible date.
std::int64_t SaturatingMul(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (__builtin_mul_overflow(a, b, &result)) {
    return ((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min()
                                : std::numeric_limits<std::int64_t>::max();
  }
  return result;
}

// A sum can overflow just when both operands have the same sign, so the sign of b alone tells
// which end to pin to.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::min()
                 : std::numeric_limits<std::int64_t>::max();
  }
  return result;
}

// Raises EConvertError when the count falls outside years 1 to 9999, because TimeStampToDateTime
// checks the stamp. This is the range check behind the Inc functions.
TDateTime MillisecondsToDateTime(std::int64_t msecs) {
  return TimeStampToDateTime(MSecsToTimeStamp(msecs));
}

// Appends the decimal digits of a non-negative number, zero-padded to at least minDigits.
void AppendNumber(std::string& out, std::int64_t value, int minDigits) {
  // The minus sign goes out before the padding and does not count toward minDigits: -5 with three
  // digits becomes "-005".
  if (value < 0) {
    out += '-';
    value = -value;
  }
  const std::string digits = std::to_string(value);
  // minDigits is a lower bound; a longer number is written in full. The size is compared as int
  // first, so the unsigned subtraction cannot wrap.
  if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
  out += digits;
}

// pos must not exceed text.size(), or the unsigned subtraction wraps and the length test means
// nothing. Callers pass a position inside the text or at its end.
bool StartsWithText(std::string_view text, std::size_t pos, std::string_view prefix) {
  return text.size() - pos >= prefix.size() && SameText(text.substr(pos, prefix.size()), prefix);
}

// Expands one date-time pattern. Decoding happens on first use so that a pattern of literals
// alone never touches the value.
class TDateTimeFormatter {
 public:
  // The settings are held by reference, so they must outlive the formatter; FormatDateTime uses it
  // as a temporary within one expression.
  TDateTimeFormatter(TDateTime value, const TFormatSettings& settings)
      : FValue(value), FSettings(settings) {}

  // An empty pattern means "C", the general date and time. The result is moved out, so a formatter
  // serves for one run.
  std::string Run(std::string_view format) {
    AppendFormat(format.empty() ? std::string_view("C") : format, 0);
    return std::move(FResult);
  }

 private:
  void Decode() {
    // Branches call this freely, since only the first successful call does work. The flag is set
    // last, so a value that cannot be converted raises EConvertError and leaves the formatter
    // undecoded.
    if (FDecoded) return;
    FStamp = DateTimeToTimeStamp(FValue);
    DecodeStampDate(FStamp, FYear, FMonth, FDay);
    DecodeStampTime(FStamp, FHour, FMinute, FSecond, FMilliSecond);
    FDecoded = true;
  }

  const std::string& MonthName(const std::string (&names)[12]) {
    // Static, because the function returns a reference; it stands in for the name when the date
    // decoded to month 0.
    static const std::string empty;
    return (FMonth >= 1 && FMonth <= 12) ? names[FMonth - 1] : empty;
  }

  // True when an AM/PM marker follows before the next hour letter, so the hour is 12-hour.
  static bool AmPmFollows(std::string_view format, std::size_t pos) {
    // The first A outside quotes settles the answer: if it starts no marker, as in "aaa", the hour
    // stays 24-hour. The caller passes the position just after the run of hour letters.
    bool betweenQuotes = false;
    for (; pos < format.size(); ++pos) {
      const char ch = format[pos];
      if (ch == 'A' || ch == 'a') {
        if (betweenQuotes) continue;
        return StartsWithText(format, pos, "AM/PM") || StartsWithText(format, pos, "A/P") ||
               StartsWithText(format, pos, "AMPM");
      }
      if (ch == 'H' || ch == 'h') return false;
      if (ch == '\'' || ch == '"') betweenQuotes = !betweenQuotes;
    }
    return false;
  }

  // Nested short/long formats expand one level deep only, so a format that names itself cannot
  // recurse without end.
  void AppendFormat(std::string_view format, int depth) {
    // Run starts at depth 0 and nested formats run at depth 1, so "ddddd" inside ShortDateFormat
    // itself expands to nothing.
    if (depth >= 2) return;
    char lastToken = ' ';
    // Once set, this holds for the rest of this pattern, so hours after a marker are 12-hour too.
    // A nested format starts with its own flag.
    bool use12HourClock = false;
    std::size_t pos = 0;
    while (pos < format.size()) {
      const char starter = format[pos++];
      char token = starter;
      // Tokens are matched without regard to case, while starter keeps the original character for
      // literals, runs and quotes.
      token = AsciiToUpper(token);
      if (IsAsciiUpper(token)) {
        // "m" right after an hour, with only separators or quoted text between, is the minute.
        if (token == 'M' && lastToken == 'H') token = 'N';
        // Separators and quoted text do not reach this line, so in "h:mm" the H is still
        // remembered at the m. The minute is stored as N, so a further m run after it is the month
        // again.
        lastToken = token;
      }
      // Counts the run that began with starter and moves pos past it. The comparison is with the
      // exact character, so "yyyy" is one run of 4 but "yY" is two runs of 1.
      auto runLength = [&] {
        const std::size_t start = pos;
        while (pos < format.size() && format[pos] == starter) ++pos;
        return static_cast<int>(pos - start + 1);
      };
      switch (token) {
        case 'Y': {
          const int count = runLength();
          Decode();
          if (count <= 2) {
            // One or two letters give the year within its century, in two digits: 2005 becomes
            // "05". Three or more give at least four digits.
            AppendNumber(FResult, FYear % 100, 2);
          } else {
            AppendNumber(FResult, FYear, 4);
          }
          break;
        }
        case 'M': {
          const int count = runLength();
          Decode();
          if (count <= 2) {
            // The run length is the minimum width: March is "3" for "m" and "03" for "mm".
            AppendNumber(FResult, FMonth, count);
          } else if (count == 3) {
            FResult += MonthName(FSettings.ShortMonthNames);
          } else {
            FResult += MonthName(FSettings.LongMonthNames);
          }
          break;
        }
        case 'D': {
          const int count = runLength();
          Decode();
          if (count <= 2) {
            AppendNumber(FResult, FDay, count);
          } else if (count == 3) {
            // DayOfWeek returns 1 for Sunday, so index 0 of the day name arrays is Sunday.
            FResult += FSettings.ShortDayNames[DayOfWeek(FValue) - 1];
          } else if (count == 4) {
            FResult += FSettings.LongDayNames[DayOfWeek(FValue) - 1];
          } else if (count == 5) {
            AppendFormat(FSettings.ShortDateFormat, depth + 1);
          } else {
            AppendFormat(FSettings.LongDateFormat, depth + 1);
          }
          break;
        }
        case 'H': {
          const int count = runLength();
          Decode();
          // The marker usually comes after the hour, so the pattern is scanned ahead before the
          // hour is written.
          if (AmPmFollows(format, pos)) use12HourClock = true;
          int hour = FHour;
          if (use12HourClock) {
            // Hour 0 shows as 12, hour 12 stays 12 and hour 15 shows as 3.
            if (hour == 0) {
              hour = 12;
            } else if (hour > 12) {
              hour -= 12;
            }
          }
          AppendNumber(FResult, hour, count > 2 ? 2 : count);
          break;
        }
        case 'N': {
          const int count = runLength();
          Decode();
          AppendNumber(FResult, FMinute, count > 2 ? 2 : count);
          break;
        }
        case 'S': {
          const int count = runLength();
          Decode();
          AppendNumber(FResult, FSecond, count > 2 ? 2 : count);
          break;
        }
        case 'Z': {
          const int count = runLength();
          Decode();
          // Plain padding of the millisecond count, not a decimal fraction: 7 ms is "7" for "z"
          // and "007" for "zzz".
          AppendNumber(FResult, FMilliSecond, count > 3 ? 3 : count);
          break;
        }
        case 'T': {
          const int count = runLength();
          // A single letter picks the short time format, two or more the long one.
          AppendFormat(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat,
                       depth + 1);
          break;
        }
        case 'C': {
          runLength();
          AppendFormat(FSettings.ShortDateFormat, depth + 1);
          // FStamp is read next, and the short date format may have held nothing that decoded the
          // value.
          Decode();
          // At exactly midnight the time is left out, so a pure date prints without "00:00:00".
          if (FStamp.Time != 0) {
            FResult += ' ';
            AppendFormat(FSettings.LongTimeFormat, depth + 1);
          }
          break;
        }
        case 'A': {
          // pos already stands after the A, so step back to match the marker from its first
          // letter.
          const std::size_t at = pos - 1;
          if (StartsWithText(format, at, "AM/PM")) {
            Decode();
            // The two letters are copied from the pattern itself, which keeps their case: at 15:00
            // "am/pm" yields "pm" and "AM/PM" yields "PM". Offset 3 is the P after the slash.
            FResult.append(format.substr(FHour >= 12 ? at + 3 : at, 2));
            pos = at + 5;
            use12HourClock = true;
          } else if (StartsWithText(format, at, "A/P")) {
            Decode();
            FResult += format[FHour >= 12 ? at + 2 : at];
            pos = at + 3;
            use12HourClock = true;
          } else if (StartsWithText(format, at, "AMPM")) {
            Decode();
            // This marker takes its text from the settings, unlike the two above, so it can be
            // localised or have another length.
            FResult += FHour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
            pos = at + 4;
            use12HourClock = true;
          } else if (StartsWithText(format, at, "AAAA")) {
            // The four-letter form has to be tested before the three-letter one, which is a prefix
            // of it and would leave an A behind.
            FResult += FSettings.LongDayNames[DayOfWeek(FValue) - 1];
            pos = at + 4;
          } else if (StartsWithText(format, at, "AAA")) {
            FResult += FSettings.ShortDayNames[DayOfWeek(FValue) - 1];
            pos = at + 3;
          } else {
            FResult += starter;
          }
          break;
        }
        case '/':
          // A separator of '\0' means none and writes nothing.
          if (FSettings.DateSeparator != '\0') FResult += FSettings.DateSeparator;
          break;
        case ':':
          if (FSettings.TimeSeparator != '\0') FResult += FSettings.TimeSeparator;
          break;
        case '\'':
        case '"': {
          // The closing quote must be the same character as the opening one, so an apostrophe may
          // stand inside double quotes. Without a closing quote the rest of the pattern is
          // literal.
          const std::size_t close = format.find(starter, pos);
          const std::size_t end = close == std::string_view::npos ? format.size() : close;
          FResult.append(format.substr(pos, end - pos));
          pos = close == std::string_view::npos ? end : end + 1;
          break;
        }
        default:
          FResult += starter;
          break;
      }
    }
  }

  TDateTime FValue;
  const TFormatSettings& FSettings;
  std::string FResult;
  bool FDecoded = false;
  TTimeStamp FStamp;
  int FYear = 0, FMonth = 0, FDay = 0;
  int FHour = 0, FMinute = 0, FSecond = 0, FMilliSecond = 0;
};

// Reads the pieces of a date or time text the way the class library's scanners do: blanks
// (spaces only) may precede every number, separator and marker.
class TDateTimeScanner {
 public:
  // Keeps a view, not a copy, so the text must outlive the scanner.
  explicit TDateTimeScanner(std::string_view text) : FText(text) {}

  bool AtEnd() const { return FPos >= FText.size(); }

  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] == ' ') ++FPos;
  }

  // On a miss the position stays where it was, before the blanks, so callers can probe for an
  // optional separator and go on with something else.
  bool Char(char ch) {
    std::size_t at = FPos;
    while (at < FText.size() && FText[at] == ' ') ++at;
    if (at < FText.size() && FText[at] == ch) {
      FPos = at + 1;
      return true;
    }
    return false;
  }

  // A run of digits; it stops once the value reaches four digits, as no field is longer.
  bool Number(int& number, int& digitCount) {
    // The blanks stay consumed even when no digit follows.
    SkipBlanks();
    std::size_t at = FPos;
    int value = 0;
    // The limit is tested before a digit is added, so the value cannot pass 9999 or overflow:
    // "20240115" is read as 2024 and the rest stays. Leading zeros do not raise the value but do
    // count in digitCount.
    while (at < FText.size() && IsAsciiDigit(FText[at]) && value < 1000) {
      value = value * 10 + (FText[at] - '0');
      ++at;
    }
    if (at == FPos) return false;
    digitCount = static_cast<int>(at - FPos);
    number = value;
    FPos = at;
    return true;
  }

  // One to three digits after the decimal separator, read by place value (".5" is 500 ms).
  bool Fraction(int& milliSecond) {
    // No blanks are skipped here: the digits must follow the decimal separator directly.
    std::size_t at = FPos;
    int value = 0;
    int digitCount = 0;
    // A fourth digit is left unread, which makes the callers' AtEnd test refuse a text such as
    // "10:00:00.1234".
    while (at < FText.size() && IsAsciiDigit(FText[at]) && digitCount < 3) {
      value = value * 10 + (FText[at] - '0');
      ++at;
      ++digitCount;
    }
    if (digitCount == 0) return false;
    for (int place = digitCount; place < 3; ++place) value *= 10;
    milliSecond = value;
    FPos = at;
    return true;
  }

  bool Symbol(std::string_view symbol) {
    // An empty symbol would match everywhere, so an empty AM string in the settings would turn
    // each time into a morning one.
    if (symbol.empty()) return false;
    SkipBlanks();
    if (StartsWithText(FText, FPos, symbol)) {
      FPos += symbol.size();
      return true;
    }
    return false;
  }

 private:
  std::string_view FText;
  std::size_t FPos = 0;
};

enum class TDateOrder { doMDY, doDMY, doYMD };

// The order of the fields in a short date format: the first of year, month and day letters.
TDateOrder GetDateOrder(std::string_view format) {
  // The first letter found decides: "dd/mm/yyyy" gives doDMY at its first character. A format with
  // none of these letters falls back to month first.
  for (char ch : format) {
    switch (ch) {
      case 'Y':
      case 'y':
      case 'E':
      case 'e':
        return TDateOrder::doYMD;
      case 'M':
      case 'm':
        return TDateOrder::doMDY;
      case 'D':
      case 'd':
        return TDateOrder::doDMY;
      default:
        break;
    }
  }
  return TDateOrder::doMDY;
}

bool ScanDate(TDateTimeScanner& scanner, TDateTime& value, const TFormatSettings& settings) {
  const TDateOrder order = GetDateOrder(settings.ShortDateFormat);
  int first = 0, second = 0, third = 0;
  int firstLength = 0, secondLength = 0, thirdLength = 0;
  // Two numbers with a separator between them are the least a date can have. This refusal is what
  // makes TryStrToDateTime try a text such as "10:30" as a time.
  if (!scanner.Number(first, firstLength) || !scanner.Char(settings.DateSeparator) ||
      !scanner.Number(second, secondLength)) {
    return false;
  }
  int year = 0, month = 0, day = 0;
  // A second separator means a third number must follow; without one the text holds just day and
  // month.
  if (scanner.Char(settings.DateSeparator)) {
    if (!scanner.Number(third, thirdLength)) return false;
    int yearLength = 0;
    switch (order) {
      case TDateOrder::doMDY:
        year = third, yearLength = thirdLength, month = first, day = second;
        break;
      case TDateOrder::doDMY:
        year = third, yearLength = thirdLength, month = second, day = first;
        break;
      case TDateOrder::doYMD:
        year = first, yearLength = firstLength, month = second, day = third;
        break;
    }
    // The number of digits typed decides, not the value: "0024" is the year 24, while "24" is
    // placed in a century.
    if (yearLength <= 2) {
      // A short year falls in the hundred years that start TwoDigitYearCenturyWindow years ago.
      const int window = settings.TwoDigitYearCenturyWindow;
      // In 2024 with a window of 50 the base is 1974: "80" becomes 1980, while "30" becomes 1930,
      // lies below the base and moves to 2030. With a window of 0 the current century is used as
      // it is.
      const int centuryBase = CurrentYear() - window;
      year += centuryBase / 100 * 100;
      if (window > 0 && year < centuryBase) year += 100;
    }
  } else {
    // The year comes from the clock, so the same text can give another date next year. Year-first
    // formats read the two numbers as month and day, like month-first ones.
    year = CurrentYear();
    if (order == TDateOrder::doDMY) {
      month = second, day = first;
    } else {
      month = first, day = second;
    }
  }
  // One trailing separator is accepted, as in "1.2.2024.", and the blanks are skipped so that the
  // scanner stands at the end or at the time.
  scanner.Char(settings.DateSeparator);
  scanner.SkipBlanks();
  // Range checks are left to the encoder, which refuses 31 April and writes value just on success.
  return TryEncodeDate(year, month, day, value);
}

bool ScanTime(TDateTimeScanner& scanner, TDateTime& value, const TFormatSettings& settings) {
  // Sets baseHour to 0 for a morning marker and 12 for an afternoon one, and leaves it alone when
  // there is none. The settings' own strings are tried before the plain "AM" and "PM".
  auto scanMarker = [&](int& baseHour) {
    if (scanner.Symbol(settings.TimeAMString) || scanner.Symbol("AM")) {
      baseHour = 0;
    } else if (scanner.Symbol(settings.TimePMString) || scanner.Symbol("PM")) {
      baseHour = 12;
    }
  };
  // -1 means that no marker was seen, so the hour is taken as 24-hour.
  int baseHour = -1;
  scanMarker(baseHour);
  int hour = 0, minute = 0, second = 0, milliSecond = 0, digitCount = 0;
  if (!scanner.Number(hour, digitCount)) return false;
  // Minutes, seconds and fraction are optional from the right: "10" is 10:00. Once a separator has
  // been read, though, its number must follow.
  if (scanner.Char(settings.TimeSeparator)) {
    if (!scanner.Number(minute, digitCount)) return false;
    if (scanner.Char(settings.TimeSeparator)) {
      if (!scanner.Number(second, digitCount)) return false;
      if (scanner.Char(settings.DecimalSeparator) && !scanner.Fraction(milliSecond)) return false;
    }
  }
  // The marker may stand before or after the time, not both: with a leading one, a second stays
  // unread and fails the callers' AtEnd test.
  if (baseHour < 0) scanMarker(baseHour);
  if (baseHour >= 0) {
    // With a marker the hour must be 1 to 12. Twelve counts as 0 before the base is added, so 12
    // AM is 0, 12 PM is 12 and 3 PM is 15.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  scanner.SkipBlanks();
  return TryEncodeTime(hour, minute, second, milliSecond, value);
}

// Before 1899-12-30 the day part is negative but the time still runs forward, so its fraction
// points away from zero: 1899-12-29 18:00 is -1 - 0.75 = -1.75.
TDateTime CombineDateAndTime(TDateTime date, TDateTime time) {
  return date >= 0 ? date + time : date - time;
}

// Exactly `count` digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, int count, int& value) {
  // pos must not lie beyond the end of text. On a bad digit pos and value are left part-way, so
  // callers give up at the first false.
  if (text.size() - pos < static_cast<std::size_t>(count)) return false;
  value = 0;
  for (int index = 0; index < count; ++index, ++pos) {
    const char ch = text[pos];
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  return true;
}

// Exact match without skipping blanks; pos moves on a match alone, which lets callers probe for
// optional parts.
bool ReadChar(std::string_view text, std::size_t& pos, char ch) {
  if (pos >= text.size() || text[pos] != ch) return false;
  ++pos;
  return true;
}

}  // namespace

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // NaN compares false with everything, so the size test alone would let it through to the integer
  // conversion.
  if (!std::isfinite(value) || std::fabs(value) > kMaxAbsDays) {
    throw EConvertError(kInvalidDateTimeValue);
  }
  // Rounding comes before the split into day and time, so a value a hair below midnight carries
  // into the next day instead of giving a time of 86400000.
  const auto msecs = static_cast<std::int64_t>(std::nearbyint(value * MSecsPerDay));
  // Division truncates toward zero: the integer part is the day on both sides of 1899-12-30.
  TTimeStamp stamp;
  stamp.Date = static_cast<int>(DateDelta + msecs / MSecsPerDay);
  // The fraction counts forward from midnight whatever its sign: -1.75 is day -1 at 64800000 ms,
  // 18:00. For the same reason -0.25 and 0.25 are the same moment.
  stamp.Time = static_cast<int>((msecs < 0 ? -msecs : msecs) % MSecsPerDay);
  return stamp;
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  // Stricter than DateTimeToTimeStamp: a value outside years 1 to 9999 can still become a stamp
  // but is refused on the way back. Functions that rebuild a value, such as DateOf, raise for it.
  if (stamp.Time < 0 || stamp.Time >= MSecsPerDay || stamp.Date <= 0 ||
      stamp.Date > kMaxStampDate) {
    throw EConvertError(InvalidTimeStampMessage(stamp.Date, stamp.Time));
  }
  const double days = stamp.Date - DateDelta;
  const double fraction = static_cast<double>(stamp.Time) / MSecsPerDay;
  // Mirrors the split in DateTimeToTimeStamp: day -1 at 18:00 becomes -1.75.
  return days < 0 ? days - fraction : days + fraction;
}

// On this scale time runs evenly forward, also before 1899-12-30 where TDateTime fractions point
// the other way. Arithmetic and comparisons go through it for that reason. The cast comes before
// the product, which does not fit in int.
std::int64_t TimeStampToMSecs(const TTimeStamp& stamp) {
  return static_cast<std::int64_t>(stamp.Date) * MSecsPerDay + stamp.Time;
}

TTimeStamp MSecsToTimeStamp(std::int64_t msecs) {
  // Days beyond the range of int are pinned to its ends; such a stamp never validates.
  std::int64_t days = FloorDiv(msecs, MSecsPerDay);
  if (days > std::numeric_limits<int>::max()) days = std::numeric_limits<int>::max();
  if (days < std::numeric_limits<int>::min()) days = std::numeric_limits<int>::min();
  TTimeStamp stamp;
  stamp.Date = static_cast<int>(days);
  // Keeps the time non-negative for negative counts: -1 becomes day -1 at 86399999 ms.
  stamp.Time = static_cast<int>(FloorMod(msecs, MSecsPerDay));
  return stamp;
}

std::int64_t DateTimeToMilliseconds(TDateTime value) {
  return TimeStampToMSecs(DateTimeToTimeStamp(value));
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// A month outside 1 to 12 has 0 days, so a caller's day check fails without reading past the
// table.
int DaysInAMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Leaves value untouched on failure. The month is tested before the day, whose limit depends on
// it.
bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInAMonth(year, month)) {
    return false;
  }
  // Moves the count from 1970 to stamp days and then to days from 1899-12-30: 1970-01-01 is 0 +
  // 719163 - DateDelta, which is 25569.
  value = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochStampDate - DateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) throw EConvertError(kDateEncodeError);
  return value;
}

bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& value) {
  // Hour 24 and second 60 are refused, so the largest sum below is 86399999, which fits in int and
  // stays under a full day.
  if (hour < 0 || hour >= HoursPerDay || minute < 0 || minute >= MinsPerHour || second < 0 ||
      second >= SecsPerMin || milliSecond < 0 || milliSecond >= MSecsPerSec) {
    return false;
  }
  const int msecs =
      ((hour * MinsPerHour + minute) * SecsPerMin + second) * MSecsPerSec + milliSecond;
  value = static_cast<double>(msecs) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int milliSecond) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, minute, second, milliSecond, value)) {
    throw EConvertError(kTimeEncodeError);
  }
  return value;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       int milliSecond, TDateTime& value) {
  // Both halves go into locals, so value stays unchanged when the time is bad though the date was
  // good.
  TDateTime date = 0, time = 0;
  if (!TryEncodeDate(year, month, day, date) ||
      !TryEncodeTime(hour, minute, second, milliSecond, time)) {
    return false;
  }
  value = CombineDateAndTime(date, time);
  return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int milliSecond) {
  TDateTime value = 0;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, milliSecond, value)) {
    // The message repeats the fields as given, unpadded, with the separators of the global
    // settings.
    const TFormatSettings& settings = FormatSettings();
    std::string shown = std::to_string(year) + settings.DateSeparator + std::to_string(month) +
                        settings.DateSeparator + std::to_string(day) + ' ' + std::to_string(hour) +
                        settings.TimeSeparator + std::to_string(minute) + settings.TimeSeparator +
                        std::to_string(second) + settings.DecimalSeparator +
                        std::to_string(milliSecond);
    throw EConvertError("'" + shown + "' is not a valid date and time");
  }
  return value;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  DecodeStampDate(DateTimeToTimeStamp(value), year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& milliSecond) {
  DecodeStampTime(DateTimeToTimeStamp(value), hour, minute, second, milliSecond);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& milliSecond) {
  // One conversion serves both halves, so rounding near midnight cannot give a date from one day
  // and a time from another.
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  DecodeStampDate(stamp, year, month, day);
  DecodeStampTime(stamp, hour, minute, second, milliSecond);
}

// Returns 1 for Sunday to 7 for Saturday; the name arrays are indexed with this number less one.
// The floor keeps the range for stamps at or below day 0.
int DayOfWeek(TDateTime value) {
  // TTimeStamp day 1 (0001-01-01) was a Monday.
  return static_cast<int>(FloorMod(DateTimeToTimeStamp(value).Date, DaysPerWeek)) + 1;
}

int DayOfTheWeek(TDateTime value) {
  // Taking one off first makes Monday 1 and Sunday 7: stamp day 1 gives 0 + 1.
  return static_cast<int>(FloorMod(DateTimeToTimeStamp(value).Date - 1, DaysPerWeek)) + 1;
}

int DayOfTheYear(TDateTime value) {
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  int year = 0, month = 0, day = 0;
  DecodeStampDate(stamp, year, month, day);
  if (year == 0) return 0;
  // The stamp of 1 January is subtracted and 1 added, so that 1 January is day 1; a value without
  // a calendar date has returned 0 above.
  return static_cast<int>(stamp.Date - (DaysFromCivil(year, 1, 1) + kUnixEpochStampDate)) + 1;
}

int YearOf(TDateTime value) {
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  return year;
}

int MonthOf(TDateTime value) {
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  return month;
}

int DayOf(TDateTime value) {
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  return day;
}

int HourOf(TDateTime value) {
  int hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeTime(value, hour, minute, second, milliSecond);
  return hour;
}

int MinuteOf(TDateTime value) {
  int hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeTime(value, hour, minute, second, milliSecond);
  return minute;
}

int SecondOf(TDateTime value) {
  int hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeTime(value, hour, minute, second, milliSecond);
  return second;
}

int MilliSecondOf(TDateTime value) {
  int hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeTime(value, hour, minute, second, milliSecond);
  return milliSecond;
}

int CurrentYear() {
  return YearOf(Now());
}

TDateTime DateOf(TDateTime value) {
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  stamp.Time = 0;
  return TimeStampToDateTime(stamp);
}

TDateTime TimeOf(TDateTime value) {
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  // DateDelta is the stamp of value 0, so the result is the bare fraction, from 0 up to but not
  // including 1: -1.75 gives 0.75.
  stamp.Date = DateDelta;
  return TimeStampToDateTime(stamp);
}

TDateTime StartOfTheDay(TDateTime value) {
  return DateOf(value);
}

TDateTime EndOfTheDay(TDateTime value) {
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  // The last moment the millisecond scale can hold, 23:59:59.999.
  stamp.Time = MSecsPerDay - 1;
  return TimeStampToDateTime(stamp);
}

// Counts in whole months and pulls the day back to the end of a shorter month: 2024-01-31 plus 1
// is index 2024 * 12 + 0 + 1 = 24289, thus February 2024, day 29. Going back a month then gives 29
// January, so the steps do not undo each other.
TDateTime IncMonth(TDateTime value, int numberOfMonths) {
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  int year = 0, month = 0, day = 0;
  DecodeStampDate(stamp, year, month, day);
  if (year == 0) throw EConvertError(kDateEncodeError);
  // Computed in 64 bits so that a large numberOfMonths cannot overflow. The floor below makes
  // January minus one month fall in December of the year before.
  const std::int64_t monthIndex =
      static_cast<std::int64_t>(year) * MonthsPerYear + (month - 1) + numberOfMonths;
  const std::int64_t newYear = FloorDiv(monthIndex, MonthsPerYear);
  if (newYear < 1 || newYear > 9999) throw EConvertError(kDateEncodeError);
  const int newMonth = static_cast<int>(FloorMod(monthIndex, MonthsPerYear)) + 1;
  const int lastDay = DaysInAMonth(static_cast<int>(newYear), newMonth);
  TTimeStamp result = DateTimeToTimeStamp(
      EncodeDate(static_cast<int>(newYear), newMonth, day > lastDay ? lastDay : day));
  // The time is carried over as whole milliseconds, so no rounding creeps in and the time of day
  // is unchanged.
  result.Time = stamp.Time;
  return TimeStampToDateTime(result);
}

// From 29 February to a common year the result is 28 February, through IncMonth's day limit.
TDateTime IncYear(TDateTime value, int numberOfYears) {
  // The calendar spans fewer than 10000 years, so a larger count can only fail, and clamping it
  // keeps the month count inside int.
  const int years = std::clamp(numberOfYears, -10000, 10000);
  return IncMonth(value, years * MonthsPerYear);
}

// A day is a fixed 86400000 ms here; no time zone or clock change is taken into account.
TDateTime IncDay(TDateTime value, int numberOfDays) {
  return IncMilliSecond(value, SaturatingMul(numberOfDays, MSecsPerDay));
}

TDateTime IncHour(TDateTime value, std::int64_t numberOfHours) {
  return IncMilliSecond(value, SaturatingMul(numberOfHours, MinsPerHour * SecsPerMin * 1000LL));
}

TDateTime IncMinute(TDateTime value, std::int64_t numberOfMinutes) {
  return IncMilliSecond(value, SaturatingMul(numberOfMinutes, SecsPerMin * 1000LL));
}

TDateTime IncSecond(TDateTime value, std::int64_t numberOfSeconds) {
  return IncMilliSecond(value, SaturatingMul(numberOfSeconds, MSecsPerSec));
}

// Adding on the millisecond scale is right across 1899-12-30, where adding to the raw value is
// not: 0.25 less 12 hours is 1899-12-29 18:00, -1.75, and not -0.25.
TDateTime IncMilliSecond(TDateTime value, std::int64_t numberOfMilliSeconds) {
  return MillisecondsToDateTime(SaturatingAdd(DateTimeToMilliseconds(value), numberOfMilliSeconds));
}

// Compares rounded milliseconds, so values that differ by less than the rounding are equal. Raw
// values would be ordered wrongly before 1899-12-30: -1.75 (18:00) is later than -1.25 (06:00).
int CompareDateTime(TDateTime a, TDateTime b) {
  const std::int64_t left = DateTimeToMilliseconds(a);
  const std::int64_t right = DateTimeToMilliseconds(b);
  return left < right ? -1 : (left > right ? 1 : 0);
}

bool SameDate(TDateTime a, TDateTime b) {
  return DateTimeToTimeStamp(a).Date == DateTimeToTimeStamp(b).Date;
}

bool SameTime(TDateTime a, TDateTime b) {
  return DateTimeToTimeStamp(a).Time == DateTimeToTimeStamp(b).Time;
}

bool SameDateTime(TDateTime a, TDateTime b) {
  return CompareDateTime(a, b) == 0;
}

// The order of the arguments does not matter, and the functions below inherit that. They count
// completed units: 1999 ms is 1 second.
std::int64_t MilliSecondsBetween(TDateTime now, TDateTime then) {
  const std::int64_t difference = DateTimeToMilliseconds(now) - DateTimeToMilliseconds(then);
  return difference < 0 ? -difference : difference;
}

std::int64_t SecondsBetween(TDateTime now, TDateTime then) {
  return MilliSecondsBetween(now, then) / MSecsPerSec;
}

std::int64_t MinutesBetween(TDateTime now, TDateTime then) {
  return MilliSecondsBetween(now, then) / (SecsPerMin * MSecsPerSec);
}

std::int64_t HoursBetween(TDateTime now, TDateTime then) {
  return MilliSecondsBetween(now, then) / (MinsPerHour * SecsPerMin * MSecsPerSec);
}

// Counts full 24-hour spans, not changes of date: 23:00 to 01:00 the next morning is 0 days.
int DaysBetween(TDateTime now, TDateTime then) {
  return static_cast<int>(MilliSecondsBetween(now, then) / MSecsPerDay);
}

int WeeksBetween(TDateTime now, TDateTime then) {
  return DaysBetween(now, then) / DaysPerWeek;
}

// Divides by one fixed month length, so the result can differ from a count on the calendar, where
// months have 28 to 31 days.
int MonthsBetween(TDateTime now, TDateTime then) {
  const double days = static_cast<double>(MilliSecondsBetween(now, then)) / MSecsPerDay;
  return static_cast<int>(days / ApproxDaysPerMonth);
}

int YearsBetween(TDateTime now, TDateTime then) {
  const double days = static_cast<double>(MilliSecondsBetween(now, then)) / MSecsPerDay;
  return static_cast<int>(days / ApproxDaysPerYear);
}

namespace {

// localtime_r need not notice a changed time zone by itself, and tzset() reads the zone file's
// status on every call under the C library's time-zone lock, which would serialise every thread
// that reads the clock. It runs when TZ was set to another text (setenv gives each text its own
// address), otherwise at most once a second, so a replaced zone file is noticed within a second.
// Returns a number that changes whenever the zone was read again.
std::uint64_t RefreshTimeZone() {
  using Clock = std::chrono::steady_clock;
  // Holds the address getenv returned and compares that, not the text. It starts equal to an unset
  // TZ, so the first refresh is brought about by nextRefresh.
  static std::atomic<const char*> lastZone{nullptr};
  // Starts at the lowest value so that the first call reads the zone whatever TZ is.
  static std::atomic<Clock::rep> nextRefresh{std::numeric_limits<Clock::rep>::min()};
  static std::atomic<std::uint64_t> generation{0};
  static std::mutex lock;
  const Clock::rep now = Clock::now().time_since_epoch().count();
  const char* zone = std::getenv("TZ");
  // The common path takes no lock. Threads that find the refresh due at the same moment each do it
  // in turn, which costs time but changes no result.
  if (zone == lastZone.load(std::memory_order_acquire) &&
      now < nextRefresh.load(std::memory_order_acquire))
    return generation.load(std::memory_order_acquire);
  std::lock_guard<std::mutex> guard(lock);
  tzset();
  lastZone.store(zone, std::memory_order_release);
  nextRefresh.store(
      now + std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)).count(),
      std::memory_order_release);
  // A refresh returns at least 1, which lets Now use 0 to mark an empty cache.
  return generation.fetch_add(1, std::memory_order_acq_rel) + 1;
}

}  // namespace

// Seconds to add to UTC to get local time, positive east of Greenwich, with daylight saving as in
// force at that instant. Gives 0 when the instant cannot be converted.
long UTCOffsetAtUnixTime(std::int64_t unixSeconds) {
  RefreshTimeZone();
  const time_t instant = static_cast<time_t>(unixSeconds);
  struct tm local {};
  if (localtime_r(&instant, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

// Takes a wall clock reading counted in seconds as if it were UTC. When clocks go back from +7200
// to +3600, 02:30 (9000) fits both offsets; the larger gives 9000 - 7200 = 1800, the first of the
// two passes. When they go forward, a skipped 02:30 takes the old +3600 and gives 5400.
std::int64_t LocalClockToUnixTime(std::int64_t clockSeconds) {
  // The offsets in force a day before and a day after bound those that can hold at this clock
  // time; each that reads back as this clock time is one it has, and of two (the hour a change
  // repeats) the larger offset is the earlier instant. When neither does, the offsets at the
  // instants those two give are tried, for a change that came and went between them.
  const long before = UTCOffsetAtUnixTime(clockSeconds - SecsPerDay);
  const long after = UTCOffsetAtUnixTime(clockSeconds + SecsPerDay);
  // An offset belongs to this clock time if the instant it leads to really has that offset.
  auto readsBack = [clockSeconds](long offset) {
    return UTCOffsetAtUnixTime(clockSeconds - offset) == offset;
  };
  const bool beforeHolds = readsBack(before);
  // Equal offsets are tested once, which spares a second lookup on days without a change.
  const bool afterHolds = after != before && readsBack(after);
  if (beforeHolds || afterHolds)
    return clockSeconds - (beforeHolds && afterHolds ? std::max(before, after)
                           : beforeHolds            ? before
                                                    : after);
  for (const long between : {UTCOffsetAtUnixTime(clockSeconds - before),
                             UTCOffsetAtUnixTime(clockSeconds - after)})
    if (between != before && between != after && readsBack(between))
      return clockSeconds - between;
  // The hour a change skips, which no instant reads: read with the offset before the change.
  return clockSeconds - before;
}

TDateTime Now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const std::int64_t msecs =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
  // The floor keeps the second and the millisecond part consistent for a clock set before 1970,
  // since the milliseconds below use FloorMod.
  const time_t seconds = static_cast<time_t>(FloorDiv(msecs, MSecsPerSec));
  // Has to run before the cache is tested, so that a zone read again discards the cached local
  // time.
  const std::uint64_t zoneGeneration = RefreshTimeZone();
  // The local time of the last second this thread converted, while the zone stays the same.
  thread_local time_t cachedSecond = 0;
  thread_local std::uint64_t cachedGeneration = 0;
  thread_local struct tm local {};
  // Calls within one second reuse the broken-down time and differ just in the milliseconds, which
  // are taken from msecs each time. The cache is per thread and needs no lock.
  if (cachedGeneration == 0 || cachedSecond != seconds || cachedGeneration != zoneGeneration) {
    local = {};
    localtime_r(&seconds, &local);
    cachedSecond = seconds;
    cachedGeneration = zoneGeneration;
  }
  // A leap second shows as :59.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                        static_cast<int>(FloorMod(msecs, MSecsPerSec)));
}

TDateTime Date() {
  return DateOf(Now());
}

TDateTime Time() {
  return TimeOf(Now());
}

std::int64_t DateTimeToUnix(TDateTime value) {
  return DateTimeToUnixMs(value) / MSecsPerSec;
}

// Raises EConvertError for a count outside years 1 to 9999, as the Inc functions do.
TDateTime UnixToDateTime(std::int64_t unixSeconds) {
  return IncSecond(UnixDateDelta, unixSeconds);
}

// No time zone is applied: the value is counted as it stands, so a local value from Now gives a
// count shifted by the local UTC offset.
std::int64_t DateTimeToUnixMs(TDateTime value) {
  return DateTimeToMilliseconds(value) - DateTimeToMilliseconds(UnixDateDelta);
}

TDateTime UnixMsToDateTime(std::int64_t unixMilliseconds) {
  return IncMilliSecond(UnixDateDelta, unixMilliseconds);
}

// Raises EConvertError for a value that cannot be converted, once the pattern has a field that
// needs it.
std::string FormatDateTime(const std::string& format, TDateTime value,
                           const TFormatSettings& settings) {
  return TDateTimeFormatter(value, settings).Run(format);
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, value, settings);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  // The "c" pattern leaves out the time at exactly midnight.
  return FormatDateTime("c", value, settings);
}

bool TryStrToDate(const std::string& text, TDateTime& value, const TFormatSettings& settings) {
  TDateTimeScanner scanner(text);
  TDateTime date = 0;
  // The whole text must be used up; anything after the date fails. The result sits in a local
  // until then, so value is unchanged on failure.
  if (!ScanDate(scanner, date, settings) || !scanner.AtEnd()) return false;
  value = date;
  return true;
}

bool TryStrToTime(const std::string& text, TDateTime& value, const TFormatSettings& settings) {
  TDateTimeScanner scanner(text);
  TDateTime time = 0;
  if (!ScanTime(scanner, time, settings) || !scanner.AtEnd()) return false;
  value = time;
  return true;
}

bool TryStrToDateTime(const std::string& text, TDateTime& value, const TFormatSettings& settings) {
  TDateTimeScanner scanner(text);
  TDateTime date = 0;
  if (ScanDate(scanner, date, settings)) {
    TDateTime time = 0;
    // A date alone means midnight of that day.
    if (scanner.AtEnd()) {
      value = date;
      return true;
    }
    // The time goes on where the date stopped; ScanDate has already skipped the blanks between
    // them.
    if (ScanTime(scanner, time, settings) && scanner.AtEnd()) {
      value = CombineDateAndTime(date, time);
      return true;
    }
  }
  // Starts again from the beginning of the text with a new scanner, whether the date or the time
  // after it failed, so a time alone is accepted too.
  return TryStrToTime(text, value, settings);
}

TDateTime StrToDate(const std::string& text, const TFormatSettings& settings) {
  TDateTime value = 0;
  if (!TryStrToDate(text, value, settings)) {
    throw EConvertError("'" + text + "' is not a valid date");
  }
  return value;
}

TDateTime StrToTime(const std::string& text, const TFormatSettings& settings) {
  TDateTime value = 0;
  if (!TryStrToTime(text, value, settings)) {
    throw EConvertError("'" + text + "' is not a valid time");
  }
  return value;
}

TDateTime StrToDateTime(const std::string& text, const TFormatSettings& settings) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value, settings)) {
    throw EConvertError("'" + text + "' is not a valid date and time");
  }
  return value;
}

// Bad text gives defaultValue and raises nothing; the default itself is not checked.
TDateTime StrToDateDef(const std::string& text, TDateTime defaultValue,
                       const TFormatSettings& settings) {
  TDateTime value = 0;
  return TryStrToDate(text, value, settings) ? value : defaultValue;
}

TDateTime StrToTimeDef(const std::string& text, TDateTime defaultValue,
                       const TFormatSettings& settings) {
  TDateTime value = 0;
  return TryStrToTime(text, value, settings) ? value : defaultValue;
}

TDateTime StrToDateTimeDef(const std::string& text, TDateTime defaultValue,
                           const TFormatSettings& settings) {
  TDateTime value = 0;
  return TryStrToDateTime(text, value, settings) ? value : defaultValue;
}

// Writes the form 2024-01-31T15:04:05.007, whatever the format settings. No zone suffix is added
// and the value is not shifted to UTC.
std::string DateToISO8601(TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeDateTime(value, year, month, day, hour, minute, second, milliSecond);
  std::string result;
  // The length with a four-digit year: 10 for the date, 1 for the T and 12 for the time.
  result.reserve(23);
  AppendNumber(result, year, 4);
  result += '-';
  AppendNumber(result, month, 2);
  result += '-';
  AppendNumber(result, day, 2);
  result += 'T';
  AppendNumber(result, hour, 2);
  result += ':';
  AppendNumber(result, minute, 2);
  result += ':';
  AppendNumber(result, second, 2);
  result += '.';
  AppendNumber(result, milliSecond, 3);
  return result;
}

// Strict compared with the scanner above: no blanks, fixed digit counts and a capital T. The time
// may be missing, as may the seconds or the fraction.
bool TryISO8601ToDate(const std::string& text, TDateTime& value) {
  const std::string_view view(text);
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliSecond = 0;
  if (!ReadDigits(view, pos, 4, year) || !ReadChar(view, pos, '-') ||
      !ReadDigits(view, pos, 2, month) || !ReadChar(view, pos, '-') ||
      !ReadDigits(view, pos, 2, day)) {
    return false;
  }
  if (pos < view.size()) {
    if (!ReadChar(view, pos, 'T') || !ReadDigits(view, pos, 2, hour) || !ReadChar(view, pos, ':') ||
        !ReadDigits(view, pos, 2, minute)) {
      return false;
    }
    if (ReadChar(view, pos, ':')) {
      if (!ReadDigits(view, pos, 2, second)) return false;
      if (ReadChar(view, pos, '.')) {
        int digitCount = 0;
        // Digits after the third are read but dropped without rounding: ".1239" is 123 ms.
        for (; pos < view.size() && IsAsciiDigit(view[pos]); ++pos, ++digitCount) {
          if (digitCount < 3) milliSecond = milliSecond * 10 + (view[pos] - '0');
        }
        if (digitCount == 0) return false;
        // Scales a short fraction by place value: ".5" is 5, then 50, then 500 ms.
        for (int place = digitCount; place < 3; ++place) milliSecond *= 10;
      }
    }
    // Leftover text is refused, which includes a zone suffix such as "Z" or "+01:00".
    if (pos != view.size()) return false;
  }
  TDateTime result = 0;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, milliSecond, result)) {
    return false;
  }
  value = result;
  return true;
}

}  // namespace halyard
