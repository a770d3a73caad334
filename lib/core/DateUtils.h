// Dates and times as the class library keeps them: TDateTime counts days from 1899-12-30 with the
// time of day as the fraction. Encoding, decoding, calendar arithmetic, formatting and parsing
// with the class library's rules, using the fixed format settings unless given others.
#pragma once

#include <cstdint>
#include <string>

#include "core/FormatSettings.h"

namespace halyard {

// Whole days since 1899-12-30 plus the fraction of the day. Before 1899-12-30 the value is
// negative: the integer part still names the day and the absolute value of the fraction is the
// time, so -1.25 is 1899-12-29 06:00.
using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerHour = 60;
constexpr int SecsPerMin = 60;
constexpr int MSecsPerSec = 1000;
constexpr int MinsPerDay = HoursPerDay * MinsPerHour;
constexpr int SecsPerDay = MinsPerDay * SecsPerMin;
constexpr int MSecsPerDay = SecsPerDay * MSecsPerSec;
constexpr int MonthsPerYear = 12;
constexpr int DaysPerWeek = 7;
constexpr double OneHour = 1.0 / HoursPerDay;
constexpr double OneMinute = 1.0 / MinsPerDay;
constexpr double OneSecond = 1.0 / SecsPerDay;
constexpr double OneMillisecond = 1.0 / MSecsPerDay;
constexpr double ApproxDaysPerMonth = 30.4375;
constexpr double ApproxDaysPerYear = 365.25;
// TTimeStamp.Date of 1899-12-30 (0001-01-01 is day 1).
constexpr int DateDelta = 693594;
// TDateTime of 1970-01-01 00:00.
constexpr double UnixDateDelta = 25569.0;

// A date-time split into exact integers: milliseconds since midnight and days since 0001-01-01
// counting that day as 1.
struct TTimeStamp {
  int Time = 0;
  int Date = 0;
};

// The value rounded to the nearest millisecond, as every decoding routine sees it. Raises
// EConvertError for a value that is not a number or lies far outside the calendar.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
// Raises EConvertError "'<date>.<time>' is not a valid timestamp" outside 0001-01-01 to
// 9999-12-31 or for a time outside one day.
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);
std::int64_t TimeStampToMSecs(const TTimeStamp& stamp);
TTimeStamp MSecsToTimeStamp(std::int64_t msecs);
// Milliseconds since 0001-01-01 minus one day (the timestamp in one number).
std::int64_t DateTimeToMilliseconds(TDateTime value);

bool IsLeapYear(int year);
// 0 for a month outside 1 to 12.
int DaysInAMonth(int year, int month);

// Year 1 to 9999. EncodeDate raises EConvertError "Invalid argument to date encode".
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
TDateTime EncodeDate(int year, int month, int day);
// Hour 0 to 23. EncodeTime raises EConvertError "Invalid argument to time encode".
bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& value);
TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
// EncodeDateTime raises EConvertError "'y/m/d h:n:s.z' is not a valid date and time".
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       int milliSecond, TDateTime& value);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int milliSecond);

// Decoding rounds to the nearest millisecond first, so 0.5 is 12:00:00.000 and a value a hair
// before midnight decodes as the next day. Dates before 0001-01-01 decode as 0/0/0.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& milliSecond);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& milliSecond);

// 1 = Sunday to 7 = Saturday.
int DayOfWeek(TDateTime value);
// ISO 8601 numbering: 1 = Monday to 7 = Sunday.
int DayOfTheWeek(TDateTime value);
// 1 for 1 January.
int DayOfTheYear(TDateTime value);
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);
int MilliSecondOf(TDateTime value);
int CurrentYear();

// The date with the time of day 00:00.
TDateTime DateOf(TDateTime value);
// The time of day alone (0 <= result < 1).
TDateTime TimeOf(TDateTime value);
TDateTime StartOfTheDay(TDateTime value);
// The same day at 23:59:59.999.
TDateTime EndOfTheDay(TDateTime value);

// Moves by whole calendar months keeping the time of day; a day past the end of the target
// month becomes its last day (31 January + 1 month = 28 or 29 February).
TDateTime IncMonth(TDateTime value, int numberOfMonths = 1);
TDateTime IncYear(TDateTime value, int numberOfYears = 1);
// Exact arithmetic on the millisecond count, correct across 1899-12-30 as well.
TDateTime IncDay(TDateTime value, int numberOfDays = 1);
TDateTime IncHour(TDateTime value, std::int64_t numberOfHours = 1);
TDateTime IncMinute(TDateTime value, std::int64_t numberOfMinutes = 1);
TDateTime IncSecond(TDateTime value, std::int64_t numberOfSeconds = 1);
TDateTime IncMilliSecond(TDateTime value, std::int64_t numberOfMilliSeconds = 1);

