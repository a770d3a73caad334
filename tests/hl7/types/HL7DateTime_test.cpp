/*
 * Checks the conversions between HL7 date and time texts and TDateTime: writing at a chosen
 * precision, lenient reading, strict validation, display formats, sums on the text itself and ISO
 * 8601. Most tests walk a table of cases and name the current row with SCOPED_TRACE, so a failure
 * points at its input. Tests whose result depends on the local offset fix the time zone before the
 * first conversion. The display tests run inside a started test framework, because the separator,
 * the date format and the zone setting come from its storage.
 */
#include "hl7/types/HL7DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <optional>

#include "core/ebFrame.h"
#include "core/ebObserverPattern.h"
#include "support/FakeStorage.h"
#include "support/ScopedEnv.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// 15 March 2024 14:30:05.250.
TDateTime SampleDateTime() {
  // The parts all differ, so a swapped pair would show, and 250 milliseconds tells the three-digit
  // fraction .250 from the four-digit .2500.
  return EncodeDateTime(2024, 3, 15, 14, 30, 5, 250);
}

// A settings store whose observers are real, so that a change can be announced.
class TObservedStorage : public TFakeStorage {
 public:
  // The same list is returned on each call, so code that subscribes at start and a test that calls
  // Notify meet on one object.
  TRef<IebObservers> GetObservers() override { return FObservers; }

 private:
  TRef<IebObservers> FObservers = MakeRef<TebObservers>();
};

// A running test framework over a store holding the display settings.
class HL7DateTimeDisplay : public ::testing::Test {
 protected:
  // SetUp just fills the store. A test calls Start itself, which leaves it room to add settings
  // that must be there before the framework runs.
  void SetUp() override {
    FStorage->Set("HTML", "DateSeparator", "/");
    FStorage->Set("HTML", "DateFormat", "dd/mm/yyyy");
  }
  // Registration comes before the start, and the framework receives the store that SetUp has
  // filled. Changes made to FStorage later reach the same object.
  void Start() {
    RegisterHL7DateTime();
    TTestServices services;
    services.GlobalStorage = FStorage;
    StartTestFramework(services);
  }
  // A test may have stopped the framework itself, as the zone test does, so TearDown asks first
  // and does not stop it twice.
  void TearDown() override {
    if (FrameworkIsRunning()) StopTestFramework();
  }
  static bool FrameworkIsRunning() {
    // RunningTestFramework throws when nothing is running; the exception is the answer here and
    // not an error.
    try {
      RunningTestFramework();
      return true;
    } catch (const Exception&) {
      return false;
    }
  }

  // As a member, the zone is set before SetUp and lasts until after TearDown, so start, test and
  // stop see the same offset.
  TScopedTimeZone FZone{"Australia/Brisbane"};
  TRef<TObservedStorage> FStorage = MakeRef<TObservedStorage>();
};

