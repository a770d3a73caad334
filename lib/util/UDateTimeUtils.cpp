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
  years = YearOf(atDate) - YearOf(birthDate);
  // IncMonth moves 29 February to 28 February in a year that has none.
  if (CompareDateTime(birthDate, IncMonth(atDate, -years * MonthsPerYear)) > 0) --years;
  return CompareDateTime(birthDate, atDate) <= 0;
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
    return kAgeError;
  }
}

}  // namespace halyard
