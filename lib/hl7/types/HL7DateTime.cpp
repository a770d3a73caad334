// HL7 v2 dates and times: TS, DT and TM text to and from TDateTime, display formats that leave out
// the parts a value lacks, arithmetic on HL7 text, ISO 8601 and date-entry completion.
#include "hl7/types/HL7DateTime.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebObserverPattern.h"
#include "core/ebStorageIntf.h"
#include "ebobj/ebFrameUtil.h"
#include "util/UDateTimeUtils.h"
#include "util/ebCommon.h"
#include "util/ebTimeZone.h"

namespace halyard {

namespace {

constexpr const char* kInvalidDecimalPoint = "Invalid decimal point in HL7TS";
constexpr const char* kInvalidDate = "Invalid date";
constexpr const char* kInvalidPrecision = "Invalid precision";
constexpr const char* kTheDateIsInvalid = "The date is invalid";
constexpr const char* kInvalidFormatAt = "Invalid date format string at position %d";
constexpr const char* kHTMLSection = "HTML";
constexpr const char* kShowTimeZoneKey = "SHOW_TIMEZONE";
constexpr const char* kUnitName = "HL7DateTime";
constexpr int kStartupPriority = 50;

// Every conversion failure in this unit except the digit check in DecodeHL7TMFraction is raised
// here as EHL7DateTimeConversion. The [[noreturn]] lets callers use the values they have just
// checked without an else branch.
[[noreturn]] void RaiseConversion(const std::string& message) {
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7DateTimeConversion>(), message);
}

// The format must hold exactly one int conversion, since the compiler cannot check a format passed
// in as a variable. Text beyond 127 characters is cut off by snprintf.
std::string Printf(const char* format, int value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string Printf2(const char* format, int a, int b) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

std::string Printf3(const char* format, int a, int b, int c) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

// The 1-based characters [from, from + count) of `s` as a number of decimal digits only; -1 when
// they are absent, short or not all digits.
int DigitsAt(const std::string& s, std::size_t from, std::size_t count) {
  // Callers pass positions past the end on purpose, so a part the text lacks comes back as -1
  // instead of being an error. With "202403", asking for the day at 7 gives 6 + 2 > 6 and so -1.
  if (from < 1 || from - 1 + count > s.size()) return -1;
  int value = 0;
  for (std::size_t i = from - 1; i < from - 1 + count; ++i) {
    if (!IsAsciiDigit(s[i])) return -1;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

// As DigitsAt, but a shorter tail (one digit where two are asked) still counts.
int DigitsUpTo(const std::string& s, std::size_t from, std::size_t count) {
  if (from < 1 || from > s.size()) return -1;
  return DigitsAt(s, from, std::min(count, s.size() - from + 1));
}

bool IsNullDate(TDateTime value) {
  return value == kHL7NullDate;
}

// The bias (UTC minus local time, in minutes) in force at a local wall-clock time.
int BiasAtLocalTime(TDateTime localTime) {
  // The offset is looked up by UTC instant, so the wall-clock time is converted first. UTCOffsetAt
  // is divided by 60 to get minutes and then negated: an offset of 3600 seconds gives a bias of
  // -60.
  const TDateTime utc = LocalTimeToUTC(localTime);
  return -static_cast<int>(std::lround(UTCOffsetAt(utc) / 60.0));
}

std::string HL7ZoneFromBias(int bias) {
  // Bias is UTC minus local time, so its sign is the reverse of the written zone. A bias of -330
  // is written "+0530": 330 / 60 = 5 hours and 330 % 60 = 30 minutes.
  const char* sign = bias < 0 ? "+" : "-";
  const int minutes = std::abs(bias);
  return sign + Printf2("%.2d%.2d", minutes / 60, minutes % 60);
}

std::string ISO8601ZoneFromBias(int bias) {
  // Zero has its own spelling in ISO 8601, so it is settled before a sign is chosen.
  if (bias == 0) return "Z";
  const char* sign = bias < 0 ? "+" : "-";
  const int minutes = std::abs(bias);
  return sign + Printf2("%.2d:%.2d", minutes / 60, minutes % 60);
}

// A TM's time of day alone never carries a date, so its zone is the one in force now.
int BiasForValue(TDateTime value) {
  return std::trunc(value) == 0 ? CurrentTimeZoneBias() : BiasAtLocalTime(value);
}

// A date and time rounded once, as a whole, to the ten-thousandth of a second: the digits
// written at precision 7 are then all the value's (59.99996 seconds carry into the next minute,
// hour, day and year alike).
struct TTenThousandthsTime {
  TDateTime Day = 0;  // the whole days, the rounding's carry included
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Fraction = 0;  // ten-thousandths
};

TTenThousandthsTime RoundedToTenThousandths(TDateTime value) {
  // Ten-thousandths of a second in a day: 86400 * 10000. The divisors below follow from it, with
  // 600000 units in a minute and 36000000 in an hour.
  constexpr long long kPerDay = 864000000;
  TTenThousandthsTime result;
  result.Day = std::trunc(value);
  // For dates before the epoch the part after the day is negative although the time of day it
  // stands for still runs forward, so its size is taken without the sign. Rounding happens here
  // once, and the fields below are only split out of the integer.
  long long units = std::llabs(std::llround((value - result.Day) * static_cast<double>(kPerDay)));
  // Rounding can reach a full day: 23:59:59.99996 gives exactly 864000000 units, which becomes the
  // next day with 0 units left. Without this step the hour would come out as 24.
  if (units >= kPerDay) {
    result.Day += 1;
    units -= kPerDay;
  }
  result.Fraction = static_cast<int>(units % 10000);
  result.Second = static_cast<int>(units / 10000 % 60);
  result.Minute = static_cast<int>(units / 600000 % 60);
  result.Hour = static_cast<int>(units / 36000000);
  return result;
}

// The fraction of a second of a TM (its zone removed): the digits after its 7th character over
// 10 to the power of their count. Raises "Invalid TM - <tm>" when the 7th character is not ".".
double DecodeHL7TMFraction(const std::string& tm) {
  const std::string text = RemoveTrailingHL7TimeZone(tm);
  // Six digits of time, the point and at least one digit make eight characters. Anything shorter
  // has no fraction and gives -1, which callers tell apart from a fraction of 0 that was written
  // out.
  if (text.size() < 8) return -1.0;
  if (text[6] != '.') RaiseConversion("Invalid TM - " + tm);
  double fraction = 0.0;
  double scale = 0.1;
  for (std::size_t i = 7; i < text.size(); ++i) {
    if (!IsAsciiDigit(text[i]))
      throw EConvertError("'" + text.substr(7) + "' is not a valid integer value");
    fraction += (text[i] - '0') * scale;
    scale /= 10;
  }
  return fraction;
}

// Milliseconds of a fraction of a second. A fraction that rounds up to a whole second keeps
// 999, so a time of day never overflows into the next second.
int FractionToMilliseconds(double fraction) {
  return std::min(999, static_cast<int>(std::lround(fraction * 1000)));
}

// ---- Display formats ----------------------------------------------------------------------------

enum TFormatGroup { fgNone, fgDay, fgMonth, fgHour, fgMinute, fgSecond, fgMilliSecond, fgAmPm };

constexpr std::array<const char*, 30> kFormatTokens = {
    "c",  "d", "dd", "ddd", "dddd", "ddddd", "dddddd", "e",     "ee",  "g",
    "gg", "m", "mm", "mmm", "mmmm", "yy",    "yyyy",   "h",     "hh",  "n",
    "nn", "s", "ss", "z",   "zzz",  "t",     "tt",     "am/pm", "a/p", "ampm"};

// Case is ignored. A run of letters that is not in the table, such as "yyy", counts as a literal
// here even though NextFormatToken returns it as one token.
bool IsFormatToken(const std::string& token) {
  const std::string lower = LowerCase(token);
  for (const char* candidate : kFormatTokens)
    if (lower == candidate) return true;
  return false;
}

// Tokens without a group of their own, such as the year tokens, fall through to fgNone and so stay
// in a reduced format whatever the value lacks.
TFormatGroup GroupOf(const std::string& token) {
  const std::string t = LowerCase(token);
  if (t == "d" || t == "dd" || t == "ddd") return fgDay;
  if (t == "m" || t == "mm" || t == "mmm" || t == "mmmm") return fgMonth;
  if (t == "h" || t == "hh") return fgHour;
  if (t == "n" || t == "nn") return fgMinute;
  if (t == "s" || t == "ss") return fgSecond;
  if (t == "z" || t == "zzz") return fgMilliSecond;
  if (t == "am/pm" || t == "a/p" || t == "ampm") return fgAmPm;
  return fgNone;
}

// These letters form tokens by repetition. "A" is left out because the AM/PM markers are matched
// as whole words in NextFormatToken.
bool IsRunLetter(char c) {
  switch (AsciiToUpper(c)) {
    case 'C':
    case 'D':
    case 'E':
    case 'G':
    case 'H':
    case 'M':
    case 'N':
    case 'S':
    case 'T':
    case 'Y':
    case 'Z':
      return true;
    default:
      return false;
  }
}

// The position is 1-based, and the whole format follows on a second line so that the reader can
// count to it.
[[noreturn]] void RaiseBadFormat(const std::string& format, int position) {
  RaiseConversion(Printf(kInvalidFormatAt, position) + "\r\n" + format);
}

// Only the format's characters are folded to lower case, so `sub` must already be lower case or it
// can never match.
bool SameTextAt(const std::string& format, std::size_t index, std::string_view sub) {
  if (index + sub.size() > format.size()) return false;
  for (std::size_t i = 0; i < sub.size(); ++i)
    if (AsciiToLower(format[index + i]) != sub[i]) return false;
  return true;
}

std::string JoinTokens(const TStringArray& tokens, std::size_t first, std::size_t last) {
  std::string result;
  for (std::size_t i = first; i <= last && i < tokens.size(); ++i) result += tokens[i];
  return result;
}

// The format without the tokens of the groups in `lacking`, and without a separator left
// between two literals by a dropped token; leading and trailing literals go as well.
std::string BuildReducedFormat(const std::string& format, const std::array<bool, 8>& lacking) {
  // With "dd/mm/yyyy" and no day, the tokens are dd, /, mm, / and yyyy. Clearing dd leaves
  // "/mm/yyyy", and the trimming at the end makes it "mm/yyyy".
  TStringArray tokens = SplitDateFormat(format);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!lacking[GroupOf(tokens[i])] || GroupOf(tokens[i]) == fgNone) continue;
    tokens[i].clear();
    // A dropped token with literals on both sides would leave two separators in a row, so the one
    // before it goes too. "mmm d, yyyy" without the day becomes "mmm, yyyy". A token already
    // cleared counts as a literal in this test.
    if (i > 0 && i + 1 < tokens.size() && !IsFormatToken(tokens[i - 1]) &&
        !IsFormatToken(tokens[i + 1]))
      tokens[i - 1].clear();
  }
  // Splitting again gets rid of the emptied entries and gives neighbouring literals the chance to
  // merge, so the search for the first and last format token works on what is really left.
  const TStringArray joined = SplitDateFormat(JoinTokens(tokens, 0, tokens.size()));
  std::size_t first = joined.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < joined.size(); ++i) {
    if (!IsFormatToken(joined[i])) continue;
    // joined.size() stands for "none found yet". If it is still there after the loop, the format
    // had only literals left and the result is empty.
    if (first == joined.size()) first = i;
    last = i;
  }
  if (first == joined.size()) return "";
  return JoinTokens(joined, first, last);
}

// BuildReducedFormat remembered per thread: a display shows the same few formats over and over,
// and splitting a format into tokens twice costs far more than the date it formats.
std::string DropFormatParts(const std::string& format, const std::array<bool, 8>& lacking) {
  struct TReducedFormat {
    std::string Format;
    unsigned Lacking;
    std::string Reduced;
  };
  constexpr std::size_t kRememberedFormats = 16;
  // Each thread has its own list, so no lock is needed, at the price of the same format being
  // reduced once per thread.
  thread_local std::vector<TReducedFormat> remembered;
  // One bit per group makes the set of lacking parts comparable as a single number. The format
  // text alone would not do as a key, because the same format reduces differently for "2024" and
  // "202403".
  unsigned mask = 0;
  for (std::size_t group = 0; group < lacking.size(); ++group)
    if (lacking[group]) mask |= 1u << group;
  for (const TReducedFormat& entry : remembered)
    if (entry.Lacking == mask && entry.Format == format) return entry.Reduced;
  std::string reduced = BuildReducedFormat(format, lacking);
  // At 16 entries the oldest one is removed, in order of insertion and not of use. A search
  // therefore never looks at more than 16 entries.
  if (remembered.size() >= kRememberedFormats) remembered.erase(remembered.begin());
  remembered.push_back({format, mask, reduced});
  return reduced;
}

// Written when the setting is read and loaded by formatting calls, possibly on other threads.
// Being atomic, it needs no lock, and a display sees either the old or the new value.
std::atomic<bool> GShowTimeZone{false};

// Keeps the observer list that was subscribed to, so that StopHL7DateTime unsubscribes from the
// same one. Lock guards Observers only, not the flag.
struct TShowTimeZoneState {
  std::mutex Lock;
  TRef<IebObservers> Observers;
};

TShowTimeZoneState& ShowTimeZoneState() {
  // Built on first use, which C++ makes thread-safe, so it does not depend on the order in which
  // static objects are initialised.
  static TShowTimeZoneState state;
  return state;
}

// Serves both as the first read at startup and as the observer callback. It takes StorageSync but
// not ShowTimeZoneState().Lock, so it does not wait for a start or stop that holds the latter.
// Without a global storage the flag keeps its value.
void ReadShowTimeZone() {
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> storage = framework->GlobalStorage();
  if (!storage) return;
  TSyncBracket bracket(framework->StorageSync(), false);
  GShowTimeZone.store(storage->ReadBool(kHTMLSection, kShowTimeZoneKey, false));
}

void StartHL7DateTime() {
  ReadShowTimeZone();
  TRef<IebStorage> storage = Framework()->GlobalStorage();
  if (!storage) return;
  TShowTimeZoneState& state = ShowTimeZoneState();
  std::lock_guard<std::mutex> guard(state.Lock);
  // The list may be null, and both this function and StopHL7DateTime test for that before using
  // it.
  state.Observers = storage->GetObservers();
  if (state.Observers) state.Observers->Add(&ReadShowTimeZone);
}

void StopHL7DateTime() {
  TShowTimeZoneState& state = ShowTimeZoneState();
  std::lock_guard<std::mutex> guard(state.Lock);
  // Clearing the reference afterwards makes a second stop do nothing and releases this unit's hold
  // on the list.
  if (state.Observers) state.Observers->Remove(&ReadShowTimeZone);
  state.Observers = nullptr;
}

}  // namespace