// -1, 0 or 1; values in the same millisecond are equal.
int CompareDateTime(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);
bool SameTime(TDateTime a, TDateTime b);
bool SameDateTime(TDateTime a, TDateTime b);

// Whole units between the two values in either order (never negative), counted on the exact
// millisecond difference and truncated.
std::int64_t MilliSecondsBetween(TDateTime now, TDateTime then);
std::int64_t SecondsBetween(TDateTime now, TDateTime then);
std::int64_t MinutesBetween(TDateTime now, TDateTime then);
std::int64_t HoursBetween(TDateTime now, TDateTime then);
int DaysBetween(TDateTime now, TDateTime then);
int WeeksBetween(TDateTime now, TDateTime then);
// Approximate: the day span divided by 30.4375 or 365.25 and truncated, so 2021-01-01 to
// 2022-01-01 is 0 years.
int MonthsBetween(TDateTime now, TDateTime then);
int YearsBetween(TDateTime now, TDateTime then);

// Local wall-clock time to the millisecond.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// The machine's zone, from the system zone database. Clock times are seconds since 1970-01-01
// 00:00 as the local clock reads them, counted as if they were UTC.
// The offset east of UTC in force at a Unix time, in seconds; 0 when the C library cannot tell.
long UTCOffsetAtUnixTime(std::int64_t unixSeconds);
// The Unix time at which the local clock reads `clockSeconds`: the one instant that reads so; in
// the hour a clock change repeats, the earlier of the two (the offset before the change), on every
// call; in the hour a change skips, which no instant reads, the clock read with the offset in force
// before the change, so that it is the instant of the later clock time it stands for (02:30 on
// Sydney's spring night, when 02:00 became 03:00, is 03:30 summer time). Every local time that
// becomes an instant goes through here, so comparisons, differences and texts agree on it.
std::int64_t LocalClockToUnixTime(std::int64_t clockSeconds);

// Seconds or milliseconds since 1970-01-01 00:00 read straight off the value, with no time-zone
// shift; conversion to Unix seconds truncates toward zero.
std::int64_t DateTimeToUnix(TDateTime value);
TDateTime UnixToDateTime(std::int64_t unixSeconds);
std::int64_t DateTimeToUnixMs(TDateTime value);
TDateTime UnixMsToDateTime(std::int64_t unixMilliseconds);

// Formats with the class library's date-time pattern letters (d m y h n s z t c am/pm a/p ampm,
// "/" and ":" as the settings' separators, quoted literals); an empty pattern means "c".
std::string FormatDateTime(const std::string& format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());
// The short date format.
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
// The long time format.
std::string TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
// Short date, then a blank and the long time unless the time is exactly midnight.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Dates are read in the order of the settings' short date format with its date separator; a
// missing year is the current year and a year of one or two digits is placed within the
// century window. Times are "h[:n[:s[.z]]]" with an optional AM/PM marker before or after.
bool TryStrToDate(const std::string& text, TDateTime& value,
                  const TFormatSettings& settings = FormatSettings());
bool TryStrToTime(const std::string& text, TDateTime& value,
                  const TFormatSettings& settings = FormatSettings());
bool TryStrToDateTime(const std::string& text, TDateTime& value,
                      const TFormatSettings& settings = FormatSettings());
// Raise EConvertError "'<text>' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(const std::string& text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToTime(const std::string& text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToDateTime(const std::string& text,
                        const TFormatSettings& settings = FormatSettings());
TDateTime StrToDateDef(const std::string& text, TDateTime defaultValue,
                       const TFormatSettings& settings = FormatSettings());
TDateTime StrToTimeDef(const std::string& text, TDateTime defaultValue,
                       const TFormatSettings& settings = FormatSettings());
TDateTime StrToDateTimeDef(const std::string& text, TDateTime defaultValue,
                           const TFormatSettings& settings = FormatSettings());

// "yyyy-mm-ddThh:nn:ss.zzz" with no zone.
std::string DateToISO8601(TDateTime value);
// Reads "yyyy-mm-dd", optionally followed by "Thh:nn", ":ss" and a fraction of a second
// (truncated to milliseconds). Text with a zone designator is refused.
bool TryISO8601ToDate(const std::string& text, TDateTime& value);

}  // namespace halyard
