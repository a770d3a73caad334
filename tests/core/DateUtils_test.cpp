// Date-time encoding and decoding, calendar arithmetic, formatting and parsing.
#include "core/DateUtils.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Exception.h"
#include "support/ScopedEnv.h"

namespace halyard {
namespace {

// The value as readable text with every field, for comparing results of arithmetic.
std::string Show(TDateTime value) {
  // Minutes are written "nn" so that they can't be mistaken for the month. Comparing text to the
  // millisecond also hides the tiny binary errors that sums of day fractions carry.
  return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value);
}

// The message of the EConvertError that `action` raises, or "(no exception)".
template <typename Action>
std::string ConvertErrorOf(Action action) {
  // Only EConvertError is turned into text. Another exception type passes through and fails the
  // test, and an action that raises nothing yields a text that matches no expected message.
  try {
    action();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return "(no exception)";
}

TEST(DateUtils, EncodeDateGivesDaysSince18991230AndDecodesBack) {
  struct Case {
    int year, month, day;
    double serial;
    int dayOfWeek, dayOfTheWeek, dayOfTheYear;
  };
  // The two weekday columns number the days differently: dayOfWeek runs from Sunday = 1 to
  // Saturday = 7, dayOfTheWeek from Monday = 1 to Sunday = 7. Day 0, a Saturday, is therefore 7
  // and 6. The serials 60 and 61 for 28 February and 1 March 1900 show that 1900 has no leap day,
  // and day 258 for 14 September 1752 shows that no days are skipped in that year.
  const Case cases[] = {
      {1899, 12, 30, 0, 7, 6, 364},       {1899, 12, 29, -1, 6, 5, 363},
      {1900, 2, 28, 60, 4, 3, 59},        {1900, 3, 1, 61, 5, 4, 60},
      {2000, 2, 29, 36585, 3, 2, 60},     {2023, 2, 28, 44985, 3, 2, 59},
      {2024, 2, 29, 45351, 5, 4, 60},     {2024, 12, 31, 45657, 3, 2, 366},
      {1970, 1, 1, 25569, 5, 4, 1},       {1800, 1, 1, -36522, 4, 3, 1},
      {1752, 9, 14, -53797, 5, 4, 258},   {1, 1, 1, -693593, 2, 1, 1},
      {9999, 12, 31, 2958465, 6, 5, 365},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    const TDateTime value = EncodeDate(c.year, c.month, c.day);
    // Exact comparison is right here, since a date without a time is a whole number that a double
    // holds exactly.
    EXPECT_EQ(value, c.serial);
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(DayOfWeek(value), c.dayOfWeek);
    EXPECT_EQ(DayOfTheWeek(value), c.dayOfTheWeek);
    EXPECT_EQ(DayOfTheYear(value), c.dayOfTheYear);
  }
}

TEST(DateUtils, EncodeDateRefusesImpossibleDates) {
  struct Case {
    int year, month, day;
  };
  // The rows cover a leap day in years that have none (1900 and 2100 divide by 100 but not by
  // 400), days and months just outside their range, and years outside 1 to 9999.
  const Case cases[] = {{2023, 2, 29}, {1900, 2, 29}, {2100, 2, 29}, {2024, 4, 31},
                        {2024, 13, 1}, {2024, 0, 1},  {2024, 1, 0},  {0, 1, 1},
                        {10000, 1, 1}, {-1, 1, 1},    {2024, -1, 1}, {2024, 1, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    // A marker value: a refused call must leave its output argument as it was, so callers can
    // preset a default.
    TDateTime value = 123;
    EXPECT_FALSE(TryEncodeDate(c.year, c.month, c.day, value));
    EXPECT_EQ(value, 123);
    EXPECT_EQ(ConvertErrorOf([&] { EncodeDate(c.year, c.month, c.day); }),
              "Invalid argument to date encode");
  }
}

TEST(DateUtils, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2100, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInAMonth(2023, 12), 31);
  // A month that doesn't exist has 0 days; no error is raised.
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
}

TEST(DateUtils, EncodeTimeRoundTripsAndRefusesOutOfRangeFields) {
  struct Case {
    int hour, minute, second, milliSecond;
    bool valid;
  };
  // The valid rows reach both ends of the day, and each field is then taken one step past its
  // limit by itself, so a missing check on one field can't hide behind another.
  const Case cases[] = {{0, 0, 0, 0, true},    {12, 0, 0, 0, true},     {23, 59, 59, 999, true},
                        {13, 5, 9, 7, true},   {24, 0, 0, 0, false},    {12, 60, 0, 0, false},
                        {12, 0, 60, 0, false}, {12, 0, 0, 1000, false}, {-1, 0, 0, 0, false},
                        {0, 0, 0, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                 std::to_string(c.second) + "." + std::to_string(c.milliSecond));
    TDateTime value = 7;
    EXPECT_EQ(TryEncodeTime(c.hour, c.minute, c.second, c.milliSecond, value), c.valid);
    if (!c.valid) {
      EXPECT_EQ(value, 7);
      EXPECT_EQ(ConvertErrorOf([&] { EncodeTime(c.hour, c.minute, c.second, c.milliSecond); }),
                "Invalid argument to time encode");
      continue;
    }
    // The expected value is the milliseconds since midnight divided once by those of a day:
    // 13:05:09.007 is 47109007 / 86400000. The 60.0 makes the sum a double. The comparison is
    // exact, so an encoder that added separate fractions for hours, minutes and seconds could
    // differ in the last bit and fail.
    EXPECT_EQ(value,
              (((c.hour * 60.0 + c.minute) * 60 + c.second) * 1000 + c.milliSecond) / MSecsPerDay);
    int hour = 0, minute = 0, second = 0, milliSecond = 0;
    DecodeTime(value, hour, minute, second, milliSecond);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(milliSecond, c.milliSecond);
  }
}

TEST(DateUtils, DatesBefore18991230KeepTheTimeAsTheFractionsAbsoluteValue) {
  // The integer part picks the day and the fraction counts forward from that day's midnight, even
  // below zero. So -1.25 is day -1 (29 December) plus 0.25 of a day, 06:00, and 18:00 on that day
  // is the smaller number -1.75.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 18, 0, 0, 0), -1.75);
  EXPECT_EQ(EncodeDateTime(1800, 1, 1, 12, 0, 0, 0), -36522.5);
  struct Case {
    TDateTime value;
    const char* shown;
  };
  // Between -1 and 1 the integer part is 0 on both sides, so -0.5 and 0.5 both mean noon on 30
  // December 1899.
  const Case cases[] = {{-1.25, "1899-12-29 06:00:00.000"},
                        {-1.75, "1899-12-29 18:00:00.000"},
                        {-0.5, "1899-12-30 12:00:00.000"},
                        {0.5, "1899-12-30 12:00:00.000"},
                        {-36522.5, "1800-01-01 12:00:00.000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Show(c.value), c.shown);
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliSecond = 0;
  DecodeDateTime(EncodeDateTime(1752, 9, 14, 23, 59, 59, 999), year, month, day, hour, minute,
                 second, milliSecond);
  // Comparing the fields as one list prints all seven when any of them is wrong.
  EXPECT_EQ((std::vector<int>{year, month, day, hour, minute, second, milliSecond}),
            (std::vector<int>{1752, 9, 14, 23, 59, 59, 999}));
}

TEST(DateUtils, DecodingRoundsToTheNearestMillisecond) {
  // The last millisecond before a leap day ends is the hardest place to round, because a carry
  // runs through every field up to the month.
  const TDateTime lastMillisecond = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
  EXPECT_EQ(Show(lastMillisecond + 0.4 * OneMillisecond), "2024-02-29 23:59:59.999");
  // Rounding up past midnight moves the date as well, so date and time never disagree.
  EXPECT_EQ(Show(lastMillisecond + 0.6 * OneMillisecond), "2024-03-01 00:00:00.000");
  // The single-field functions must round the same way: cutting off the fraction would answer 29
  // here while the formatted text says 1 March.
  EXPECT_EQ(DayOf(lastMillisecond + 0.6 * OneMillisecond), 1);
  // A third of a day has no exact binary form. Rounding to the nearest millisecond gives 28800000,
  // exactly 08:00.
  EXPECT_EQ(Show(1.0 / 3), "1899-12-30 08:00:00.000");
  EXPECT_EQ(Show(EncodeDate(2024, 2, 29) + 13 * OneHour + 5 * OneMinute + 9 * OneSecond),
            "2024-02-29 13:05:09.000");
  const TDateTime value = EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
  EXPECT_EQ(YearOf(value), 2024);
  EXPECT_EQ(MonthOf(value), 2);
  EXPECT_EQ(DayOf(value), 29);
  EXPECT_EQ(HourOf(value), 13);
  EXPECT_EQ(MinuteOf(value), 5);
  EXPECT_EQ(SecondOf(value), 9);
  EXPECT_EQ(MilliSecondOf(value), 7);
}

// First the date is wrong and then the time, each beside a valid other half. The output stays 5
// both times, so a valid half is not stored on its own. The message lists the fields without zero
// padding.
TEST(DateUtils, EncodeDateTimeNamesTheRefusedFields) {
  TDateTime value = 5;
  EXPECT_FALSE(TryEncodeDateTime(2023, 2, 29, 10, 0, 0, 0, value));
  EXPECT_FALSE(TryEncodeDateTime(2024, 2, 29, 24, 0, 0, 0, value));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(ConvertErrorOf([] { EncodeDateTime(2023, 2, 29, 10, 0, 0, 0); }),
            "'2023/2/29 10:0:0.0' is not a valid date and time");
}

TEST(DateUtils, NonNumbersAndTimeStampsOutsideTheCalendarAreConversionErrors) {
  EXPECT_THROW(DateTimeToTimeStamp(std::nan("")), EConvertError);
  EXPECT_THROW(DateTimeToTimeStamp(std::numeric_limits<double>::infinity()), EConvertError);
  EXPECT_THROW(FormatDateTime("yyyy", 1e300), EConvertError);
  // A format with nothing but quoted text needs no date fields, so even a value that is not a
  // number passes.
  EXPECT_EQ(FormatDateTime("'literal only'", std::nan("")), "literal only");
  // 1 January of year 1 has day number 1 in a time stamp (-693593 + 693594), so one day earlier is
  // 0, which is refused. The message shows the day and the milliseconds joined by a point.
  EXPECT_EQ(ConvertErrorOf([] { IncDay(EncodeDate(1, 1, 1), -1); }),
            "'0.0' is not a valid timestamp");
  EXPECT_THROW(IncDay(EncodeDate(9999, 12, 31), 1), EConvertError);
  // Adding the largest or smallest 64-bit count has to end in a conversion error, not in a sum
  // that wraps round to a plausible date.
  EXPECT_THROW(IncMilliSecond(0, std::numeric_limits<std::int64_t>::max()), EConvertError);
  EXPECT_THROW(IncSecond(0, std::numeric_limits<std::int64_t>::min()), EConvertError);
  TTimeStamp stamp;
  stamp.Date = DateDelta;
  // The milliseconds of a time stamp run from 0 to 86399999. A full day's worth is one too many
  // and is not carried into the next day.
  stamp.Time = MSecsPerDay;
  EXPECT_EQ(ConvertErrorOf([&] { TimeStampToDateTime(stamp); }),
            "'693594.86400000' is not a valid timestamp");
}

TEST(DateUtils, IncMonthClampsTheDayAndKeepsTheTime) {
  struct Case {
    TDateTime from;
    int months;
    const char* expected;
  };
  // A day that the target month lacks becomes that month's last day: 31 January plus 1 month is 29
  // February in 2024 and 28 February in 2023. Going back 13 months from January 2024 crosses two
  // year ends and lands in December 2022. The 1899 rows cross zero, where the time must change its
  // sign along with the day: 31 December 06:00 is 1.25, and a month earlier is -30.25.
  const Case cases[] = {
      {EncodeDateTime(2024, 1, 31, 10, 30, 0, 0), 1, "2024-02-29 10:30:00.000"},
      {EncodeDateTime(2023, 1, 31, 10, 30, 0, 0), 1, "2023-02-28 10:30:00.000"},
      {EncodeDate(2024, 3, 31), -1, "2024-02-29 00:00:00.000"},
      {EncodeDate(2023, 3, 31), -1, "2023-02-28 00:00:00.000"},
      {EncodeDate(2024, 5, 31), 1, "2024-06-30 00:00:00.000"},
      {EncodeDate(2023, 12, 31), 2, "2024-02-29 00:00:00.000"},
      {EncodeDate(2024, 1, 15), -13, "2022-12-15 00:00:00.000"},
      {EncodeDate(2024, 1, 15), -1, "2023-12-15 00:00:00.000"},
      {EncodeDate(2024, 12, 15), 1, "2025-01-15 00:00:00.000"},
      {EncodeDate(2024, 1, 15), 25, "2026-02-15 00:00:00.000"},
      {EncodeDate(2024, 1, 15), 0, "2024-01-15 00:00:00.000"},
      {EncodeDateTime(1899, 12, 31, 6, 0, 0, 0), -1, "1899-11-30 06:00:00.000"},
      {EncodeDateTime(1899, 12, 15, 18, 0, 0, 0), 1, "1900-01-15 18:00:00.000"},
      {EncodeDateTime(1900, 1, 15, 18, 0, 0, 0), -1, "1899-12-15 18:00:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.from) + " + " + std::to_string(c.months));
    EXPECT_EQ(Show(IncMonth(c.from, c.months)), c.expected);
  }
  // Without a count IncYear adds one year. The leap day is cut to the 28th in 2025 but kept when
  // the target, 2020, is a leap year too.
  EXPECT_EQ(Show(IncYear(EncodeDate(2024, 2, 29))), "2025-02-28 00:00:00.000");
  EXPECT_EQ(Show(IncYear(EncodeDate(2024, 2, 29), -4)), "2020-02-29 00:00:00.000");
  // Leaving the calendar by months is reported by the date encoder, with a different message from
  // the time stamp error that IncDay gives.
  EXPECT_EQ(ConvertErrorOf([] { IncMonth(EncodeDate(9999, 12, 1), 1); }),
            "Invalid argument to date encode");
  // 2024 plus the largest int doesn't fit in an int, so this call must raise an error and not
  // answer a wrapped year.
  EXPECT_THROW(IncYear(EncodeDate(2024, 1, 1), std::numeric_limits<int>::max()), EConvertError);
}

TEST(DateUtils, IncrementsAreExactAcrossMidnightAnd18991230) {
  struct Case {
    const char* name;
    TDateTime result;
    const char* expected;
  };
  // Adding to the raw number goes wrong across zero: 0.25 - 1 is -0.75, which reads as 18:00 on 30
  // December, while the right answer is -1.25, 06:00 on the 29th. In the same way -1.25 plus 2
  // days must be 1.25 and not 0.75. The 2024 rows carry through a leap day and a year end.
  const Case cases[] = {
      {"day back over zero", IncDay(0.25, -1), "1899-12-29 06:00:00.000"},
      {"day forward over zero", IncDay(-1.25, 2), "1899-12-31 06:00:00.000"},
      {"hour back over zero", IncHour(EncodeDateTime(1899, 12, 30, 1, 0, 0, 0), -2),
       "1899-12-29 23:00:00.000"},
      {"hour forward from negative", IncHour(-1.75, 7), "1899-12-30 01:00:00.000"},
      {"minute", IncMinute(EncodeDateTime(2024, 2, 29, 23, 59, 0, 0), 1),
       "2024-03-01 00:00:00.000"},
      {"second", IncSecond(EncodeDateTime(2024, 2, 29, 13, 5, 9, 0), -3600),
       "2024-02-29 12:05:09.000"},
      {"millisecond", IncMilliSecond(EncodeDateTime(2024, 12, 31, 23, 59, 59, 999)),
       "2025-01-01 00:00:00.000"},
      {"many days", IncDay(EncodeDate(2024, 2, 29), 365), "2025-02-28 00:00:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Show(c.result), c.expected);
  }
}

TEST(DateUtils, DateAndTimeParts) {
  const TDateTime value = EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
  EXPECT_EQ(DateOf(value), 45351);
  // A time by itself has day 0 as its date, which is why it is shown with 1899-12-30.
  EXPECT_EQ(Show(TimeOf(value)), "1899-12-30 13:05:09.007");
  EXPECT_EQ(StartOfTheDay(value), 45351);
  EXPECT_EQ(Show(EndOfTheDay(value)), "2024-02-29 23:59:59.999");
  // Before 1899-12-30 the date is still the integer part and the time a positive fraction.
  EXPECT_EQ(DateOf(-1.75), -1);
  EXPECT_EQ(TimeOf(-1.75), 0.75);
  // The end of a day before zero has the larger fraction, so it lies just above -2 and not just
  // below -1.
  EXPECT_EQ(Show(EndOfTheDay(-1.25)), "1899-12-29 23:59:59.999");
  // A tenth of a millisecond before midnight rounds up to 29 February, so DateOf must round first;
  // cutting off the fraction would answer the 28th.
  EXPECT_EQ(Show(DateOf(EncodeDate(2024, 2, 29) - 0.1 * OneMillisecond)),
            "2024-02-29 00:00:00.000");
}

TEST(DateUtils, ComparisonsWorkToTheMillisecond) {
  const TDateTime value = EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
  // A difference below half a millisecond counts as equal, so values that reached the same moment
  // by different sums still match.
  EXPECT_EQ(CompareDateTime(value, value + 0.3 * OneMillisecond), 0);
  EXPECT_EQ(CompareDateTime(value, IncMilliSecond(value)), -1);
  EXPECT_EQ(CompareDateTime(IncMilliSecond(value), value), 1);
  // -1.25 (29 Dec 06:00) is earlier than -1.5 (29 Dec 12:00) though the number is larger.
  EXPECT_EQ(CompareDateTime(-1.25, -1.5), -1);
  EXPECT_TRUE(SameDate(value, EncodeDate(2024, 2, 29)));
  EXPECT_FALSE(SameDate(value, EncodeDate(2024, 3, 1)));
  EXPECT_TRUE(SameDate(-1.25, -1.75));
  // Moving by whole days keeps the time of day, and only that is compared here.
  EXPECT_TRUE(SameTime(value, value - 3));
  EXPECT_FALSE(SameTime(value, IncSecond(value)));
  EXPECT_TRUE(SameDateTime(value, value + 0.2 * OneMillisecond));
  EXPECT_FALSE(SameDateTime(value, IncMilliSecond(value)));
}

TEST(DateUtils, BetweenCountsWholeUnitsInEitherOrder) {
  struct Case {
    TDateTime a, b;
    std::int64_t milliSeconds, seconds, minutes, hours;
    int days, weeks, months, years;
  };
  // The counts are full elapsed units, not differences between fields: from 9.007 s to 10.006 s
  // the seconds field changes, but 999 ms make 0 seconds. One millisecond short of 15 days gives
  // 14 days and 359 hours. In the last row the numbers differ by 1.5, yet 29 December 06:00 to 30
  // December 06:00 is 24 hours.
  const Case cases[] = {
      {EncodeDateTime(2024, 2, 29, 13, 5, 9, 7), EncodeDateTime(2024, 2, 29, 13, 5, 9, 7), 0, 0, 0,
       0, 0, 0, 0, 0},
      {EncodeDateTime(2024, 2, 29, 13, 5, 9, 7), EncodeDateTime(2024, 2, 29, 13, 5, 10, 6), 999, 0,
       0, 0, 0, 0, 0, 0},
      {EncodeDateTime(2024, 1, 1, 0, 0, 0, 0), EncodeDateTime(2024, 1, 15, 23, 59, 59, 999),
       1295999999, 1295999, 21599, 359, 14, 2, 0, 0},
      {EncodeDate(2020, 1, 1), EncodeDate(2021, 1, 1), 31622400000, 31622400, 527040, 8784, 366, 52,
       12, 1},
      // The year and month counts are approximate: 365 days are not 365.25.
      {EncodeDate(2021, 1, 1), EncodeDate(2022, 1, 1), 31536000000, 31536000, 525600, 8760, 365, 52,
       11, 0},
      {-1.25, 0.25, 86400000, 86400, 1440, 24, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.a) + " .. " + Show(c.b));
    // Each pair is run both ways round, and the counts must be the same and never negative.
    for (const auto& [now, then] : {std::pair(c.a, c.b), std::pair(c.b, c.a)}) {
      EXPECT_EQ(MilliSecondsBetween(now, then), c.milliSeconds);
      EXPECT_EQ(SecondsBetween(now, then), c.seconds);
      EXPECT_EQ(MinutesBetween(now, then), c.minutes);
      EXPECT_EQ(HoursBetween(now, then), c.hours);
      EXPECT_EQ(DaysBetween(now, then), c.days);
      EXPECT_EQ(WeeksBetween(now, then), c.weeks);
      EXPECT_EQ(MonthsBetween(now, then), c.months);
      EXPECT_EQ(YearsBetween(now, then), c.years);
    }
  }
}

TEST(DateUtils, UnixTimeIsPlainArithmeticWithoutZoneShift) {
  struct Case {
    TDateTime value;
    std::int64_t seconds, milliSeconds;
  };
  // The 2038 row is 2147483648, one more than a signed 32-bit integer can hold, so a narrower step
  // in the conversion shows up. The last row is day 0: -25569 days of 86400 seconds.
  const Case cases[] = {
      {UnixDateDelta, 0, 0},
      {EncodeDateTime(2024, 2, 29, 13, 5, 9, 0), 1709211909, 1709211909000},
      {EncodeDateTime(2038, 1, 19, 3, 14, 8, 0), 2147483648, 2147483648000},
      {EncodeDateTime(1969, 12, 31, 23, 59, 59, 0), -1, -1000},
      {EncodeDate(1899, 12, 30), -2209161600, -2209161600000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.value));
    EXPECT_EQ(DateTimeToUnix(c.value), c.seconds);
    EXPECT_EQ(DateTimeToUnixMs(c.value), c.milliSeconds);
    // The way back is compared as text, to the millisecond, because the division by the length of
    // a day may leave an error in the last bits.
    EXPECT_EQ(Show(UnixToDateTime(c.seconds)), Show(c.value));
    EXPECT_EQ(Show(UnixMsToDateTime(c.milliSeconds)), Show(c.value));
  }
  // Seconds truncate toward zero on both sides of the epoch.
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 23, 59, 59, 500)), 0);
  EXPECT_EQ(DateTimeToUnixMs(EncodeDateTime(1969, 12, 31, 23, 59, 59, 500)), -500);
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1970, 1, 1, 0, 0, 1, 999)), 1);
  EXPECT_EQ(Show(UnixMsToDateTime(1709211909123)), "2024-02-29 13:05:09.123");
}

