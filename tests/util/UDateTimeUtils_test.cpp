// Date helpers: millisecond tolerance of the comparisons, the calendar age on every row of the
// shared table, the assertion on a birth date after the reference date, and the age text's
// limits.
#include "util/UDateTimeUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Exception.h"
#include "support/CalendarAges.h"

namespace halyard {
namespace {

// A difference below one millisecond counts as no difference in either direction. Half a
// millisecond is therefore neither later nor earlier, while a full one, built with EncodeDateTime
// instead of by adding a fraction, decides both comparisons.
TEST(IsLaterThan, NeedsAtLeastOneMillisecond) {
  TDateTime base = EncodeDateTime(2024, 5, 1, 10, 0, 0, 0);
  EXPECT_FALSE(IsLaterThan(base, base));
  EXPECT_FALSE(IsLaterThan(base + OneMillisecond / 2, base));
  EXPECT_FALSE(IsLaterThan(base, base + OneMillisecond / 2));
  EXPECT_FALSE(IsEarlierThan(base, base + OneMillisecond / 2));
  TDateTime later = EncodeDateTime(2024, 5, 1, 10, 0, 0, 1);
  EXPECT_TRUE(IsLaterThan(later, base));
  EXPECT_FALSE(IsLaterThan(base, later));
  EXPECT_TRUE(IsEarlierThan(base, later));
  EXPECT_FALSE(IsEarlierThan(later, base));
}

TEST(IsInFuture, ComparesWithNow) {
  // The clock moves on between this call and the one inside the function, so a whole minute of
  // margin keeps the result independent of how long the test takes.
  EXPECT_TRUE(IsInFuture(Now() + OneMinute));
  EXPECT_FALSE(IsInFuture(Now() - OneMinute));
}

TEST(AgeInYears, IsTheCalendarAgeAtAnyTimeOfDay) {
  for (const TCalendarAge& age : CalendarAges()) {
    SCOPED_TRACE(age.Name);
    const TDateTime birth = CalendarAgeStamp(age.Birth);
    const TDateTime at = CalendarAgeStamp(age.At);
    int years = -99;
    // A negative Years in the table marks a birth after the reference date, for which the call
    // must return false.
    EXPECT_EQ(TryAgeInYears(birth, at, years), age.Years >= 0);
    if (age.Years >= 0) {
      EXPECT_EQ(years, age.Years);
      EXPECT_EQ(AgeInYears(birth, at), age.Years);
    } else {
      EXPECT_LT(years, 0);
    }
    // The text says "N/A" unless the birth is before the moment and within 119 calendar years.
    const bool shown = birth < at && YearOf(at) - YearOf(birth) <= 119;
    // The limit counts calendar years, not completed ones, so the text can be N/A even where the
    // age itself is valid.
    EXPECT_EQ(AgeInYearsText(birth, at),
              shown ? std::to_string(age.Years) + " years" : std::string("N/A"));
  }
}

TEST(AgeInYears, BirthAfterTheDateFails) {
  // Zero would be a valid age, so starting from it shows that the failing call itself writes -1.
  int years = 0;
  EXPECT_FALSE(TryAgeInYears(EncodeDate(2010, 1, 2), EncodeDate(2010, 1, 1), years));
  EXPECT_EQ(years, -1);
  try {
    // For the same dates the Try form returns false, while this one raises the assertion.
    AgeInYears(EncodeDate(2010, 1, 2), EncodeDate(2010, 1, 1));
    ADD_FAILURE() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("Assertion failure", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find("lib/util/UDateTimeUtils"), std::string::npos) << e.Message();
  }
}

// In the first case the birthday falls one day after the reference date, so 2024 - 1980 = 44 drops
// to 43. The case of 120 calendar years has only 119 completed ones, but 2024 - 1904 = 120 exceeds
// the limit and gives N/A. A birth on the reference date itself gives N/A too, not "0 years".
TEST(AgeInYearsText, GivesYearsWithinLimitsAndNAOtherwise) {
  struct Case {
    const char* name;
    TDateTime birth;
    TDateTime at;
    const char* text;
  };
  const Case cases[] = {
      {"ordinary", EncodeDate(1980, 5, 17), EncodeDate(2024, 5, 16), "43 years"},
      {"equal dates", EncodeDate(2000, 1, 1), EncodeDate(2000, 1, 1), "N/A"},
      {"birth after the date", EncodeDate(2001, 1, 1), EncodeDate(2000, 1, 1), "N/A"},
      {"119 years", EncodeDate(1905, 3, 1), EncodeDate(2024, 3, 1), "119 years"},
      {"120 calendar years", EncodeDate(1904, 12, 31), EncodeDate(2024, 1, 1), "N/A"},
      {"under a year", EncodeDate(2024, 1, 1), EncodeDate(2024, 6, 1), "0 years"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgeInYearsText(c.birth, c.at), c.text);
  }
}

TEST(AgeInYearsText, ReportsAFailureAsText) {
  // NaN is not a date, and the text function reports that in its result instead of letting an
  // exception reach the caller.
  EXPECT_EQ(AgeInYearsText(EncodeDate(2000, 1, 1), std::nan("")), "Error in calculation");
}

}  // namespace
}  // namespace halyard
