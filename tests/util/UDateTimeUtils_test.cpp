// Date helpers: millisecond tolerance of the comparisons, ages across 29 February and the time of
// day, the assertion on a birth date after the reference date, and the age text's limits.
#include "util/UDateTimeUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Exception.h"

namespace halyard {
namespace {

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
  EXPECT_TRUE(IsInFuture(Now() + OneMinute));
  EXPECT_FALSE(IsInFuture(Now() - OneMinute));
}

TEST(AgeInYears, CountsWholeYearsIncludingTheTimeOfDay) {
  struct Case {
    const char* name;
    TDateTime birth;
    TDateTime at;
    int years;
  };
  const Case cases[] = {
      {"29 Feb, day before the next 1 Mar", EncodeDate(2000, 2, 29), EncodeDate(2001, 2, 28), 0},
      {"29 Feb, on 1 Mar", EncodeDate(2000, 2, 29), EncodeDate(2001, 3, 1), 1},
      {"29 Feb, 28 Feb of a leap year", EncodeDate(2000, 2, 29), EncodeDate(2004, 2, 28), 3},
      {"29 Feb, 29 Feb of a leap year", EncodeDate(2000, 2, 29), EncodeDate(2004, 2, 29), 4},
      {"28 Feb, 28 Feb of the next year", EncodeDate(2000, 2, 28), EncodeDate(2001, 2, 28), 1},
      {"an hour before the birthday time", EncodeDateTime(2000, 1, 1, 10, 0, 0, 0),
       EncodeDateTime(2010, 1, 1, 9, 0, 0, 0), 9},
      {"at the birthday time", EncodeDateTime(2000, 1, 1, 10, 0, 0, 0),
       EncodeDateTime(2010, 1, 1, 10, 0, 0, 0), 10},
      {"same moment", EncodeDate(2000, 6, 1), EncodeDate(2000, 6, 1), 0},
      {"before 1899-12-30", EncodeDate(1850, 7, 4), EncodeDate(1950, 7, 3), 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int years = -99;
    EXPECT_TRUE(TryAgeInYears(c.birth, c.at, years));
    EXPECT_EQ(years, c.years);
    EXPECT_EQ(AgeInYears(c.birth, c.at), c.years);
  }
}

TEST(AgeInYears, BirthAfterTheDateFails) {
  int years = 0;
  EXPECT_FALSE(TryAgeInYears(EncodeDate(2010, 1, 2), EncodeDate(2010, 1, 1), years));
  EXPECT_EQ(years, -1);
  try {
    AgeInYears(EncodeDate(2010, 1, 2), EncodeDate(2010, 1, 1));
    ADD_FAILURE() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("Assertion failure", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find("lib/util/UDateTimeUtils"), std::string::npos) << e.Message();
  }
}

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
  EXPECT_EQ(AgeInYearsText(EncodeDate(2000, 1, 1), std::nan("")), "Error in calculation");
}

}  // namespace
}  // namespace halyard
