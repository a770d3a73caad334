// Date helpers: comparisons with a millisecond tolerance, a test for a future date-time, and a
// person's age in whole years.
#pragma once

#include <string>

#include "core/DateUtils.h"

namespace halyard {

// True when `a` is later than `b` by at least one millisecond (values closer than that are not
// ordered either way).
bool IsLaterThan(TDateTime a, TDateTime b);
bool IsEarlierThan(TDateTime a, TDateTime b);
// IsLaterThan(value, Now()).
bool IsInFuture(TDateTime value);

// Whole years from `birthDate` to `atDate`, the time of day included. Someone born on 29
// February is a year older from 1 March in other years (`atDate` moved back to 28 February of
// the birth year is still before the birth). Returns whether `birthDate` is not later
// than `atDate`; `years` is set either way (negative then).
bool TryAgeInYears(TDateTime birthDate, TDateTime atDate, int& years);
// As TryAgeInYears; a birth date after `atDate` fails an assertion.
int AgeInYears(TDateTime birthDate, TDateTime atDate);
// "<n> years" when `birthDate` is earlier than `atDate` and their years differ by at most 119;
// "N/A" otherwise; "Error in calculation" when anything fails on the way. Never raises.
std::string AgeInYearsText(TDateTime birthDate, TDateTime atDate);

}  // namespace halyard