// ---- Writing ------------------------------------------------------------------------------------

std::string DateTimeToHL7TS(TDateTime dateTime, int precision, bool withZone) {
  static constexpr std::array<const char*, 7> kFormats = {"yyyy",
                                                          "yyyymm",
                                                          "yyyymmdd",
                                                          "yyyymmddhh",
                                                          "yyyymmddhhnn",
                                                          "yyyymmddhhnnss",
                                                          "yyyymmddhhnnss'.'zzz"};
  if (IsNullDate(dateTime)) return "";
  std::string result;
  if (precision >= 0 && precision <= 6) {
    result = FormatDateTime(kFormats[precision], dateTime);
  } else {
    const TTenThousandthsTime rounded = RoundedToTenThousandths(dateTime);
    // The date must come from rounded.Day and not from dateTime, because rounding may have carried
    // into the next day. 31 December 23:59:59.99996 is written as 1 January 000000.0000.
    result = FormatDateTime("yyyymmdd", rounded.Day) +
             Printf3("%.2d%.2d%.2d", rounded.Hour, rounded.Minute, rounded.Second) + "." +
             Printf("%.4d", rounded.Fraction);
  }
  // The zone is the one in force at the value itself, so a summer date gets the summer offset even
  // when written in winter. A year or a year and month gets no zone.
  if (withZone && precision >= 2) result += HL7ZoneFromBias(BiasAtLocalTime(dateTime));
  return result;
}