TEST(DateUtils, FormatDateTimeExpandsEveryPatternLetter) {
  // Thursday 29 February 2024 13:05:09.007, and Tuesday 5 March 2024 00:04:03.045.
  const TDateTime afternoon = EncodeDateTime(2024, 2, 29, 13, 5, 9, 7);
  // The two moments complement each other: the first has an hour above 12, and the second has hour
  // 0, which a 12-hour clock writes as 12, and 45 ms, where padding to three digits shows.
  const TDateTime midnight = EncodeDateTime(2024, 3, 5, 0, 4, 3, 45);
  struct Case {
    const char* format;
    TDateTime value;
    const char* expected;
  };
  // The meaning of some letters depends on their surroundings. "mm" is the minute after an hour,
  // but the month after "nn" or once a stray letter such as "x" comes between. A marker behind an
  // hour switches just that hour to the 12-hour clock, so "hh h am/pm" gives "13 1 pm", while a
  // marker in front affects the hour that follows; in quotes it does nothing. "c" and the empty
  // format leave out the time at midnight.
  const Case cases[] = {
      {"dd/mm/yyyy hh:nn:ss", EncodeDateTime(2024, 2, 29, 13, 5, 9, 0), "29/02/2024 13:05:09"},
      {"yyyymmddhhnnss", afternoon, "20240229130509"},
      {"yyyymmddhhnnsszzz", afternoon, "20240229130509007"},
      {"d/m/yy h:n:s.z", midnight, "5/3/24 0:4:3.45"},
      {"y yyy Y", EncodeDate(2005, 1, 1), "05 2005 05"},
      {"yyyy", EncodeDate(1, 1, 1), "0001"},
      {"z|zz|zzz|zzzz", midnight, "45|45|045|045"},
      {"ddd dddd", afternoon, "Thu Thursday"},
      {"ddd dddd", midnight, "Tue Tuesday"},
      {"mmm mmmm MMMMM", afternoon, "Feb February February"},
      {"ddddd", afternoon, "29/02/2024"},
      {"dddddd", afternoon, "Thursday, 29 February 2024"},
      {"dddddddd", afternoon, "Thursday, 29 February 2024"},
      {"aaa aaaa", afternoon, "Thu Thursday"},
      {"t", afternoon, "13:05"},
      {"tt", afternoon, "13:05:09"},
      {"c", afternoon, "29/02/2024 13:05:09"},
      {"c", EncodeDate(2024, 2, 29), "29/02/2024"},
      {"", afternoon, "29/02/2024 13:05:09"},
      {"hhh:nnn:sss", afternoon, "13:05:09"},
      // "m" after an hour is the minute, also with separators or quoted text between.
      {"hh:mm", afternoon, "13:05"},
      {"yyyy-mm-dd hh:mm:ss", afternoon, "2024-02-29 13:05:09"},
      {"hh'h'mm", afternoon, "13h05"},
      {"h m", afternoon, "13 5"},
      {"hh:mmm", afternoon, "13:05"},
      {"mm/dd hh", afternoon, "02/29 13"},
      {"nn:mm", afternoon, "05:02"},
      {"hh x mm", afternoon, "13 x 02"},
      // 12-hour clock when a marker follows the hour (or came before it).
      {"h:nn am/pm", afternoon, "1:05 pm"},
      {"hh:nn AM/PM", midnight, "12:04 AM"},
      {"h a/p", afternoon, "1 p"},
      {"h A/P", midnight, "12 A"},
      {"hh:nn ampm", afternoon, "01:05 PM"},
      {"h am/pm", EncodeTime(12, 0, 0, 0), "12 pm"},
      {"h Am/Pm", EncodeTime(11, 59, 0, 0), "11 Am"},
      {"am/pm hh", afternoon, "pm 01"},
      {"hh 'am/pm'", afternoon, "13 am/pm"},
      {"hh h am/pm", afternoon, "13 1 pm"},
      // Literals, separators and characters that are no pattern letter.
      {"\"Day\" d 'of' mmmm", afternoon, "Day 29 of February"},
      {"'unterminated", afternoon, "unterminated"},
      {"[#] -_ x", afternoon, "[#] -_ x"},
      {"yyyy-mm-dd hh:nn", EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), "1899-12-29 06:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected);
  }
}

