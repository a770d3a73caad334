// Date helpers: comparisons with a millisecond tolerance, a test for a future date-time, and a
// person's age in whole years, the one calendar age of the program.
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

// The calendar age, the one every age the program shows or checks is: the whole years from the
// date of `birthDate` to the date of `atDate`. A year counts up on the birthday at any time of
// day (a birth at 23:00 is a year older at 00:00 of its birthday); someone born on 29 February
// is a year older from 1 March in common years and on 29 February in leap years. Returns whether
// `birthDate`'s date is not after `atDate`'s; `years` is set either way (negative then).
bool TryAgeInYears(TDateTime birthDate, TDateTime atDate, int& years);
// As TryAgeInYears; a birth date after `atDate` fails an assertion.
int AgeInYears(TDateTime birthDate, TDateTime atDate);
// "<n> years" when `birthDate` is earlier than `atDate` and their years differ by at most 119;
// "N/A" otherwise; "Error in calculation" when anything fails on the way. Never raises.
std::string AgeInYearsText(TDateTime birthDate, TDateTime atDate);

}  // namespace halyard