std::string NowAsHL7TS(int precision, bool withZone) {
  std::string result = DateTimeToHL7TS(Now(), precision, false);
  // The current zone is appended directly instead of having DateTimeToHL7TS derive it from the
  // local time. In the hour repeated when clocks go back, a local time alone does not tell which
  // offset applies.
  if (withZone && precision >= 2) result += LocalHL7TimeZone();
  return result;
}

std::string DateTimeToHL7Date(TDateTime dateTime) {
  return DateTimeToHL7TS(dateTime, 2, false);
}

std::string DateTimeToHL7DateOrTS(TDateTime dateTime, bool withZone) {
  if (IsNullDate(dateTime)) return "";
  // Any time of day other than midnight selects precision 4, which writes down to the minute. A
  // value at 00:00:30 therefore ends in "0000", while midnight itself gives the date only.
  const bool hasTime = dateTime - std::trunc(dateTime) != 0;
  return DateTimeToHL7TS(dateTime, hasTime ? 4 : 2, withZone);
}

// Precision uses the same numbers as DateTimeToHL7TS, but a time has no parts below the hour, so
// only 3 to 7 are accepted and the rest raise.
std::string DateTimeToHL7TM(TDateTime dateTime, int precision, bool withZone) {
  int hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeTime(dateTime, hour, minute, second, milliSecond);
  std::string result;
  switch (precision) {
    case 3:
      result = Printf("%.2d", hour);
      break;
    case 4:
      result = Printf2("%.2d%.2d", hour, minute);
      break;
    case 5:
      result = Printf3("%.2d%.2d%.2d", hour, minute, second);
      break;
    case 6: {
      char fraction[16];
      std::snprintf(fraction, sizeof fraction, "%.3f", milliSecond / 1000.0);
      // snprintf writes "0.250" for 250 milliseconds, and skipping its first character leaves
      // ".250" to follow the seconds. DecodeTime's milliseconds stay below 1000, so the skipped
      // character is the single leading zero.
      result = Printf3("%.2d%.2d%.2d", hour, minute, second) + (fraction + 1);
      break;
    }
    case 7: {
      // A time at the end of the day carries into the next: 00:00:00.0000.
      const TTenThousandthsTime rounded = RoundedToTenThousandths(dateTime);
      result = Printf3("%.2d%.2d%.2d", rounded.Hour, rounded.Minute, rounded.Second) + "." +
               Printf("%04d", rounded.Fraction);
      break;
    }
    default:
      RaiseConversion(kInvalidPrecision);
  }
  if (withZone) result += HL7ZoneFromBias(BiasForValue(dateTime));
  return result;
}

// A negative part means "not given", and the text ends at the last part given: (2024, 2, -1) gives
// "202402". Zero is not a way to say missing and raises, as does a day without a month or a month
// without a year.
std::string HL7DTFromParts(int year, int month, int day) {
  const bool hasYear = year >= 0, hasMonth = month >= 0, hasDay = day >= 0;
  if (!hasYear && !hasMonth && !hasDay) return "";
  if (month == 0 || day == 0 || (hasDay && !hasMonth) || !hasYear) RaiseConversion(kInvalidDate);
  if (!hasMonth) return Printf("%.4d", year);
  TDateTime unused = 0;
  // The encoded value is not used; the call only checks the calendar. Day 1 stands in for a
  // missing day so that year and month can still be tested, and (2024, 2, 30) raises.
  if (!TryEncodeDate(year, month, hasDay ? day : 1, unused)) RaiseConversion(kInvalidDate);
  if (!hasDay) return Printf2("%.4d%.2d", year, month);
  return Printf3("%.4d%.2d%.2d", year, month, day);
}