// Precision adds one part per step: 0 is the year, 2 the day, 5 the seconds, 6 three decimals and
// 7 four. A zone asked for at 0 or 1 is left out, because such a text has no day for the offset to
// belong to.
TEST(HL7DateTimeWriters, WritePrecisionsAndAddTheZoneFromPrecisionTwo) {
  TScopedTimeZone zone("Australia/Brisbane");  // +1000 all year
  struct Case {
    int precision;
    bool withZone;
    const char* expected;
  } cases[] = {
      {0, false, "2024"},
      {1, false, "202403"},
      {2, false, "20240315"},
      {3, false, "2024031514"},
      {4, false, "202403151430"},
      {5, false, "20240315143005"},
      {6, false, "20240315143005.250"},
      {7, false, "20240315143005.2500"},
      {0, true, "2024"},
      {1, true, "202403"},
      {2, true, "20240315+1000"},
      {5, true, "20240315143005+1000"},
      {7, true, "20240315143005.2500+1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.precision << (c.withZone ? " with zone" : ""));
    EXPECT_EQ(DateTimeToHL7TS(SampleDateTime(), c.precision, c.withZone), c.expected);
  }
  // The null date gives "" even when a zone is wanted, not a zone standing alone.
  EXPECT_EQ(DateTimeToHL7TS(kHL7NullDate, 5, true), "");
  EXPECT_EQ(DateTimeToHL7DateOrTS(kHL7NullDate, true), "");
  // The form depends on the time of day: midnight is written as a plain date, other times to the
  // minute, which drops the 5 seconds of the sample.
  EXPECT_EQ(DateTimeToHL7DateOrTS(EncodeDate(2024, 3, 15), true), "20240315+1000");
  EXPECT_EQ(DateTimeToHL7DateOrTS(SampleDateTime(), false), "202403151430");
  EXPECT_EQ(DateTimeToHL7Date(SampleDateTime()), "20240315");
}

TEST(HL7DateTimeWriters, PrecisionSevenRoundsTheWholeValueOnce) {
  // One ten-thousandth of a second as a fraction of a day: 86,400 seconds times 10,000 is
  // 864,000,000. In the third row 9999.6 of them round to 10,000, a full second, which must carry
  // from 23:59:59 into 1 January 2025. Rounding the fraction apart from the seconds would lose
  // that carry.
  const double tenThousandth = 1.0 / 864000000.0;
  struct Case {
    const char* name;
    TDateTime value;
    const char* ts;
    const char* tm;
  } cases[] = {
      {"last ten-thousandth of a second", EncodeDateTime(2024, 3, 15, 14, 30, 5, 0) +
                                              9999 * tenThousandth,
       "20240315143005.9999", "143005.9999"},
      {"last instant of a year", EncodeDateTime(2024, 12, 31, 23, 59, 59, 0) + 9999 * tenThousandth,
       "20241231235959.9999", "235959.9999"},
      {"rounding up carries into the next year",
       EncodeDateTime(2024, 12, 31, 23, 59, 59, 0) + 9999.6 * tenThousandth,
       "20250101000000.0000", "000000.0000"},
      {"a quarter second", EncodeDateTime(2024, 3, 15, 14, 30, 5, 250), "20240315143005.2500",
       "143005.2500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The time-only form goes through the same rounding, so at the end of the year it wraps to
    // 000000.0000 with no day to carry into.
    EXPECT_EQ(DateTimeToHL7TS(c.value, 7, false), c.ts);
    EXPECT_EQ(DateTimeToHL7TM(c.value, 7, false), c.tm);
  }
}

TEST(HL7DateTimeWriters, ZoneIsTheOffsetInForceAtTheDateWritten) {
  TScopedTimeZone zone("Australia/Sydney");
  // Daylight saving runs from October to April, whatever today's season is.
  EXPECT_EQ(DateTimeToHL7TS(EncodeDateTime(2024, 1, 15, 12, 0, 0, 0), 4, true),
            "202401151200+1100");
  EXPECT_EQ(DateTimeToHL7TS(EncodeDateTime(2024, 7, 15, 12, 0, 0, 0), 4, true),
            "202407151200+1000");
  // The offset is looked up for the date in the text: January gets +1100 and July +1000. Taking
  // today's offset would make one of the two rows fail, depending on the season of the run.
  EXPECT_EQ(AddLocalTimeZone("202401151200"), "202401151200+1100");
  EXPECT_EQ(AddLocalTimeZone("202407151200"), "202407151200+1000");
  EXPECT_EQ(HL7TSToISO8601("20240115120000"), "2024-01-15T12:00:00+11:00");
  EXPECT_EQ(HL7TSToISO8601("20240715120000"), "2024-07-15T12:00:00+10:00");
}

TEST(HL7DateTimeWriters, LocalZoneTexts) {
  {
    TScopedTimeZone zone("UTC");
    // A machine on UTC writes "-0000": peers expect it.
    EXPECT_EQ(LocalHL7TimeZone(), "-0000");
    EXPECT_EQ(LocalISO8601TimeZone(), "Z");
  }
  {
    // POSIX zone strings count hours west of Greenwich as positive, so 5:30 here means an offset
    // of -05:30.
    TScopedTimeZone zone("<-0530>5:30");
    EXPECT_EQ(LocalHL7TimeZone(), "-0530");
    EXPECT_EQ(LocalISO8601TimeZone(), "-05:30");
  }
  {
    TScopedTimeZone zone("Australia/Brisbane");
    EXPECT_EQ(LocalHL7TimeZone(), "+1000");
    const std::string now = NowAsHL7TS();
    // The current time cannot be predicted, so the shape is checked: 14 digits up to the seconds
    // and 5 characters of zone make 19.
    EXPECT_EQ(now.size(), 19u) << now;
    EXPECT_EQ(now.substr(14), "+1000");
  }
}

TEST(HL7DateTimeWriters, TimeOfDayAndParts) {
  TScopedTimeZone zone("Australia/Brisbane");
  struct Case {
    int precision;
    const char* expected;
  } cases[] = {{3, "14"}, {4, "1430"}, {5, "143005"}, {6, "143005.250"}, {7, "143005.2500"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.precision);
    EXPECT_EQ(DateTimeToHL7TM(SampleDateTime(), c.precision, false), c.expected);
  }
  EXPECT_EQ(DateTimeToHL7TM(SampleDateTime(), 5, true), "143005+1000");
  // Precision 2 ends at the day, which a time of day cannot express, so it raises an error instead
  // of returning an empty text.
  ExpectRaises<EHL7DateTimeConversion>([] { DateTimeToHL7TM(SampleDateTime(), 2, false); },
                                       "Invalid precision");

  // A part that is not known is passed as -1, and parts may be missing just from the right: a day
  // without a month or a month without a year is refused. 0 is not a missing part but an invalid
  // one, and with all three missing the result is "".
  struct PartsCase {
    int year, month, day;
    const char* expected;  // null: raises "Invalid date"
  } parts[] = {
      {2024, -1, -1, "2024"}, {2024, 3, -1, "202403"}, {2024, 2, 29, "20240229"},
      {-1, -1, -1, ""},       {2023, 2, 29, nullptr},  {2024, 0, -1, nullptr},
      {2024, -1, 5, nullptr}, {-1, 3, -1, nullptr},    {2024, 13, -1, nullptr},
      {10000, 1, 1, nullptr},
  };
  for (const PartsCase& c : parts) {
    SCOPED_TRACE(testing::Message() << c.year << "/" << c.month << "/" << c.day);
    if (c.expected)
      EXPECT_EQ(HL7DTFromParts(c.year, c.month, c.day), c.expected);
    else
      ExpectRaises<EHL7DateTimeConversion>([&] { HL7DTFromParts(c.year, c.month, c.day); },
                                           "Invalid date");
  }
}

// Unusable input ends in one of two ways. Text in the wrong form, such as five digits or a letter,
// raises an error. Text in a readable form with an impossible date, such as 30 February, gives the
// null date. A lone seventh digit is dropped, so 2024031 reads as 1 March, and hour 25 loses the
// time but keeps the date. The fourth decimal rounds: .2504 gives 250 milliseconds and .2505 gives
// 251.
TEST(HL7DateTimeReaders, ReadsTheLenientForms) {
  struct Case {
    const char* text;
    std::optional<TDateTime> expected;  // empty: raises `message`
    const char* message;
  } cases[] = {
      {"2024", EncodeDate(2024, 1, 1), nullptr},
      {"202403", EncodeDate(2024, 3, 1), nullptr},
      {"2024031", EncodeDate(2024, 3, 1), nullptr},
      {"2024 03 15", EncodeDate(2024, 3, 15), nullptr},
      {"20240315143005", EncodeDateTime(2024, 3, 15, 14, 30, 5, 0), nullptr},
      {"20240315143005.25", EncodeDateTime(2024, 3, 15, 14, 30, 5, 250), nullptr},
      {"20240315143005.2504", EncodeDateTime(2024, 3, 15, 14, 30, 5, 250), nullptr},
      {"20240315143005.2505", EncodeDateTime(2024, 3, 15, 14, 30, 5, 251), nullptr},
      // A fourth digit that would carry the milliseconds to 1000 keeps 999.
      {"20240315143005.9995", EncodeDateTime(2024, 3, 15, 14, 30, 5, 999), nullptr},
      {"20240315250000", EncodeDate(2024, 3, 15), nullptr},
      {"20240230", kHL7NullDate, nullptr},
      {"123", kHL7NullDate, nullptr},
      {"", kHL7NullDate, nullptr},
      {"20240", std::nullopt, "Invalid Number of digits \"20240\""},
      {"20240315.5", std::nullopt, "Invalid decimal point in HL7TS"},
      {"2024031x", std::nullopt, "Invalid chars in TS \"2024031x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.expected) {
      // The values are compared with SameDateTime because a TDateTime is a fraction of a day, and
      // two ways of computing it can differ in the last bits.
      EXPECT_TRUE(SameDateTime(HL7TSToDateTime(c.text), *c.expected))
          << DateTimeToHL7TS(HL7TSToDateTime(c.text), 6, false);
    } else {
      // The same bad text goes through all three ways in: one raises, one returns the caller's
      // default, here 7.0, and one returns false.
      ExpectRaises<EHL7DateTimeConversion>([&] { HL7TSToDateTime(c.text); }, c.message);
      EXPECT_EQ(HL7TSToDateTimeDef(c.text, 7.0), 7.0);
      TDateTime unused = 0;
      EXPECT_FALSE(TryHL7TSToDateTime(c.text, unused));
    }
  }
}

// Mode 0 ignores the zone in the text, 2 converts to UTC and 1 to local time. For 14:30:05+1000 in
// March, UTC is 04:30:05, and Sydney, then at +11, shows 15:30:05. In July Sydney is at +10, so
// the time does not move. With -0530 the offset is added: 14:30:05 becomes 20:00:05 UTC.
TEST(HL7DateTimeReaders, ZoneModesUseTheOffsetOfTheInstantRead) {
  TScopedTimeZone zone("Australia/Sydney");
  struct Case {
    const char* text;
    int mode;
    TDateTime expected;
  } cases[] = {
      {"20240315143005+1000", 0, EncodeDateTime(2024, 3, 15, 14, 30, 5, 0)},
      {"20240315143005+1000", 2, EncodeDateTime(2024, 3, 15, 4, 30, 5, 0)},
      {"20240315143005+1000", 1, EncodeDateTime(2024, 3, 15, 15, 30, 5, 0)},  // AEDT
      {"20240715143005+1000", 1, EncodeDateTime(2024, 7, 15, 14, 30, 5, 0)},  // AEST
      {"20240715143005-0530", 2, EncodeDateTime(2024, 7, 15, 20, 0, 5, 0)},
      // A date without an hour is never shifted.
      {"20240315+1000", 2, EncodeDate(2024, 3, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " mode " << c.mode);
    EXPECT_TRUE(SameDateTime(HL7TSToDateTime(c.text, c.mode), c.expected))
        << DateTimeToHL7TS(HL7TSToDateTime(c.text, c.mode), 5, false);
  }
}

TEST(HL7DateTimeReaders, DatesTimesAndParts) {
  EXPECT_EQ(HL7DTToDateTime("20240315143005"), EncodeDate(2024, 3, 15));
  EXPECT_EQ(HL7DTToDateTime("2024"), EncodeDate(2024, 1, 1));
  // A month that is not a number reads as January here, while 30 February still gives the null
  // date.
  EXPECT_EQ(HL7DTToDateTime("2024xx15"), EncodeDate(2024, 1, 15));
  EXPECT_EQ(HL7DTToDateTime("20240230"), kHL7NullDate);
  EXPECT_EQ(HL7DTToDateTime(""), kHL7NullDate);
  EXPECT_TRUE(SameTime(HL7TMToTime("1430"), EncodeTime(14, 30, 0, 0)));
  // An impossible time gives 0, the same value as midnight, so a caller that must tell the two
  // apart has to check the text first.
  EXPECT_EQ(HL7TMToTime("2500"), 0);
  // 1 hour, 30 minutes and 5 seconds: 3600 + 1800 + 5 = 5405.
  EXPECT_EQ(HL7TMToSeconds("013005"), 5405);
  EXPECT_EQ(HL7TMToSeconds("xx"), 0);

  int hour = 0, minute = 0, second = 0;
  double fraction = 0;
  // Absent parts come back as -1, so 14:30 can be told from 14:30:00. The zone is accepted but
  // does not appear in the parts.
  EXPECT_TRUE(DecodeHL7TMParts("1430+1000", hour, minute, second, fraction));
  EXPECT_EQ((std::array<int, 3>{hour, minute, second}), (std::array<int, 3>{14, 30, -1}));
  EXPECT_EQ(fraction, -1.0);
  EXPECT_TRUE(DecodeHL7TMParts("143005.25", hour, minute, second, fraction));
  EXPECT_DOUBLE_EQ(fraction, 0.25);
  // Digits after the seconds need a decimal point; without it the text is refused, not read as a
  // fraction.
  ExpectRaises<EHL7DateTimeConversion>(
      [&] { DecodeHL7TMParts("14300525", hour, minute, second, fraction); },
      "Invalid TM - 14300525");

  // The record keeps the zone as text in tsTimeStamp and marks the parts the stamp lacks with -1.
  // A text that cannot be read gives false here and no exception.
  TTSRec record;
  ASSERT_TRUE(DecodeHL7TS("2024031514+1000", record));
  EXPECT_EQ((std::array<int, 6>{record.tsYear, record.tsMonth, record.tsDay, record.tsHour,
                                record.tsMinute, record.tsSecond}),
            (std::array<int, 6>{2024, 3, 15, 14, -1, -1}));
  EXPECT_EQ(record.tsFractionalSecond, -1.0);
  EXPECT_EQ(record.tsTimeStamp, "+1000");
  EXPECT_FALSE(DecodeHL7TS("abcd", record));

  // The month needs its full name, in either case, with single spaces around it. A two-digit year
  // lands in this century, 24 becoming 2024, and a one-digit day is padded. Text that does not fit
  // gives "", but 31 February passes those checks and fails when the date is built, which raises
  // EConvertError.
  EXPECT_EQ(DayMonthYearToHL7Date("15 March 2024"), "20240315");
  EXPECT_EQ(DayMonthYearToHL7Date("5 MARCH 24"), "20240305");
  EXPECT_EQ(DayMonthYearToHL7Date("15  March 2024"), "");
  EXPECT_EQ(DayMonthYearToHL7Date("32 March 2024"), "");
  EXPECT_EQ(DayMonthYearToHL7Date("15 Mar 2024"), "");
  EXPECT_THROW(DayMonthYearToHL7Date("31 February 2024"), EConvertError);
}

// A time stamp before the first day number (30 December 1899) keeps its day and its hour: the
// time of day counts away from zero there, as the day does. Every day around it, at hours of
// both halves of the day, against the stamp's own parts.
TEST(HL7DateTimeReaders, StampsBeforeTheFirstDayNumberKeepTheirDayAndHour) {
  using namespace std::chrono;
  // The times include midnight and the last millisecond, where a wrong sign would push the stamp
  // into a neighbouring day. By this rule 06:00 on 29 December 1899 is -1.25: day -1, then a
  // quarter of a day further from zero.
  const int times[][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {11, 59, 59, 0}, {12, 0, 0, 0},
                          {13, 30, 0, 0}, {23, 59, 59, 999}};
  std::string wrong;
  // The range runs from 370 days before day number 0 to 6 days after it, so the change of sign is
  // crossed inside the loop.
  for (sys_days day = sys_days{1898y / December / 25}; day <= sys_days{1900y / January / 5};
       day += days{1}) {
    const year_month_day date{day};
    for (const auto& time : times) {
      char text[32];
      // The stamp is 18 characters long, 14 digits, a point and 3 decimals, so the buffer leaves
      // room. The casts are needed because the calendar types cannot be passed to a printf-style
      // function.
      std::snprintf(text, sizeof text, "%04d%02u%02u%02d%02d%02d.%03d",
                    static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                    static_cast<unsigned>(date.day()), time[0], time[1], time[2], time[3]);
      int parts[7] = {};
      DecodeDateTime(HL7TSToDateTime(text), parts[0], parts[1], parts[2], parts[3], parts[4],
                     parts[5], parts[6]);
      // The parts stand in the order in which DecodeDateTime fills them, so the seven can be
      // compared in one go. The first stamp that differs is kept and reported once after the loop,
      // which avoids a failure line for each stamp.
      const int expected[7] = {static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                               static_cast<int>(unsigned(date.day())), time[0], time[1], time[2],
                               time[3]};
      if (!std::equal(std::begin(parts), std::end(parts), std::begin(expected)) && wrong.empty())
        wrong = text;
    }
  }
  EXPECT_EQ(wrong, "");
}

// Validation is stricter than reading: seven digits, blanks or hour 25, which the reader
// tolerates, are invalid here, and bad text gives false instead of an exception. The empty text is
// valid. A fraction needs complete seconds before it and one to four digits after the point. A
// zone needs four digits, with minutes below 60.
TEST(HL7DateTimeValidation, IsTotalAndRejectsImpossibleValues) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"2024", true},
      {"202403", true},
      {"20240315+1000", true},
      {"20240315143005", true},
      {"20240315143005-0530", true},
      // The writers' own output at precisions 6 and 7.
      {"20240315143005.250", true},
      {"20240315143005.2500+1000", true},
      {"20240315143005.1", true},
      {"123", false},
      {"20240", false},
      {"2024031", false},
      {"20240315143005.", false},
      {"20240315143005.12345", false},
      {"2024031514300.5", false},
      {"20240315.5", false},
      {"20240315250000", false},
      {"20240315236000", false},
      {"20240315235960", false},
      {"20240230", false},
      {"00000101", false},
      {"20240315+10", false},
      {"20240315+1060", false},
      // Zone hours run to 14.
      {"20240315+1400", true},
      {"20240315-1200", true},
      {"20240315+1500", false},
      {"20240315+2500", false},
      {"20240315-9900", false},
      {"2024 0315", false},
      {"abcd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidHL7TS(c.text), c.valid);
  }
  // This check follows the lenient reader and not the validator: seven digits pass, while five, on
  // which the reader raises an error, do not.
  EXPECT_TRUE(IsParsableHL7TS("2024031"));
  EXPECT_FALSE(IsParsableHL7TS("20240"));
}

// A zone survives truncation while at least the hour is left; cut back to the day or the year, the
// text loses it. From 7 to 6 the fourth decimal is cut off.
TEST(HL7DateTimeParts, ZonesAndTruncation) {
  struct Case {
    const char* ts;
    int precision;
    const char* expected;
  } cases[] = {
      {"20240315143005+1000", 4, "202403151430+1000"},
      {"20240315143005+1000", 2, "20240315"},
      {"20240315143005+1000", 0, "2024"},
      {"20240315143005.2500+1000", 6, "20240315143005.250+1000"},
      {"20240315143005.2500+1000", 7, "20240315143005.2500+1000"},
      {"20240315143005-0530", 3, "2024031514-0530"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ts << " at " << c.precision);
    EXPECT_EQ(TruncateHL7TS(c.ts, c.precision), c.expected);
  }
  EXPECT_EQ(RemoveHL7TimeZone("20240315-0530"), "20240315");
  EXPECT_EQ(RemoveTrailingHL7TimeZone("1430+1000"), "1430");
  EXPECT_EQ(RemoveTrailingHL7TimeZone("143005"), "143005");
  EXPECT_EQ(TrailingHL7TimeZone("1430+1000"), "+1000");
  // A zone counts as trailing only when a time stands before it, so "+1000" alone gives "".
  EXPECT_EQ(TrailingHL7TimeZone("+1000"), "");
  EXPECT_EQ(AddHL7TimeZone("20240315", "+1000"), "20240315+1000");
  // A zone already in the text wins over the one offered, and blanks around the text are trimmed.
  // Text of nothing but blanks stays empty instead of becoming a bare zone.
  EXPECT_EQ(AddHL7TimeZone(" 20240315-0500 ", "+1000"), "20240315-0500");
  EXPECT_EQ(AddHL7TimeZone("  ", "+1000"), "");
  EXPECT_EQ(HL7TSDatePart("20240315143005+1000"), "20240315");
  EXPECT_EQ(HL7TSTimePart("20240315143005+1000"), "143005");
}

TEST(HL7DateTimeFormats, TokensAndTheirErrors) {
  // The tokens joined together give the format back. Text between two date tokens, quotes and
  // blanks included, forms one literal, as " 'at' " shows below.
  EXPECT_EQ(SplitDateFormat("dd/MM/yyyy hhnn am/pm"),
            (TStringArray{"dd", "/", "MM", "/", "yyyy", " ", "hh", "nn", " ", "am/pm"}));
  EXPECT_EQ(SplitDateFormat("d 'at' h"), (TStringArray{"d", " 'at' ", "h"}));
  EXPECT_EQ(SplitDateFormat("'a' \"b\""), (TStringArray{"'a'", " \"b\""}));
  // Only a token that starts with a quote must close it.
  EXPECT_EQ(SplitDateFormat("dd 'x"), (TStringArray{"dd", " 'x"}));
  // Positions count from 1. For an open quote the error gives the place where the text ran out, 5
  // in a format of four characters; for an unknown letter it gives the letter itself, 4 in "hh
  // ax".
  ExpectRaises<EHL7DateTimeConversion>([] { SplitDateFormat("dd'x"); },
                                       "Invalid date format string at position 5\r\ndd'x");
  ExpectRaises<EHL7DateTimeConversion>([] { SplitDateFormat("hh ax"); },
                                       "Invalid date format string at position 4\r\nhh ax");
}

// The three formatters share one signature, so the table holds a pointer to the one to call. A
// missing part takes its separator with it: 202403 in dd/mm/yyyy shows 03/2024. An hour without
// minutes is the exception and shows as 14:00, so that it still reads as a time.
TEST_F(HL7DateTimeDisplay, LeavesOutThePartsAValueLacks) {
  Start();
  struct Case {
    const char* value;
    const char* format;
    std::string (*routine)(const std::string&, const std::string&);
    const char* expected;
  } cases[] = {
      {"202403", "dd/mm/yyyy", FormatHL7Date, "03/2024"},
      {"2024", "dd?mm?yyyy", FormatHL7Date, "2024"},
      {"20240315", "mm/dd/yyyy", FormatHL7Date, "03/15/2024"},
      {"202403", "mm/dd/yyyy", FormatHL7Date, "03/2024"},
      {"", "dd/mm/yyyy", FormatHL7Date, ""},
      {"20240315", "dd/mm/yyyy hh:nn", FormatHL7TSSafe, "15/03/2024"},
      {"2024031514", "dd/mm/yyyy hh:nn", FormatHL7TSSafe, "15/03/2024 14:00"},
      {"20240315143005.25+1000", "dd/mm/yyyy hh:nn:ss.zzz", FormatHL7TSSafe,
       "15/03/2024 14:30:05.250"},
      // Before the first day number the hour stays on its day.
      {"189806151300", "dd/mm/yyyy hh:nn", FormatHL7TSSafe, "15/06/1898 13:00"},
      {"2024031514", "dd/mm/yyyy 'at' hh", FormatHL7TSSafe, "15/03/2024 at 14"},
      {"abc", "dd/mm/yyyy", FormatHL7TSSafe, "Invalid date"},
      {"20240230", "dd/mm/yyyy", FormatHL7TSSafe, "Invalid date"},
      // A quote opened inside a literal and never closed runs to the end and renders, whatever
      // parts the stamp has (a stamp lacking parts drops the literals at the ends, as always); a
      // quoted literal in the middle of a format renders.
      {"20240315", "dd 'x", FormatHL7TSSafe, "15"},
      {"20240315143005.25", "dd 'x", FormatHL7TSSafe, "15 x"},
      {"20240315", "dd/mm 'of' yyyy", FormatHL7TSSafe, "15/03 of 2024"},
      {"", "dd/mm/yyyy", FormatHL7TSSafe, ""},
      {"1430", "hh:nn:ss", FormatHL7TM, "14:30"},
      {"14", "hh:nn", FormatHL7TM, "14:00"},
      {"143005.5", "hh:nn:ss.zzz", FormatHL7TM, "14:30:05.500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " as " << c.format);
    EXPECT_EQ(c.routine(c.value, c.format), c.expected);
  }
  // FormatHL7Date raises an error on an impossible date, where FormatHL7TSSafe in the table
  // returns the words "Invalid date".
  ExpectRaises<EHL7DateTimeConversion>([] { FormatHL7Date("20240230", "dd/mm/yyyy"); },
                                       "The date is invalid");
  // No format is passed, so the result follows the DateFormat setting stored in SetUp. Text that
  // cannot be read gives "".
  EXPECT_EQ(HL7TSToDateText("20240315143005"), "15/03/2024");
  EXPECT_EQ(HL7TSToDateText("x"), "");
}

TEST_F(HL7DateTimeDisplay, ShowsTheZoneWhenTheSettingAsksAndFollowsItsChanges) {
  // The setting is stored before Start, so the first check covers the value read without a
  // notification.
  FStorage->Set("HTML", "SHOW_TIMEZONE", "1");
  Start();
  EXPECT_TRUE(ShowTimeZone());
  EXPECT_EQ(FormatHL7TSSafe("20240315143005+1000", "dd/mm/yyyy"), "15/03/2024 (+1000)");
  // A stamp without a zone shows none, even with the setting on; the local zone is not filled in.
  EXPECT_EQ(FormatHL7TSSafe("20240315", "dd/mm/yyyy"), "15/03/2024");

  FStorage->Set("HTML", "SHOW_TIMEZONE", "0");
  // Storing the new value is not the signal; the notification is what tells the date code to read
  // the setting again.
  FStorage->GetObservers()->Notify();
  EXPECT_EQ(FormatHL7TSSafe("20240315143005+1000", "dd/mm/yyyy"), "15/03/2024");
  // Stopping must end the subscription. The store says 1 again and is announced, yet ShowTimeZone
  // keeps the last value it read, which was off.
  StopTestFramework();
  FStorage->Set("HTML", "SHOW_TIMEZONE", "1");
  FStorage->GetObservers()->Notify();  // no longer observed
  EXPECT_FALSE(ShowTimeZone());
}

// Hours are left out when they are zero, but minutes are written as soon as there is something to
// show, so five seconds read "0 mins 5 secs ". The blank after each unit except msec is part of
// the result. A zero duration gives "".
TEST(HL7DateTimeDuration, WritesTheTimeAsADuration) {
  struct Case {
    const char* tm;
    const char* expected;
  } cases[] = {
      {"0130", "1 hrs 30 mins "},
      {"000005", "0 mins 5 secs "},
      {"0000", ""},
      {"", ""},
      {"000000.25", "0 mins 0 secs 250 msec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tm);
    EXPECT_EQ(HL7TMToDurationText(c.tm), c.expected);
  }
}

// A missing part counts as zero: 202403 plus one day is 1 March and plus two is 2 March, and 2024
// plus one month is 202401. Adding months keeps the precision of the text and holds the day within
// the target month: 31 January 2024 plus one gives 29 February, and 31 March 2024 minus 13 gives
// 28 February 2023. Adding days to a full stamp drops its zone.
TEST(HL7DateTimeArithmetic, DaysAndMonthsOnHL7Text) {
  struct Case {
    std::string (*routine)(const std::string&, int);
    const char* ts;
    int amount;
    const char* expected;
  } cases[] = {
      {IncHL7TSDays, "202403", 1, "20240301"},
      {IncHL7TSDays, "202403", 2, "20240302"},
      {IncHL7TSDays, "20240315", 1, "20240316"},
      {IncHL7TSDays, "20240229", 1, "20240301"},
      {IncHL7TSDays, "20240301", -1, "20240229"},
      {IncHL7TSDays, "20240315143005+1000", 1, "20240316143005"},
      {IncHL7TSDays, "abcd", 1, ""},
      {IncHL7TSMonths, "20240131", 1, "20240229"},
      {IncHL7TSMonths, "2024", 1, "202401"},
      {IncHL7TSMonths, "202412", 1, "202501"},
      {IncHL7TSMonths, "20240331", -13, "20230228"},
      {IncHL7TSMonths, "202403151430", 1, "202404151430"},
      {IncHL7DTDays, "20241231", 1, "20250101"},
      {IncHL7DTDays, "x", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ts << " by " << c.amount);
    EXPECT_EQ(c.routine(c.ts, c.amount), c.expected);
  }
  // Unreadable text gives "" in the table above, but a day that does not exist raises an error,
  // and so does a step beyond the year 9999.
  ExpectRaises<EHL7DateTimeConversion>([] { IncHL7TSDays("20240230", 1); }, "The date is invalid");
  ExpectRaises<EHL7DateTimeConversion>([] { IncHL7TSDays("99991231", 1); }, "The date is invalid");
  ExpectRaises<EHL7DateTimeConversion>([] { IncHL7TSMonths("999912", 1); }, "Invalid date");
  EXPECT_TRUE(HL7TSIsBefore("20240315143005", "20240315143006"));
  // The comparison ignores the zones: both stamps show 14:30:05, so neither is before the other,
  // although the instants lie 15 hours apart.
  EXPECT_FALSE(HL7TSIsBefore("20240315143005+1000", "20240315143005-0500"));
  // These two depend on the clock of the machine, so the dates lie far enough from the present on
  // both sides.
  EXPECT_FALSE(HL7TSIsInFuture("20240315"));
  EXPECT_TRUE(HL7TSIsInFuture("99991231"));
}

TEST(HL7DateTimeISO8601, ConvertsWithZoneAndPrecision) {
  TScopedTimeZone zone("Australia/Brisbane");
  struct Case {
    const char* ts;
    const char* expected;
  } cases[] = {
      {"20240315143005.12+1000", "2024-03-15T14:30:05.1200+10:00"},
      {"20240315+0000", "2024-03-15"},
      {"20240315143005-0000", "2024-03-15T14:30:05Z"},
      {"202403151430-0530", "2024-03-15T14:30-05:30"},
      {"20240315143005", "2024-03-15T14:30:05+10:00"},
      {"202403", "2024-03"},
      {"2024", "2024"},
      {"20241315", ""},
      {"20240315246000", ""},
      {"2024031514300599", ""},
      {"20240315.5", ""},
      {"0999", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ts);
    EXPECT_EQ(HL7TSToISO8601(c.ts), c.expected);
  }
}

// Missing parts come from today's date, so the expected texts are built from it, without leading
// zeros. An entry that still lacks its year ends in a separator, ready for more typing; a day and
// month get the year and no separator. A - or . typed between the parts becomes the / from the
// settings, and an entry with too many parts is returned as typed.
TEST_F(HL7DateTimeDisplay, CompletesAPartlyTypedDate) {
  Start();
  int year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  const std::string today = std::to_string(day);
  EXPECT_EQ(CompleteDateEntry("", false), today + "/");
  EXPECT_EQ(CompleteDateEntry("16", false), "16/" + std::to_string(month) + "/");
  EXPECT_EQ(CompleteDateEntry("16/", false), "16/" + std::to_string(month) + "/");
  EXPECT_EQ(CompleteDateEntry("16-12", false), "16/12/" + std::to_string(year));
  EXPECT_EQ(CompleteDateEntry("1/2/2023", false), "1/2/2023");
  EXPECT_EQ(CompleteDateEntry("1/2/2023/4", true), "1/2/2023/4");
  const std::string withTime = CompleteDateEntry("1.2.2023", true);
  // The time added is the current one, so only the shape is checked: 9 characters for "1/2/2023 "
  // and 5 for hours and minutes make 14, which puts the colon at index 11.
  ASSERT_EQ(withTime.size(), 14u) << withTime;
  EXPECT_EQ(withTime.substr(0, 9), "1/2/2023 ");
  EXPECT_EQ(withTime[11], ':');
}

}  // namespace
}  // namespace halyard
