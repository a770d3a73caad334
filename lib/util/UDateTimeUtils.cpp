// Date comparisons and ages.
#include "util/UDateTimeUtils.h"

#include <cstdlib>

#include "core/Exception.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr int kMaxAgeYearSpan = 119;
constexpr const char* kAgeFormat = "%d years";
constexpr const char* kAgeNotApplicable = "N/A";
constexpr const char* kAgeError = "Error in calculation";
// Two values one millisecond apart differ by slightly less than a millisecond once both are
// rounded to days as doubles; the tolerance absorbs that, and is far below half a millisecond.
constexpr double kMillisecondTolerance = 1e-2;

}  // namespace

bool IsLaterThan(TDateTime a, TDateTime b) {
  return (a - b) * MSecsPerDay >= 1.0 - kMillisecondTolerance;
}

bool IsEarlierThan(TDateTime a, TDateTime b) {
  return IsLaterThan(b, a);
}

bool IsInFuture(TDateTime value) {
  return IsLaterThan(value, Now());
}

bool TryAgeInYears(TDateTime birthDate, TDateTime atDate, int& years) {
  int birthYear = 0, birthMonth = 0, birthDay = 0;
  int year = 0, month = 0, day = 0;
  DecodeDate(birthDate, birthYear, birthMonth, birthDay);
  DecodeDate(atDate, year, month, day);
  // Before the birthday's month and day, the year has not counted up yet: 28 February is before
  // a 29 February birthday, so a common year's count comes on 1 March.
  const bool beforeBirthday = month < birthMonth || (month == birthMonth && day < birthDay);
  years = year - birthYear - (beforeBirthday ? 1 : 0);
  return year > birthYear || (year == birthYear && !beforeBirthday);
}

int AgeInYears(TDateTime birthDate, TDateTime atDate) {
  int years = 0;
  bool valid = TryAgeInYears(birthDate, atDate, years);
  HALYARD_ASSERT(valid, "Assertion failure");
  return years;
}

std::string AgeInYearsText(TDateTime birthDate, TDateTime atDate) {
  try {
    if (CompareDateTime(birthDate, atDate) < 0 &&
        std::abs(YearOf(atDate) - YearOf(birthDate)) <= kMaxAgeYearSpan)
      return Format(kAgeFormat, {AgeInYears(birthDate, atDate)});
    return kAgeNotApplicable;
  } catch (...) {
    PassOnOutOfMemory();
    return kAgeError;
  }
}

}  // namespace halyard