// ---- Reading ------------------------------------------------------------------------------------

TDateTime HL7TSToDateTime(const std::string& text, int zoneMode) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;

  std::size_t zoneAt = s.find('-');
  if (zoneAt == std::string::npos) zoneAt = s.find('+');
  const bool hasZone = zoneAt != std::string::npos;
  int zoneSign = 0, zoneMinutes = 0;
  if (hasZone) {
    zoneSign = s[zoneAt] == '+' ? 1 : -1;
    // zoneAt is 0-based and DigitsUpTo is 1-based, so the first digit after the sign is at zoneAt
    // + 2. Missing or unreadable zone parts count as 0, which makes "+01" mean 60 minutes.
    const int zoneHours = DigitsUpTo(s, zoneAt + 2, 2);
    const int zoneMins = DigitsUpTo(s, zoneAt + 4, 2);
    zoneMinutes = std::max(zoneHours, 0) * 60 + std::max(zoneMins, 0);
    s.resize(zoneAt);
  }
  // This comes before the character check, so a short text such as "ab" gives the null date and
  // does not raise.
  if (s.size() < 4) return kHL7NullDate;
  for (char c : s)
    if (!IsAsciiDigit(c) && c != '.') RaiseConversion("Invalid chars in TS \"" + s + "\"");
  // Index 14 is the place right after yyyymmddhhnnss, the only one where a decimal point may
  // stand.
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '.' && i != 14) RaiseConversion(kInvalidDecimalPoint);
  if (s.size() == 5) RaiseConversion("Invalid Number of digits \"" + s + "\"");

  const int year = DigitsAt(s, 1, 4);
  // Parts the text lacks take their lowest value: 1 for month and day, 0 for the time. A part is
  // read only when both its digits are there, so "2024031" is read as 1 March 2024.
  const int month = s.size() >= 6 ? DigitsAt(s, 5, 2) : 1;
  const int day = s.size() >= 8 ? DigitsAt(s, 7, 2) : 1;
  const int hour = s.size() >= 10 ? DigitsAt(s, 9, 2) : 0;
  const int minute = s.size() >= 12 ? DigitsAt(s, 11, 2) : 0;
  const int second = s.size() >= 14 ? DigitsAt(s, 13, 2) : 0;
  int milliSecond = 0;
  if (s.size() >= 16 && s[14] == '.') {
    static constexpr int kWeights[3] = {100, 10, 1};
    for (std::size_t i = 0; i < 4 && 15 + i < s.size(); ++i) {
      const int digit = s[15 + i] - '0';
      // The first three digits are weighted 100, 10 and 1, and the fourth only rounds: ".1235"
      // gives 123 + 1 = 124. Later digits are not looked at.
      milliSecond += i < 3 ? digit * kWeights[i] : (digit >= 5 ? 1 : 0);
    }
    // ".9996" adds up to 999 + 1 = 1000, which is not a valid millisecond, so it is held at 999
    // instead of carrying into the second.
    milliSecond = std::min(milliSecond, 999);
  }

  TDateTime result = kHL7NullDate;
  // The date is encoded by itself first so that a valid date with an impossible time, such as hour
  // 25, still returns the date at midnight.
  if (!TryEncodeDate(year, month, day, result)) return kHL7NullDate;
  // Before 30 December 1899 the time of day counts away from zero, as the date does; an added
  // fraction would read as the next day's mirrored hour (13:00 as 11:00 of the day after).
  if (TDateTime stamp = 0;
      TryEncodeDateTime(year, month, day, hour, minute, second, milliSecond, stamp))
    result = stamp;

  // The zone is applied only when something follows the eight date digits; shifting a plain date
  // could move it to the neighbouring day.
  if (hasZone && s.size() > 8 && zoneMode != 0) {
    // Local time minus its offset is UTC: 12:00 with "+0100" becomes 12:00 - 60 minutes = 11:00.
    const TDateTime utc = result - zoneSign * zoneMinutes * OneMinute;
    return zoneMode == 1 ? UTCToLocalTime(utc) : utc;
  }
  return result;
}

// Turns both ways of failing, the null date and the exception, into the default. A zone in the
// text is ignored.
TDateTime HL7TSToDateTimeDef(const std::string& text, TDateTime defaultValue) {
  try {
    const TDateTime result = HL7TSToDateTime(text, 0);
    return IsNullDate(result) ? defaultValue : result;
  } catch (const Exception&) {
    return defaultValue;
  }
}

bool TryGetHL7TSDateTime(const std::string& text, TDateTime& dateTime) {
  const TDateTime result = HL7TSToDateTimeDef(text, 0);
  // A result of 0 doubles as the failure mark, so dates up to and including 30 December 1899 are
  // reported as not found. dateTime is written only on success.
  if (result <= 0) return false;
  dateTime = result;
  return true;
}

