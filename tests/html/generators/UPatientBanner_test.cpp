#include "html/generators/UPatientBanner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/DateUtils.h"
#include "html/PersonPagesTestSupport.h"
#include "support/CalendarAges.h"

namespace halyard {
namespace {

using namespace std::chrono;

// The reference, from the calendar: a day as the program's date value (days from 30 December
// 1899), as an HL7 date, as the banners' date ("12-Mar-1980"), and the age in whole years as
// people count it: the difference of the years, one less before the month and day of birth.
TDateTime DayValue(year_month_day day) {
  return static_cast<TDateTime>((sys_days(day) - sys_days(1899y / December / 30)).count());
}
std::string HL7Date(year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}
std::string ShownDate(year_month_day day) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%s-%04d", static_cast<unsigned>(day.day()),
                kMonths[static_cast<unsigned>(day.month()) - 1], static_cast<int>(day.year()));
  return text;
}
int CalendarAge(year_month_day birth, year_month_day at) {
  const int years = static_cast<int>(at.year()) - static_cast<int>(birth.year());
  const bool before = at.month() < birth.month() ||
                      (at.month() == birth.month() && at.day() < birth.day());
  return before ? years - 1 : years;
}

class BirthDateWithAgeTest : public PersonPagesTest {};

TEST_F(BirthDateWithAgeTest, NamedDatesAndTimesOfDay) {
  const struct {
    std::string Birth;  // PID-7
    year_month_day At;
    double AtTime;  // the time of day of the moment asked about, a fraction of a day
    std::string Shown;
  } cases[] = {
      {"19800312", 2026y / March / 12, 0.0, "12-Mar-1980 (46y)"},
      {"19800312", 2026y / March / 11, 0.999, "12-Mar-1980 (45y)"},
      {"19800312", 2026y / March / 13, 0.5, "12-Mar-1980 (46y)"},
      // A birth recorded with its hour: the birthday is had from its morning all the same.
      {"198003121430", 2026y / March / 12, 0.375, "12-Mar-1980 14:30 (46y)"},
      {"19800312", 2026y / March / 12, 0.25, "12-Mar-1980 (46y)"},
      // Born on 29 February: a year older on 1 March of a year without one.
      {"20000229", 2001y / February / 28, 0.5, "29-Feb-2000 (0y)"},
      {"20000229", 2001y / March / 1, 0.0, "29-Feb-2000 (1y)"},
      {"20000229", 2004y / February / 29, 0.0, "29-Feb-2000 (4y)"},
      {"19991231", 2000y / January / 1, 0.0, "31-Dec-1999 (0y)"},
      {"19000101", 2025y / December / 31, 0.9, "01-Jan-1900 (125y)"},
      {"20260312", 2026y / March / 12, 0.1, "12-Mar-2026 (0y)"},
      {"20260313", 2026y / March / 12, 0.9, "13-Mar-2026 (Invalid)"},
      {"", 2026y / March / 12, 0.0, ""},
      {"not a date", 2026y / March / 12, 0.0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Birth + " at " + HL7Date(c.At));
    EXPECT_EQ(BirthDateWithAge(c.Birth, DayValue(c.At) + c.AtTime), c.Shown);
  }
}

// Every day of birth from the end of 1999 to the spring of 2004 (three 29 Februaries), on the
// days around the turn of February and of the year: the age is the calendar's.
TEST_F(BirthDateWithAgeTest, TheAgeIsTheCalendarAgeOnEveryDay) {
  const year_month_day ats[] = {
      2024y / February / 28, 2024y / February / 29, 2024y / March / 1, 2025y / February / 28,
      2025y / March / 1,     2025y / December / 31, 2026y / January / 1, 2026y / June / 15};
  for (sys_days day = sys_days(1999y / December / 25); day <= sys_days(2004y / March / 5);
       day += days(1)) {
    const year_month_day birth(day);
    for (const year_month_day& at : ats) {
      const std::string expected =
          ShownDate(birth) + " (" + std::to_string(CalendarAge(birth, at)) + "y)";
      // Late in the day asked about, as a banner made in the evening is.
      ASSERT_EQ(BirthDateWithAge(HL7Date(birth), DayValue(at) + 0.9), expected)
          << "born " << HL7Date(birth) << ", at " << HL7Date(at);
    }
  }
}

TEST_F(BirthDateWithAgeTest, TheAgeOfTheSharedRowsAtAnyTimeOfDay) {
  for (const TCalendarAge& age : CalendarAges()) {
    SCOPED_TRACE(age.Name);
    EXPECT_EQ(BirthAgeText(CalendarAgeStamp(age.Birth), CalendarAgeStamp(age.At)),
              age.Years >= 0 ? std::to_string(age.Years) + "y" : std::string("Invalid"));
  }
}

}  // namespace
}  // namespace halyard