TEST(DateUtils, FormatDateTimeUsesTheGivenSettings) {
  // The changes go into a local copy, so tests that use the default settings don't see them.
  TFormatSettings settings = FormatSettings();
  settings.DateSeparator = '-';
  settings.TimeSeparator = '.';
  settings.TimeAMString = "vorm";
  settings.TimePMString = "nachm";
  // The month names count from zero, so index 1 is February.
  settings.ShortMonthNames[1] = "Feb.";
  const TDateTime value = EncodeDateTime(2024, 2, 29, 13, 5, 9, 0);
  // '/' and ':' in a format stand for the separators of the settings and are not copied as they
  // are.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", value, settings), "29-02-2024 13.05.09");
  EXPECT_EQ(FormatDateTime("h ampm", value, settings), "1 nachm");
  EXPECT_EQ(FormatDateTime("mmm", value, settings), "Feb.");
  // A zero character means no separator: nothing is written, not even a zero byte that would make
  // the text longer.
  settings.DateSeparator = '\0';
  EXPECT_EQ(FormatDateTime("dd/mm", value, settings), "2902");
  // A short date format that names itself expands one level and stops.
  settings.ShortDateFormat = "ddddd/mm";
  settings.DateSeparator = '/';
  // The outer "ddddd" becomes "ddddd/mm". The inner one yields nothing, so "/02" is left, and the
  // expansion can't recurse without end.
  EXPECT_EQ(FormatDateTime("ddddd", value, settings), "/02");
}