// On failure dateTime is left as the caller had it. Blank text is turned away before any parsing.
bool TryHL7TSToDateTime(const std::string& text, TDateTime& dateTime, int zoneMode) {
  if (Trim(text).empty()) return false;
  try {
    const TDateTime result = HL7TSToDateTime(text, zoneMode);
    if (IsNullDate(result)) return false;
    dateTime = result;
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// More lenient than HL7TSToDateTime: it never looks past the eighth character, and a month or day
// that is not two digits counts as 1. A date that does not exist, such as month 13, still gives
// the null date.
TDateTime HL7DTToDateTime(const std::string& text) {
  if (text.empty()) return kHL7NullDate;
  const int year = DigitsAt(text, 1, 4);
  if (year < 0) return kHL7NullDate;
  int month = DigitsAt(text, 5, 2);
  int day = DigitsAt(text, 7, 2);
  if (month < 0) month = 1;
  if (day < 0) day = 1;
  TDateTime result = kHL7NullDate;
  return TryEncodeDate(year, month, day, result) ? result : kHL7NullDate;
}

// Returns 0 for text without a readable hour or with an impossible time, which the caller cannot
// tell from midnight. "0930" gives 09:30:00.
TDateTime HL7TMToTime(const std::string& text) {
  const int hour = DigitsAt(text, 1, 2);
  if (hour < 0) return 0;
  const int minute = std::max(DigitsAt(text, 3, 2), 0);
  const int second = std::max(DigitsAt(text, 5, 2), 0);
  TDateTime result = 0;
  return TryEncodeTime(hour, minute, second, 0, result) ? result : 0;
}

// Plain arithmetic with no range check, so values past a day are kept: "2500" gives 25 * 3600 =
// 90000. No readable hour gives 0.
int HL7TMToSeconds(const std::string& text) {
  const int hour = DigitsAt(text, 1, 2);
  if (hour < 0) return 0;
  return hour * 3600 + std::max(DigitsAt(text, 3, 2), 0) * 60 + std::max(DigitsAt(text, 5, 2), 0);
}

// Success means only that a year was found. Month and day may each be -1, and nothing checks them
// against the calendar.
bool DecodeHL7DTParts(const std::string& text, int& year, int& month, int& day) {
  year = DigitsAt(text, 1, 4);
  month = DigitsAt(text, 5, 2);
  day = DigitsAt(text, 7, 2);
  return year >= 0;
}

bool DecodeHL7TMParts(const std::string& text, int& hour, int& minute, int& second,
                      double& fraction) {
  // The zone has to go before the digits are read by position; otherwise the zone's digits in a
  // short time such as "09+0100" would be taken for seconds.
  const std::string tm = RemoveTrailingHL7TimeZone(text);
  hour = DigitsAt(tm, 1, 2);
  minute = DigitsAt(tm, 3, 2);
  second = DigitsAt(tm, 5, 2);
  fraction = DecodeHL7TMFraction(tm);
  return hour >= 0;
}

// Fills the record with -1 for parts that are absent. The zone is kept as text, sign included, in
// tsTimeStamp. Only the year decides the return value; a fraction without its point in the right
// place raises.
bool DecodeHL7TS(const std::string& text, TTSRec& record) {
  record = TTSRec();
  std::size_t zoneAt = text.find('+');
  if (zoneAt == std::string::npos) zoneAt = text.find('-');
  std::string body = text;
  if (zoneAt != std::string::npos) {
    record.tsTimeStamp = text.substr(zoneAt, 5);
    body = text.substr(0, zoneAt);
  }
  record.tsYear = std::max(DigitsAt(body, 1, 4), 0);
  if (record.tsYear < 1) return false;
  record.tsMonth = DigitsAt(body, 5, 2);
  record.tsDay = DigitsAt(body, 7, 2);
  record.tsHour = DigitsAt(body, 9, 2);
  record.tsMinute = DigitsAt(body, 11, 2);
  record.tsSecond = DigitsAt(body, 13, 2);
  // The time starts at the ninth character, and cutting there turns it into a TM, so the same
  // fraction decoder serves both types.
  record.tsFractionalSecond = body.size() > 8 ? DecodeHL7TMFraction(body.substr(8)) : -1.0;
  return true;
}

std::string DayMonthYearToHL7Date(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = text.find(' ', start);
    // Without a further blank, blank is npos and blank - start is a huge count, which substr cuts
    // to the rest of the text.
    items.push_back(Trim(text.substr(start, blank - start)));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  // Each single blank separates, so two blanks in a row give an empty item and a count of four,
  // and the result is empty.
  if (items.size() != 3) return "";
  auto number = [](const std::string& item) -> long long {
    // Nine digits always fit, so stoll cannot overflow. Longer items become a fixed large number,
    // which fails the day check and which the year brings down to 100000 before the cast to int.
    if (item.empty() || item.size() > 9) return item.empty() ? -1 : 1000000000;
    for (char c : item)
      if (!IsAsciiDigit(c)) return -1;
    return std::stoll(item);
  };
  const long long day = number(items[0]);
  if (day < 1 || day > 31) return "";
  static constexpr std::array<const char*, 12> kMonths = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  int month = 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i)
    if (LowerCase(items[1]) == kMonths[i]) month = static_cast<int>(i) + 1;
  if (month == 0) return "";
  long long year = number(items[2]);
  if (year <= 0) return "";
  // Years 1 to 99 are taken as 2001 to 2099, so "5 march 24" gives "20240305".
  if (year <= 99) year += 2000;
  return DateTimeToHL7Date(
      EncodeDate(static_cast<int>(std::min(year, 100000LL)), month, static_cast<int>(day)));
}

// ---- Validation ---------------------------------------------------------------------------------

bool IsValidHL7TS(const std::string& text) {
  if (text.empty()) return true;
  std::size_t zoneAt = text.find_first_of("+-");
  const std::string body = text.substr(0, zoneAt);
  if (zoneAt != std::string::npos) {
    if (text.size() - zoneAt != 5 || DigitsAt(text, zoneAt + 2, 4) < 0) return false;
    // Zones run from -12:00 to +14:00: the hours at most 14, the minutes at most 59.
    if (DigitsAt(text, zoneAt + 2, 2) > 14 || DigitsAt(text, zoneAt + 4, 2) > 59) return false;
  }
  const std::size_t digits = std::min(body.find('.'), body.size());
  // Four to 14 digits in pairs are the lengths from yyyy to yyyymmddhhnnss. A text of 9 or 11
  // digits ends in the middle of a part and is refused.
  if (digits < 4 || digits > 14 || digits % 2 != 0) return false;
  for (std::size_t i = 0; i < digits; ++i)
    if (!IsAsciiDigit(body[i])) return false;
  if (digits < body.size()) {
    const std::size_t fractionDigits = body.size() - digits - 1;
    // A fraction may follow only the full 14 digits and has one to four digits.
    if (digits != 14 || fractionDigits < 1 || fractionDigits > 4) return false;
    for (std::size_t i = digits + 1; i < body.size(); ++i)
      if (!IsAsciiDigit(body[i])) return false;
  }
  const int month = digits >= 6 ? DigitsAt(body, 5, 2) : 1;
  const int day = digits >= 8 ? DigitsAt(body, 7, 2) : 1;
  TDateTime unused = 0;
  if (!TryEncodeDate(DigitsAt(body, 1, 4), month, day, unused)) return false;
  return (digits < 10 || DigitsAt(body, 9, 2) <= 23) &&
         (digits < 12 || DigitsAt(body, 11, 2) <= 59) &&
         (digits < 14 || DigitsAt(body, 13, 2) <= 59);
}

bool IsParsableHL7TS(const std::string& text) {
  TDateTime unused = 0;
  return TryHL7TSToDateTime(text, unused, 0);
}

// ---- Zones and parts ----------------------------------------------------------------------------

std::string LocalHL7TimeZone() {
  return HL7ZoneFromBias(CurrentTimeZoneBias());
}

// The zone is the one in force at the timestamp's own time, falling back to the current zone when
// the text cannot be read.
std::string AddLocalTimeZone(const std::string& ts) {
  TDateTime at = 0;
  const std::string zone =
      TryHL7TSToDateTime(ts, at, 0) ? HL7ZoneFromBias(BiasAtLocalTime(at)) : LocalHL7TimeZone();
  return AddHL7TimeZone(ts, zone);
}

std::string AddHL7TimeZone(const std::string& ts, const std::string& zone) {
  const std::string trimmed = Trim(ts);
  // Any sign in the text counts as a zone already there, so adding a zone twice has no effect.
  if (trimmed.empty() || ts.find_first_of("+-") != std::string::npos) return trimmed;
  return ts + zone;
}

// Cuts at the first sign wherever it stands, while RemoveTrailingHL7TimeZone looks only at the
// fifth character from the end. Without a sign, zoneAt is npos and the whole text is returned.
std::string RemoveHL7TimeZone(const std::string& ts) {
  std::size_t zoneAt = ts.find('+');
  if (zoneAt == std::string::npos) zoneAt = ts.find('-');
  return ts.substr(0, zoneAt);
}

std::string RemoveTrailingHL7TimeZone(const std::string& ts) {
  if (ts.empty()) return "";
  const std::size_t start = ts.size() >= 5 ? ts.size() - 5 : 0;
  if (ts[start] == '+' || ts[start] == '-') return ts.substr(0, start);
  return ts;
}

std::string TrailingHL7TimeZone(const std::string& ts) {
  if (ts.size() > 5 && (ts[ts.size() - 5] == '+' || ts[ts.size() - 5] == '-'))
    return ts.substr(ts.size() - 5);
  return "";
}

std::string TruncateHL7TS(const std::string& ts, int precision) {
  // Characters kept for precisions 0 to 6. The last is 14 digits, the point and three decimals, 18
  // in all. Precision 7 keeps the text as it is, zone included, up to 255 characters.
  static constexpr std::array<std::size_t, 7> kLengths = {4, 6, 8, 10, 12, 14, 18};
  precision = std::clamp(precision, 0, 7);
  if (precision == 7) return ts.substr(0, 255);
  std::string result = RemoveHL7TimeZone(ts).substr(0, kLengths[precision]);
  // The zone is cut off first so that it is not counted in the length, then put back when at least
  // the hour is kept: "20240301093015+0100" at precision 4 gives "202403010930+0100".
  if (precision >= 3) result += TrailingHL7TimeZone(ts);
  return result;
}

std::string HL7TSDatePart(const std::string& ts) {
  return ts.substr(0, 8);
}

std::string HL7TSTimePart(const std::string& ts) {
  const std::string withoutZone = RemoveHL7TimeZone(ts);
  return withoutZone.size() > 8 ? withoutZone.substr(8) : "";
}

// ---- Display ------------------------------------------------------------------------------------

std::string NextFormatToken(const std::string& format, int& position) {
  if (position < 1 || static_cast<std::size_t>(position) > format.size()) return "";
  const std::size_t start = position - 1;
  const char first = format[start];
  std::size_t end = start + 1;  // one past the token
  if (first == '\'' || first == '"') {
    const std::size_t close = format.find(first, start + 1);
    // The error names the place just past the end, where the closing quote was expected.
    if (close == std::string::npos) RaiseBadFormat(format, static_cast<int>(format.size()) + 1);
    end = close + 1;
  } else if (first == '/' || first == ':') {
    end = start + 1;
  } else if (IsRunLetter(first)) {
    while (end < format.size() && AsciiToUpper(format[end]) == AsciiToUpper(first)) ++end;
  } else if (first == 'A' || first == 'a') {
    std::size_t length = 0;
    // An "a" outside quotes must start one of these markers, or the format is refused.
    for (std::string_view marker : {"am/pm", "ampm", "a/p"}) {
      if (SameTextAt(format, start, marker)) {
        length = marker.size();
        break;
      }
    }
    if (length == 0) RaiseBadFormat(format, position);
    end = start + length;
  } else {
    // A literal runs up to the next pattern letter. A quoted text inside it is taken whole, so
    // that letters within the quotes neither split the literal nor count as an AM/PM marker; a
    // quote never closed there runs to the end of the format, as the formatting itself reads it
    // (only a token that starts with a quote must close it).
    while (end < format.size() && !IsRunLetter(format[end]) && format[end] != 'A' &&
           format[end] != 'a') {
      if (format[end] == '\'' || format[end] == '"') {
        const std::size_t close = format.find(format[end], end + 1);
        if (close == std::string::npos) {
          end = format.size();
          break;
        }
        // Lands on the closing quote, and the increment below steps over it.
        end = close;
      }
      ++end;
    }
  }
  position = static_cast<int>(end) + 1;
  return format.substr(start, end - start);
}

TStringArray SplitDateFormat(const std::string& format) {
  TStringArray tokens;
  int position = 1;
  for (;;) {
    std::string token = NextFormatToken(format, position);
    if (token.empty()) break;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::string FormatHL7Date(const std::string& dt, const std::string& format) {
  if (dt.empty()) return "";
  std::string displayFormat = format;
  if (displayFormat.find('?') != std::string::npos) {
    const char separator = HTMLDateSeparator();
    // "?" stands for the configured date separator. It is replaced before any tokens are dropped,
    // so the separator is then treated like any other literal.
    for (char& c : displayFormat)
      if (c == '?') c = separator;
  }
  int year = 0, month = 0, day = 0;
  DecodeHL7DTParts(dt, year, month, day);
  // The format is cut down only when a part is missing. "202403" with "dd/mm/yyyy" is shown as
  // "03/2024"; the day then set to 1 is needed for encoding but is not displayed.
  if (month < 0 || day < 0) {
    std::array<bool, 8> lacking{};
    lacking[fgDay] = day < 0;
    lacking[fgMonth] = month < 0;
    displayFormat = DropFormatParts(displayFormat, lacking);
    if (month < 0) month = 1;
    if (day < 0) day = 1;
  }
  TDateTime value = 0;
  // A missing year arrives here as -1, which cannot be encoded, so it raises like an impossible
  // date.
  if (!TryEncodeDate(year, month, day, value)) RaiseConversion(kTheDateIsInvalid);
  return FormatDateTime(displayFormat, value);
}

std::string FormatHL7TM(const std::string& tm, const std::string& format) {
  if (tm.empty()) return "";
  int hour = 0, minute = 0, second = 0;
  double fraction = 0;
  DecodeHL7TMParts(tm, hour, minute, second, fraction);
  std::string displayFormat = format;
  if (minute < 0 || second < 0 || fraction < 0) {
    std::array<bool, 8> lacking{};
    lacking[fgMilliSecond] = fraction < 0;
    lacking[fgSecond] = second < 0;
    displayFormat = DropFormatParts(displayFormat, lacking);
    // A missing minute is not dropped from the format but shown as 00, so "09" with "hh:nn" reads
    // "09:00".
    minute = std::max(minute, 0);
    second = std::max(second, 0);
    fraction = std::max(fraction, 0.0);
  }
  return FormatDateTime(displayFormat,
                        EncodeTime(hour, minute, second, FractionToMilliseconds(fraction)));
}

std::string FormatHL7TS(const std::string& ts, const std::string& format) {
  if (ts.empty()) return "";
  TTSRec parts;
  DecodeHL7TS(ts, parts);
  std::string displayFormat = format;
  if (parts.tsMonth < 0 || parts.tsDay < 0 || parts.tsHour < 0 || parts.tsMinute < 0 ||
      parts.tsSecond < 0 || parts.tsFractionalSecond < 0) {
    // Must come before `lacking` is filled: with an hour but no minute, the minute becomes 0 and
    // counts as present, so "2024030109" shows "09:00" and not a bare "09".
    if (parts.tsHour >= 0 && parts.tsMinute < 0) parts.tsMinute = 0;
    std::array<bool, 8> lacking{};
    lacking[fgMilliSecond] = parts.tsFractionalSecond < 0;
    lacking[fgSecond] = parts.tsSecond < 0;
    lacking[fgMinute] = parts.tsMinute < 0;
    // The AM/PM marker goes with the hour, since it means nothing without one.
    lacking[fgHour] = lacking[fgAmPm] = parts.tsHour < 0;
    lacking[fgDay] = parts.tsDay < 0;
    lacking[fgMonth] = parts.tsMonth < 0;
    displayFormat = DropFormatParts(displayFormat, lacking);
    parts.tsSecond = std::max(parts.tsSecond, 0);
    parts.tsFractionalSecond = std::max(parts.tsFractionalSecond, 0.0);
    parts.tsMinute = std::max(parts.tsMinute, 0);
    parts.tsHour = std::max(parts.tsHour, 0);
    if (parts.tsDay < 0) parts.tsDay = 1;
    if (parts.tsMonth < 0) parts.tsMonth = 1;
  }
  TDateTime stamp = 0;
  if (!TryEncodeDateTime(parts.tsYear, parts.tsMonth, parts.tsDay, parts.tsHour, parts.tsMinute,
                         parts.tsSecond, FractionToMilliseconds(parts.tsFractionalSecond), stamp))
    RaiseConversion(kTheDateIsInvalid);
  return FormatDateTime(displayFormat, stamp);
}

// For displays that must not fail: a value or format that cannot be used gives a fixed text
// instead of an exception. The zone is added as written in the value, for example " (+0100)", and
// only while the setting is on.
std::string FormatHL7TSSafe(const std::string& ts, const std::string& format) {
  if (ts.empty()) return "";
  try {
    std::string result = FormatHL7TS(ts, format);
    if (GShowTimeZone.load()) {
      TTSRec parts;
      DecodeHL7TS(ts, parts);
      if (!parts.tsTimeStamp.empty()) result += " (" + parts.tsTimeStamp + ")";
    }
    return result;
  } catch (...) {
    PassOnOutOfMemory();
    return "Invalid date";
  }
}

std::string HL7TSToDateText(const std::string& ts) {
  TDateTime value = 0;
  if (!TryHL7TSToDateTime(ts, value, 0)) return "";
  return FormatDateTime(HTMLDateFormat(), value);
}

std::string HL7TMToDurationText(const std::string& tm) {
  int hour = 0, minute = 0, second = 0;
  double fraction = 0;
  DecodeHL7TMParts(tm, hour, minute, second, fraction);
  std::string result;
  if (hour > 0) result += std::to_string(hour) + " hrs ";
  // Once a smaller unit has a value, the larger ones down from minutes are written even when 0,
  // but hours are not: "000005" gives "0 mins 5 secs ". Units end in a blank, except msec.
  if (minute > 0 || second > 0 || fraction > 0)
    result += std::to_string(std::max(minute, 0)) + " mins ";
  if (second > 0 || fraction > 0) result += std::to_string(std::max(second, 0)) + " secs ";
  if (fraction > 0) result += std::to_string(static_cast<int>(fraction * 1000)) + " msec";
  return result;
}

// ---- Arithmetic and comparison ------------------------------------------------------------------

std::string IncHL7TSDays(const std::string& ts, int days) {
  // Only the date is moved. The time's digits are put back unchanged, without the zone, because
  // HL7TSTimePart strips it.
  const std::string timePart = HL7TSTimePart(ts);
  int year = 0, month = 0, day = 0;
  if (!DecodeHL7DTParts(HL7TSDatePart(ts), year, month, day)) return "";
  if (month < 0 || day < 0) {
    if (month < 0) month = 1;
    day = 1;
    // With no day given, the first step forward lands on the first of the month: "202403" plus 1
    // gives "20240301". Going back counts from that same day, so minus 1 gives "20240229".
    if (days > 0) --days;
  }
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) RaiseConversion(kTheDateIsInvalid);
  const double moved = date + static_cast<double>(days);
  // The sum is checked as a double before it is decoded, so a very large day count raises instead
  // of reaching DecodeDate.
  if (moved < EncodeDate(1, 1, 1) || moved > EncodeDate(9999, 12, 31))
    RaiseConversion(kTheDateIsInvalid);
  DecodeDate(moved, year, month, day);
  return HL7DTFromParts(year, month, day) + timePart;
}

std::string IncHL7TSMonths(const std::string& ts, int months) {
  const std::string timePart = HL7TSTimePart(ts);
  int year = 0, month = 0, day = 0;
  if (!DecodeHL7DTParts(HL7TSDatePart(ts), year, month, day)) return "";
  if (month < 0) {
    month = 1;
    // As with days, a bare year moves onto January with the first step, so "2024" plus 1 gives
    // "202401".
    if (months > 0) --months;
  }
  const bool hadDay = day >= 0;
  if (!hadDay) day = 1;
  // Months are counted from year 0 in 64 bits, so no int count can overflow. November 2024 plus 3
  // is 24288 + 10 + 3 = 24301, which splits into year 2025 and remainder 1, February.
  const long long monthIndex = static_cast<long long>(year) * 12 + (month - 1) + months;
  const long long newYear = monthIndex >= 0 ? monthIndex / 12 : -1;
  if (newYear < 1 || newYear > 9999 || month > 12) RaiseConversion(kInvalidDate);
  const int newMonth = static_cast<int>(monthIndex % 12) + 1;
  // The day is held to the length of the new month: 31 January plus one month gives 28 or 29
  // February. Moving back again does not restore the 31st.
  day = std::min(day, DaysInAMonth(static_cast<int>(newYear), newMonth));
  return HL7DTFromParts(static_cast<int>(newYear), newMonth, hadDay ? day : -1) + timePart;
}

std::string IncHL7DTDays(const std::string& dt, int days) {
  const TDateTime date = HL7DTToDateTime(dt);
  if (IsNullDate(date)) return "";
  return DateTimeToHL7Date(date + days);
}

// Zones are ignored on both sides (mode 0), so the clock times as written are compared. Text that
// cannot be parsed raises.
bool HL7TSIsBefore(const std::string& a, const std::string& b) {
  return IsEarlierThan(HL7TSToDateTime(a, 0), HL7TSToDateTime(b, 0));
}

bool HL7TSIsInFuture(const std::string& ts) {
  return IsInFuture(HL7TSToDateTime(ts, 0));
}

// ---- Other forms --------------------------------------------------------------------------------

std::string HL7TSToISO8601(const std::string& ts) {
  enum { kYear, kMonth, kDay, kHour, kMinute, kSecond, kFraction, kZoneHour, kZoneMinute };
  static constexpr int kWidths[9] = {4, 2, 2, 2, 2, 2, 4, 2, 2};
  int values[9] = {};
  int counts[9] = {};
  int part = kYear;
  int zoneSign = 0;
  for (char c : ts) {
    if (IsAsciiDigit(c)) {
      // A full part moves on to the next, so the digits need no separators. After the seconds only
      // "." or a sign may follow, and nothing may follow the zone's minutes.
      while (counts[part] == kWidths[part]) {
        if (part == kSecond || part == kZoneMinute) return "";
        ++part;
      }
      int placeValue = 1;
      // Each digit is added at its final place value, so a short part is filled from the left: the
      // fraction ".5" becomes 5000 and is later written ".5000".
      for (int i = counts[part] + 1; i < kWidths[part]; ++i) placeValue *= 10;
      values[part] += (c - '0') * placeValue;
      ++counts[part];
    } else if (c == ' ') {
      continue;
    } else if (c == '+' || c == '-') {
      zoneSign = c == '+' ? 1 : -1;
      part = kZoneHour;
    } else if (c == '.') {
      if (part != kSecond) return "";
      part = kFraction;
    } else {
      break;
    }
  }
  if (values[kYear] < 1000 || values[kYear] > 9999 || values[kMonth] > 12 || values[kDay] > 31 ||
      values[kHour] > 23 || values[kMinute] > 59 || values[kSecond] > 59 ||
      values[kFraction] > 9999)
    return "";
  // The result stops at the last part given: "202403" gives "2024-03". A date without an hour
  // carries no zone either.
  if (values[kMonth] == 0) return Printf("%.4d", values[kYear]);
  if (values[kDay] == 0) return Printf2("%.4d-%.2d", values[kYear], values[kMonth]);
  std::string result = Printf3("%.4d-%.2d-%.2d", values[kYear], values[kMonth], values[kDay]);
  if (counts[kHour] == 0) return result;
  result += Printf2("T%.2d:%.2d", values[kHour], values[kMinute]);
  if (counts[kSecond] > 0) {
    result += Printf(":%.2d", values[kSecond]);
    if (counts[kFraction] > 0) result += Printf(".%.4d", values[kFraction]);
  }
  if (zoneSign != 0) {
    // A written zone of zero becomes "Z" whichever sign it has. Without a written zone, the local
    // one in force at that time is used.
    if (values[kZoneHour] == 0 && values[kZoneMinute] == 0) return result + "Z";
    return result + (zoneSign > 0 ? "+" : "-") +
           Printf2("%.2d:%.2d", values[kZoneHour], values[kZoneMinute]);
  }
  TDateTime local = 0;
  if (TryEncodeDateTime(values[kYear], values[kMonth], values[kDay], values[kHour], values[kMinute],
                        values[kSecond], 0, local))
    return result + ISO8601ZoneFromBias(BiasAtLocalTime(local));
  return result + LocalISO8601TimeZone();
}

std::string LocalISO8601TimeZone() {
  return ISO8601ZoneFromBias(CurrentTimeZoneBias());
}

// Adds what the user has not typed yet, from today's date: on 14 March, "" gives the day and a
// separator, and "5" gives "5/3/" where the separator is "/". Text with more than three parts is
// returned unchanged.
std::string CompleteDateEntry(const std::string& text, bool withTime) {
  std::vector<std::string> parts;
  std::string current;
  bool pending = false;  // characters after the last separator
  for (char c : text) {
    if (c == '-' || c == '.' || c == '/') {
      // A separator after three finished parts means the text is already more than a date, such as
      // one with a time, so it is left alone.
      if (parts.size() == 3) return text;
      parts.push_back(Trim(current));
      current.clear();
      pending = false;
    } else {
      if (parts.size() == 3) return text;
      current += c;
      pending = true;
    }
  }
  // Text ending in a separator has no open part, so "5/" counts as one part and is completed with
  // the month just as "5" is.
  if (pending) parts.push_back(Trim(current));

  const std::string separator(1, HTMLDateSeparator());
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeDateTime(Now(), year, month, day, hour, minute, second, milliSecond);
  switch (parts.size()) {
    case 0:
      return std::to_string(day) + separator;
    case 1:
      return parts[0] + separator + std::to_string(month) + separator;
    case 2:
      return parts[0] + separator + parts[1] + separator + std::to_string(year);
    default:
      if (!withTime) return text;
      return parts[0] + separator + parts[1] + separator + parts[2] + " " +
             Printf2("%.2d:%.2d", hour, minute);
  }
}

// ---- Display setting ----------------------------------------------------------------------------

bool ShowTimeZone() {
  return GShowTimeZone.load();
}

void RegisterHL7DateTime() {
  // The list of registered procedures is searched by name first, so calling this more than once
  // registers the unit only once.
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kUnitName) return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(kStartupPriority, kUnitName, StartHL7DateTime,
                                                    StopHL7DateTime);
  } catch (const EFrameworkAlreadyRunning&) {
    // Registered too late for this run: the flag keeps its default until the next start.
  }
}

}  // namespace halyard
