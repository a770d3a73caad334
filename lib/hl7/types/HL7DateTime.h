// HL7 v2 dates and times: writing and reading TS, DT and TM text, validating a TS, showing HL7
// values through display formats, date arithmetic on HL7 text, ISO 8601 and date-entry completion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DateUtils.h"

namespace halyard {

// Stands for "no date": writers turn it into "" and readers return it for text they cannot read.
constexpr TDateTime kHL7NullDate = -30000.0;

// A TS taken apart. A part the text does not carry is -1 (the fraction -1.0); tsTimeStamp holds
// the zone text (up to five characters from its sign), empty when there is none.
struct TTSRec {
  std::int32_t tsYear = 0;
  std::int32_t tsMonth = 0;
  std::int32_t tsDay = 0;
  std::int32_t tsHour = 0;
  std::int32_t tsMinute = 0;
  std::int32_t tsSecond = 0;
  double tsFractionalSecond = 0.0;
  std::string tsTimeStamp;
};

using TStringArray = std::vector<std::string>;

// ---- Writing ------------------------------------------------------------------------------------

// Precision 0 YYYY, 1 YYYYMM, 2 YYYYMMDD, 3 …HH, 4 …HHMM, 5 …HHMMSS, 6 …SS.mmm, 7 …SS.ffff; the
// zone (the local offset in force at `dateTime`) is added from precision 2 when `withZone`.
std::string DateTimeToHL7TS(TDateTime dateTime, int precision, bool withZone);
std::string NowAsHL7TS(int precision = 5, bool withZone = true);
std::string DateTimeToHL7Date(TDateTime dateTime);
// Precision 4 when the value has a time of day, else precision 2.
std::string DateTimeToHL7DateOrTS(TDateTime dateTime, bool withZone);
// The time of day alone at precision 3 to 7; another precision raises "Invalid precision".
std::string DateTimeToHL7TM(TDateTime dateTime, int precision, bool withZone);
// A negative part is absent. Raises "Invalid date" for a 0 month or day, a part without the one
// before it, or a date that does not exist; all three absent give "".
std::string HL7DTFromParts(int year, int month, int day);

// ---- Reading ------------------------------------------------------------------------------------

// zoneMode 0 keeps the clock time as written, 1 converts it to local time through the TS's zone,
// 2 to UTC. Returns kHL7NullDate for text shorter than a year or a date that does not exist, and
// midnight of the date when only the time is impossible. Raises EHL7DateTimeConversion for
// characters other than digits and one "." after the seconds, and for five digits.
TDateTime HL7TSToDateTime(const std::string& text, int zoneMode = 0);
TDateTime HL7TSToDateTimeDef(const std::string& text, TDateTime defaultValue);
// True with the value when it is above 0.
bool TryGetHL7TSDateTime(const std::string& text, TDateTime& dateTime);
bool TryHL7TSToDateTime(const std::string& text, TDateTime& dateTime, int zoneMode = 0);
// The date of a DT or TS (month and day 1 when absent); kHL7NullDate when it cannot be read.
TDateTime HL7DTToDateTime(const std::string& text);
// HH[MM[SS]]; 0 when the hour is not a number or the time is impossible.
TDateTime HL7TMToTime(const std::string& text);
int HL7TMToSeconds(const std::string& text);
// Each part -1 when it is not a number; true when the year is one.
bool DecodeHL7DTParts(const std::string& text, int& year, int& month, int& day);
// Fraction -1.0 when there are no digits after the seconds; true when the hour is 0 or more.
// Raises "Invalid TM - <text>" when digits follow the seconds without a ".".
bool DecodeHL7TMParts(const std::string& text, int& hour, int& minute, int& second,
                      double& fraction);
// False (and the record cleared) when the year is not a number above 0.
bool DecodeHL7TS(const std::string& text, TTSRec& record);
// "15 March 2024" gives "20240315"; text of another shape gives "".
std::string DayMonthYearToHL7Date(const std::string& text);

// ---- Validation ---------------------------------------------------------------------------------

// True for "" and for a TS whose date and time exist (a fraction of 1 to 4 digits after the
// seconds allowed); never raises.
bool IsValidHL7TS(const std::string& text);
bool IsParsableHL7TS(const std::string& text);

// ---- Zones and parts ----------------------------------------------------------------------------

// The zone in force now as +HHMM or -HHMM; a machine on UTC writes "-0000".
std::string LocalHL7TimeZone();
std::string AddLocalTimeZone(const std::string& ts);
std::string AddHL7TimeZone(const std::string& ts, const std::string& zone);
std::string RemoveHL7TimeZone(const std::string& ts);
std::string RemoveTrailingHL7TimeZone(const std::string& ts);
std::string TrailingHL7TimeZone(const std::string& ts);
std::string TruncateHL7TS(const std::string& ts, int precision);
std::string HL7TSDatePart(const std::string& ts);
std::string HL7TSTimePart(const std::string& ts);

// ---- Display ------------------------------------------------------------------------------------

// The next token of a display format from the 1-based `position`, which it advances; "" at the
// end. Raises "Invalid date format string at position %d" CR LF format for an open quote or an
// "a" that starts no AM/PM marker.
std::string NextFormatToken(const std::string& format, int& position);
TStringArray SplitDateFormat(const std::string& format);

// Each leaves out the parts of the format for which the value carries no data. "?" in the format
// of FormatHL7Date stands for the date separator of the display settings.
std::string FormatHL7Date(const std::string& dt, const std::string& format);
std::string FormatHL7TM(const std::string& tm, const std::string& format);
std::string FormatHL7TS(const std::string& ts, const std::string& format);
// FormatHL7TS that gives "Invalid date" instead of raising; adds " (<zone>)" when the display
// settings ask for the zone.
std::string FormatHL7TSSafe(const std::string& ts, const std::string& format);
std::string HL7TSToDateText(const std::string& ts);
// "0130" gives "1 hrs 30 mins ".
std::string HL7TMToDurationText(const std::string& tm);

// ---- Arithmetic and comparison ------------------------------------------------------------------

std::string IncHL7TSDays(const std::string& ts, int days);
std::string IncHL7TSMonths(const std::string& ts, int months);
std::string IncHL7DTDays(const std::string& dt, int days);
bool HL7TSIsBefore(const std::string& a, const std::string& b);
bool HL7TSIsInFuture(const std::string& ts);

// ---- Other forms --------------------------------------------------------------------------------

std::string HL7TSToISO8601(const std::string& ts);
// "Z" at UTC, else +hh:mm or -hh:mm of the zone in force now.
std::string LocalISO8601TimeZone();
// Completes a partly typed date ("16/" gives "16/<month>/") as the space key of a date entry does.
std::string CompleteDateEntry(const std::string& text, bool withTime);

// ---- Display setting ----------------------------------------------------------------------------

// Whether FormatHL7TSSafe shows the zone ("SHOW_TIMEZONE" of section "HTML"). Registered with
// the framework by RegisterHL7DateTime, which reads it at start-up and after each settings change;
// registered while the framework runs, it takes effect from the next start.
bool ShowTimeZone();
void RegisterHL7DateTime();

}  // namespace halyard