TEST(DateUtils, DateTimeToStrOmitsMidnight) {
  EXPECT_EQ(DateToStr(EncodeDateTime(2024, 2, 29, 13, 5, 9, 0)), "29/02/2024");
  EXPECT_EQ(TimeToStr(EncodeDateTime(2024, 2, 29, 13, 5, 9, 0)), "13:05:09");
  EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 2, 29, 13, 5, 9, 0)), "29/02/2024 13:05:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 29)), "29/02/2024");
  // One millisecond past midnight is not midnight, so the time is written, although the format has
  // no milliseconds and shows only zeros.
  EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 2, 29, 0, 0, 0, 1)), "29/02/2024 00:00:00");
  EXPECT_EQ(DateTimeToStr(0), "30/12/1899");
}

TEST(DateUtils, StrToDateReadsDayMonthYear) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  // Spaces around the numbers and one separator at the end are accepted. The number of digits
  // matters for the year: "0024" is the year 24 itself, while "24" is completed to 2024, "99" to
  // 1999 and "7" to 2007.
  const Case cases[] = {
      {"29/02/2024", 2024, 2, 29},  {"1/1/1900", 1900, 1, 1}, {" 29 / 2 / 2024 ", 2024, 2, 29},
      {"29/02/2024/", 2024, 2, 29}, {"1/1/0024", 24, 1, 1},   {"31/12/99", 1999, 12, 31},
      {"01/01/24", 2024, 1, 1},     {"5/6/7", 2007, 6, 5},    {"29/12/1899", 1899, 12, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime value = 0;
    ASSERT_TRUE(TryStrToDate(c.text, value));
    EXPECT_EQ(value, EncodeDate(c.year, c.month, c.day));
    EXPECT_EQ(StrToDate(c.text), value);
  }
  // Day and month alone mean this year.
  EXPECT_EQ(StrToDate("5/3"), EncodeDate(CurrentYear(), 3, 5));
}

