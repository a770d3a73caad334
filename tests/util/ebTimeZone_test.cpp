// Time zones: the offset in force at the instant converted (winter and summer dates converted in
// the same run), half-hour zones, zones west of UTC, and the current bias.
#include "util/ebTimeZone.h"

#include <gtest/gtest.h>

#include "support/ScopedEnv.h"

namespace halyard {
namespace {

TEST(TimeZone, ConvertsWithTheOffsetInForceAtTheInstant) {
  struct Case {
    const char* zone;
    TDateTime local;
    TDateTime utc;
    int offsetSeconds;
  };
  const Case cases[] = {
      // Sydney: daylight saving (+11) in January, standard time (+10) in July.
      {"Australia/Sydney", EncodeDateTime(2024, 1, 15, 12, 0, 0, 250),
       EncodeDateTime(2024, 1, 15, 1, 0, 0, 250), 39600},
      {"Australia/Sydney", EncodeDateTime(2024, 7, 15, 12, 0, 0, 0),
       EncodeDateTime(2024, 7, 15, 2, 0, 0, 0), 36000},
      {"Australia/Adelaide", EncodeDateTime(2024, 1, 15, 0, 15, 0, 0),
       EncodeDateTime(2024, 1, 14, 13, 45, 0, 0), 37800},
      {"Australia/Darwin", EncodeDateTime(2024, 7, 1, 9, 30, 0, 0),
       EncodeDateTime(2024, 7, 1, 0, 0, 0, 0), 34200},
      {"America/St_Johns", EncodeDateTime(2024, 1, 15, 12, 0, 0, 0),
       EncodeDateTime(2024, 1, 15, 15, 30, 0, 0), -12600},
      {"UTC", EncodeDateTime(2024, 1, 15, 12, 0, 0, 0), EncodeDateTime(2024, 1, 15, 12, 0, 0, 0),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.local));
    TScopedTimeZone zone(c.zone);
    EXPECT_EQ(UTCOffsetAt(c.utc), c.offsetSeconds);
    EXPECT_EQ(CompareDateTime(LocalTimeToUTC(c.local), c.utc), 0)
        << FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", LocalTimeToUTC(c.local));
    EXPECT_EQ(CompareDateTime(UTCToLocalTime(c.utc), c.local), 0)
        << FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", UTCToLocalTime(c.utc));
  }
}

TEST(TimeZone, ConvertsAcrossTheDaylightSavingChange) {
  TScopedTimeZone zone("Australia/Sydney");
  // Daylight saving ended at 03:00 local (16:00 UTC) on 6 April 2024.
  EXPECT_EQ(CompareDateTime(UTCToLocalTime(EncodeDateTime(2024, 4, 6, 15, 59, 0, 0)),
                            EncodeDateTime(2024, 4, 7, 2, 59, 0, 0)),
            0);
  EXPECT_EQ(CompareDateTime(UTCToLocalTime(EncodeDateTime(2024, 4, 6, 16, 0, 0, 0)),
                            EncodeDateTime(2024, 4, 7, 2, 0, 0, 0)),
            0);
}

// The clock times of a change night, on every call: also right after a conversion of a time on
// the other side of the change, which leaves the system library leaning the other way. One in
// the hour a change repeats is the earlier of its two instants; one in the hour a change skips
// is read with the offset in force before the change, the instant of the later clock time it
// stands for.
TEST(TimeZone, TheChangeNightsClockTimesAreOneInstantOnEveryCall) {
  struct Case {
    const char* zone;
    TDateTime local;
    TDateTime utc;
    TDateTime readBack;  // the clock time of that instant
    TDateTime other;     // a local time on the other side of the change, converted first
  };
  const Case cases[] = {
      // Repeated. Sydney: 03:00 AEDT became 02:00 AEST on 4 April 2021; 02:30 AEDT is 15:30 UTC.
      {"Australia/Sydney", EncodeDateTime(2021, 4, 4, 2, 30, 0, 0), EncodeDateTime(2021, 4, 3, 15, 30, 0, 0),
       EncodeDateTime(2021, 4, 4, 2, 30, 0, 0), EncodeDateTime(2021, 4, 4, 4, 0, 0, 0)},
      // Berlin: 03:00 CEST became 02:00 CET on 31 October 2021; 02:30 CEST is 00:30 UTC.
      {"Europe/Berlin", EncodeDateTime(2021, 10, 31, 2, 30, 0, 0), EncodeDateTime(2021, 10, 31, 0, 30, 0, 0),
       EncodeDateTime(2021, 10, 31, 2, 30, 0, 0), EncodeDateTime(2021, 10, 31, 4, 0, 0, 0)},
      // New York: 02:00 EDT became 01:00 EST on 7 November 2021; 01:30 EDT is 05:30 UTC.
      {"America/New_York", EncodeDateTime(2021, 11, 7, 1, 30, 0, 0), EncodeDateTime(2021, 11, 7, 5, 30, 0, 0),
       EncodeDateTime(2021, 11, 7, 1, 30, 0, 0), EncodeDateTime(2021, 11, 7, 3, 0, 0, 0)},
      // Skipped. Sydney: 02:00 AEST became 03:00 AEDT on 4 October 2020 (16:00 UTC).
      {"Australia/Sydney", EncodeDateTime(2020, 10, 4, 2, 30, 0, 0), EncodeDateTime(2020, 10, 3, 16, 30, 0, 0),
       EncodeDateTime(2020, 10, 4, 3, 30, 0, 0), EncodeDateTime(2020, 10, 4, 1, 0, 0, 0)},
      {"Australia/Sydney", EncodeDateTime(2020, 10, 4, 2, 0, 0, 0), EncodeDateTime(2020, 10, 3, 16, 0, 0, 0),
       EncodeDateTime(2020, 10, 4, 3, 0, 0, 0), EncodeDateTime(2020, 10, 4, 4, 0, 0, 0)},
      {"Australia/Sydney", EncodeDateTime(2020, 10, 4, 2, 59, 59, 999), EncodeDateTime(2020, 10, 3, 16, 59, 59, 999),
       EncodeDateTime(2020, 10, 4, 3, 59, 59, 999), EncodeDateTime(2020, 10, 4, 4, 0, 0, 0)},
      // Lord Howe Island moves half an hour: 02:00 +10:30 became 02:30 +11:00.
      {"Australia/Lord_Howe", EncodeDateTime(2020, 10, 4, 2, 15, 0, 0), EncodeDateTime(2020, 10, 3, 15, 45, 0, 0),
       EncodeDateTime(2020, 10, 4, 2, 45, 0, 0), EncodeDateTime(2020, 10, 4, 4, 0, 0, 0)},
      // Berlin: 02:00 CET became 03:00 CEST on 28 March 2021.
      {"Europe/Berlin", EncodeDateTime(2021, 3, 28, 2, 30, 0, 0), EncodeDateTime(2021, 3, 28, 1, 30, 0, 0),
       EncodeDateTime(2021, 3, 28, 3, 30, 0, 0), EncodeDateTime(2021, 3, 28, 4, 0, 0, 0)},
      // New York: 02:00 EST became 03:00 EDT on 14 March 2021.
      {"America/New_York", EncodeDateTime(2021, 3, 14, 2, 30, 0, 0), EncodeDateTime(2021, 3, 14, 7, 30, 0, 0),
       EncodeDateTime(2021, 3, 14, 3, 30, 0, 0), EncodeDateTime(2021, 3, 14, 4, 0, 0, 0)},
      // Samoa skipped 30 December 2011 whole: the end of the 29th at -10:00 was the 31st at +14:00.
      {"Pacific/Apia", EncodeDateTime(2011, 12, 30, 12, 0, 0, 0), EncodeDateTime(2011, 12, 30, 22, 0, 0, 0),
       EncodeDateTime(2011, 12, 31, 12, 0, 0, 0), EncodeDateTime(2011, 12, 31, 12, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.local));
    TScopedTimeZone zone(c.zone);
    for (int round = 0; round < 3; ++round) {
      LocalTimeToUTC(c.other);
      EXPECT_EQ(CompareDateTime(LocalTimeToUTC(c.local), c.utc), 0)
          << FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", LocalTimeToUTC(c.local));
      EXPECT_EQ(CompareDateTime(UTCToLocalTime(c.utc), c.readBack), 0);
    }
  }
}

TEST(CurrentTimeZoneBias, IsUtcMinusLocalInMinutes) {
  struct Case {
    const char* zone;
    int bias;
  };
  // Zones without daylight saving, so the answer does not depend on today's date.
  const Case cases[] = {{"UTC", 0},
                        {"Australia/Brisbane", -600},
                        {"Australia/Darwin", -570},
                        {"Asia/Kolkata", -330},
                        {"America/Phoenix", 420}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    TScopedTimeZone zone(c.zone);
    EXPECT_EQ(CurrentTimeZoneBias(), c.bias);
  }
}

TEST(NowUTC, DiffersFromLocalNowByTheBias) {
  TScopedTimeZone zone("Australia/Brisbane");
  double hours = (Now() - NowUTC()) * HoursPerDay;
  EXPECT_NEAR(hours, 10.0, 0.01);
}

}  // namespace
}  // namespace halyard