TEST(DateUtils, StrToDateRefusesWithTheTextInTheMessage) {
  // Refused are dates that don't exist, a separator other than the one in the settings, text or a
  // time after the date, a day without a month and a missing first number.
  const char* cases[] = {"",           "29/02/2023", "2024-02-29",  "29.02.2024",       "abc",
                         "32/01/2024", "1/13/2024",  "29/02/2024x", "29/02/2024 10:00", "29",
                         "29/",        "/02/2024"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // The marker must survive the failed call, and the Def variant answers the default it was
    // given.
    TDateTime value = 42;
    EXPECT_FALSE(TryStrToDate(text, value));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(StrToDateDef(text, 42), 42);
    EXPECT_EQ(ConvertErrorOf([&] { StrToDate(text); }),
              std::string("'") + text + "' is not a valid date");
  }
}

TEST(DateUtils, StrToDateFollowsTheSettingsOrderSeparatorAndWindow) {
  TFormatSettings ymd = FormatSettings();
  // The order of the letters in the short date format decides which number is the day, the month
  // or the year.
  ymd.ShortDateFormat = "yyyy-mm-dd";
  ymd.DateSeparator = '-';
  EXPECT_EQ(StrToDate("2024-02-29", ymd), EncodeDate(2024, 2, 29));
  EXPECT_EQ(StrToDateDef("29/02/2024", -1, ymd), -1);
  TFormatSettings mdy = FormatSettings();
  mdy.ShortDateFormat = "m/d/yyyy";
  EXPECT_EQ(StrToDate("2/29/2024", mdy), EncodeDate(2024, 2, 29));
  // With two numbers the order still applies: 3 is the month and 15 the day.
  EXPECT_EQ(StrToDate("3/15", mdy), EncodeDate(CurrentYear(), 3, 15));
  // With no window a short year is taken in the current century.
  TFormatSettings noWindow = FormatSettings();
  noWindow.TwoDigitYearCenturyWindow = 0;
  // The integer division drops the last two digits, so 2024 gives 2000, and "99" is then expected
  // as 2099 and not 1999.
  const int century = CurrentYear() / 100 * 100;
  EXPECT_EQ(YearOf(StrToDate("1/1/99", noWindow)), century + 99);
  EXPECT_EQ(YearOf(StrToDate("1/1/05", noWindow)), century + 5);
}

TEST(DateUtils, StrToTimeReadsHoursMinutesSecondsAndMarkers) {
  struct Case {
    const char* text;
    const char* expected;  // hh:nn:ss.zzz, or nullptr when the text is refused
  };
  // The digits after the point are a decimal fraction, so ".5" is 500 ms, and a fourth digit is
  // refused. A marker may stand on either side of the time and needs an hour from 1 to 12: "12:00
  // AM" is hour 0, "12:30 pm" stays 12, and "13:05 PM" and "0:30 AM" are refused. An hour alone is
  // enough, but a separator must be followed by a number.
  const Case cases[] = {
      {"13:05", "13:05:00.000"},
      {"13:05:09", "13:05:09.000"},
      {"13:05:09.5", "13:05:09.500"},
      {"13:05:09.123", "13:05:09.123"},
      {"9", "09:00:00.000"},
      {" 09 : 05 ", "09:05:00.000"},
      {"1:05 PM", "13:05:00.000"},
      {"1:05pm", "13:05:00.000"},
      {"12:00 AM", "00:00:00.000"},
      {"12:30 pm", "12:30:00.000"},
      {"PM 1:05", "13:05:00.000"},
      {"11:59:59 am", "11:59:59.000"},
      {"24:00", nullptr},
      {"13:60", nullptr},
      {"13:05 PM", nullptr},
      {"0:30 AM", nullptr},
      {"13:05:09.1234", nullptr},
      {"13:05x", nullptr},
      {"", nullptr},
      {":05", nullptr},
      {"13:05:09.", nullptr},
      {"13:", nullptr},
      {"AM", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime value = 42;
    const bool parsed = TryStrToTime(c.text, value);
    // This has to be an ASSERT: had a text been read that should be refused, the comparison below
    // would use a null `expected`.
    ASSERT_EQ(parsed, c.expected != nullptr);
    if (parsed) {
      EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", value), c.expected);
      // A time read by itself belongs to day 0, so it can be added to a date.
      EXPECT_EQ(DateOf(value), 0);
    } else {
      EXPECT_EQ(value, 42);
      EXPECT_EQ(StrToTimeDef(c.text, 42), 42);
      EXPECT_EQ(ConvertErrorOf([&] { StrToTime(c.text); }),
                std::string("'") + c.text + "' is not a valid time");
    }
  }
}

TEST(DateUtils, StrToDateTimeReadsDateTimeOrBoth) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr when the text is refused
  };
  // Either part may stand alone: a date means its midnight, and a time means day 0. One wrong part
  // refuses the whole text, as does anything after the time. The form with a "T" is not read here;
  // TryISO8601ToDate reads it.
  const Case cases[] = {
      {"29/02/2024 13:05:09", "2024-02-29 13:05:09.000"},
      {"29/02/2024", "2024-02-29 00:00:00.000"},
      {"29/02/2024  1:05 PM", "2024-02-29 13:05:00.000"},
      {"29/02/2024 13:05:09.250", "2024-02-29 13:05:09.250"},
      {"13:05", "1899-12-30 13:05:00.000"},
      {"29/12/1899 06:00", "1899-12-29 06:00:00.000"},
      {"29/02/2024 25:00", nullptr},
      {"29/02/2024 13:05 junk", nullptr},
      {"30/02/2024 13:05", nullptr},
      {"2024-02-29T13:05:09", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime value = 42;
    const bool parsed = TryStrToDateTime(c.text, value);
    ASSERT_EQ(parsed, c.expected != nullptr);
    if (parsed) {
      EXPECT_EQ(Show(value), c.expected);
    } else {
      EXPECT_EQ(value, 42);
      EXPECT_EQ(StrToDateTimeDef(c.text, 42), 42);
      EXPECT_EQ(ConvertErrorOf([&] { StrToDateTime(c.text); }),
                std::string("'") + c.text + "' is not a valid date and time");
    }
  }
  // The time is taken away from a day below zero: -1 and 0.25 make -1.25. Adding them would give
  // -0.75, which is 18:00 on the next day.
  EXPECT_EQ(StrToDateTime("29/12/1899 06:00"), -1.25);
  // The values have whole seconds because the text carries no milliseconds. The one at midnight is
  // written as a date alone and must still read back exactly.
  for (TDateTime value : {EncodeDateTime(2024, 2, 29, 13, 5, 9, 0), EncodeDate(2024, 2, 29),
                          EncodeDateTime(1800, 1, 1, 23, 59, 59, 0)}) {
    SCOPED_TRACE(Show(value));
    EXPECT_EQ(StrToDateTime(DateTimeToStr(value)), value);
  }
}

TEST(DateUtils, ISO8601WritesAndReadsLocalDateTimes) {
  EXPECT_EQ(DateToISO8601(EncodeDateTime(2024, 2, 29, 13, 5, 9, 7)), "2024-02-29T13:05:09.007");
  EXPECT_EQ(DateToISO8601(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0)), "1899-12-29T06:00:00.000");
  struct Case {
    const char* text;
    const char* expected;  // nullptr when the text is refused
  };
  // Each field needs its full width, and a time needs at least hours and minutes. A zone suffix,
  // "Z" or "+10:00", is refused, since the result is a plain local time. Digits past the third are
  // cut and not rounded, so ".1239" gives 123 ms, unlike StrToTime, which refuses them.
  const Case cases[] = {
      {"2024-02-29", "2024-02-29 00:00:00.000"},
      {"2024-02-29T13:05", "2024-02-29 13:05:00.000"},
      {"2024-02-29T13:05:09", "2024-02-29 13:05:09.000"},
      {"2024-02-29T13:05:09.5", "2024-02-29 13:05:09.500"},
      {"2024-02-29T13:05:09.007", "2024-02-29 13:05:09.007"},
      {"2024-02-29T13:05:09.1239", "2024-02-29 13:05:09.123"},
      {"1899-12-29T06:00", "1899-12-29 06:00:00.000"},
      {"2024-2-29", nullptr},
      {"2024-02-30", nullptr},
      {"2024-02-29T24:00", nullptr},
      {"2024-02-29T13:05:09Z", nullptr},
      {"2024-02-29T13:05:09+10:00", nullptr},
      {"2024-02-29 13:05", nullptr},
      {"2024-02-29T13", nullptr},
      {"2024-02-29T13:05:09.", nullptr},
      {"2024-02-29T", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTime value = 42;
    const bool parsed = TryISO8601ToDate(c.text, value);
    ASSERT_EQ(parsed, c.expected != nullptr);
    if (parsed) {
      EXPECT_EQ(Show(value), c.expected);
    } else {
      EXPECT_EQ(value, 42);
    }
  }
}

TEST(DateUtils, NowIsALocalTimeToTheMillisecond) {
  // The order of the calls matters: the two Now readings enclose the others, so the clock may
  // stand still between them but not run backwards.
  const TDateTime before = Now();
  const TDateTime today = Date();
  const TDateTime time = Time();
  const TDateTime after = Now();
  EXPECT_LE(CompareDateTime(before, after), 0);
  // A minute is far more than four calls need, so a slow machine still passes, while a reading
  // that is off by an hour fails.
  EXPECT_LT(MilliSecondsBetween(before, after), 60000);
  EXPECT_GE(YearOf(before), 2024);
  // Date answers a day without a time, and Time a fraction of one day without a date, from 0 up to
  // but not including 1.
  EXPECT_EQ(TimeOf(today), 0);
  EXPECT_GE(time, 0);
  EXPECT_LT(time, 1);
  EXPECT_EQ(CurrentYear(), YearOf(today));
}

TEST(DateUtils, NowFollowsTheLocalZoneOffset) {
  // POSIX zone texts need no zone database: "AEST-10" is ten hours ahead of UTC.
  const struct {
    const char* zone;
    // The sign is the opposite of the one in the zone text, which gives what to add to local time
    // to reach UTC: "AEST-10" is 10 * 3600 = 36000 seconds ahead, and "EST5" is 18000 behind.
    std::int64_t offsetSeconds;
  } cases[] = {{"UTC0", 0}, {"AEST-10", 36000}, {"EST5", -18000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // The object lives for one round of the loop, so the zone is in force for the readings below
    // and each round sets its own.
    TScopedTimeZone zone(c.zone);
    // The same clock as Now(): time() reads a coarser one, which can still show the last second
    // just after Now() has seen the next.
    const auto utcSeconds = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
    // UTC is read before and after Now, because a second may pass between the calls. Comparing
    // with a single reading would fail now and then.
    const std::int64_t utcBefore = utcSeconds();
    // DateTimeToUnix shifts no zones, so a local time gives a count that is ahead of UTC by the
    // zone's offset. Taking the offset away must land between the two UTC readings. Both sides
    // drop the part of a second, so they can be compared directly.
    const std::int64_t local = DateTimeToUnix(Now());
    const std::int64_t utcAfter = utcSeconds();
    EXPECT_GE(local - c.offsetSeconds, utcBefore);
    EXPECT_LE(local - c.offsetSeconds, utcAfter);
  }
}

}  // namespace
}  // namespace halyard
