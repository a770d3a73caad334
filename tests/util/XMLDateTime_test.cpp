// XML date-time text: the written forms, the strict reading with zones, and its failures.
#include "util/XMLDateTime.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "support/ScopedEnv.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The writer picks its form by the time of day: a value at midnight gives the date alone, any
// other time here gives the long form with milliseconds and Z.
TEST(XMLDateTime, WritesDateAloneOrFullTimeMarkedZ) {
  EXPECT_EQ(DateTimeToXMLText(EncodeDate(2021, 3, 4)), "2021-03-04");
  EXPECT_EQ(DateTimeToXMLText(EncodeDateTime(2021, 3, 4, 9, 5, 7, 250)), "2021-03-04T09:05:07.250Z");
  // Year 987 is padded to four digits, as the date form needs.
  EXPECT_EQ(DateTimeToXMLText(EncodeDate(987, 1, 2)), "0987-01-02");
}

// The local zone must not matter: the text's own zone is the only one applied.
TEST(XMLDateTime, ReadsPartsAndTakesZoneOffToUTC) {
  // If the reader let the machine's zone in, the same text would give different values in Sydney
  // and in New York.
  for (const char* zone : {"Australia/Sydney", "America/New_York", "UTC"}) {
    SCOPED_TRACE(zone);
    TScopedTimeZone tz(zone);
    struct Case {
      const char* text;
      TDateTime expected;
    };
    // An offset is subtracted to reach UTC, so 10:00 at +11 is 23:00 on the day before and 10:00
    // at -02:30 is 12:30. Missing months and days count as 1, missing minutes and seconds as 0.
    const Case cases[] = {
        {"2021", EncodeDate(2021, 1, 1)},
        {"2021-03", EncodeDate(2021, 3, 1)},
        {"2021-03-04", EncodeDate(2021, 3, 4)},
        {"2021-03-04T10Z", EncodeDateTime(2021, 3, 4, 10, 0, 0, 0)},
        {"2021-03-04T10:00Z", EncodeDateTime(2021, 3, 4, 10, 0, 0, 0)},
        {"2021-03-04T10:00+10:00", EncodeDate(2021, 3, 4)},
        {"2021-03-04T10:00-02:30", EncodeDateTime(2021, 3, 4, 12, 30, 0, 0)},
        {"2021-03-04T10:00+11", EncodeDateTime(2021, 3, 3, 23, 0, 0, 0)},
        {"2021-03-04T09:05:07.250Z", EncodeDateTime(2021, 3, 4, 9, 5, 7, 250)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_TRUE(SameDateTime(XMLTextToDateTime(c.text), c.expected));
    }
  }
}

TEST(XMLDateTime, RefusesTextOutsideTheForm) {
  // This reader needs a zone once there is a time, refuses a zone after a bare date, and takes
  // exactly three fraction digits, so both .5 and .1234 fail. A trailing blank is refused too.
  for (const char* text : {"2021-03-04T10:00", "21-03-04", "2021-3-4", "2021-03-04T10:00:00.5Z",
                           "2021-03-04Z", "", "2021-03-04T10:00Z ", "2021/03/04",
                           "2021-03-04T10:00+1", "2021-03-04T10:00:00.1234Z", "20210304"}) {
    SCOPED_TRACE(text);
    // The message quotes the text unchanged, so the empty text ends in "()".
    ExpectRaises<EConvertError>([&] { XMLTextToDateTime(text); },
                                std::string("XML DateTime conversion error (") + text + ")");
  }
}

// These texts have the right form and fail later, when their numbers are encoded, hence the other
// messages. The zone offset is encoded as a time as well, so +24:00 fails as a time.
TEST(XMLDateTime, RefusesDatesAndTimesThatDoNotExist) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"2021-13-01", "Invalid argument to date encode"},
      {"2021-04-31", "Invalid argument to date encode"},
      {"2021-02-29", "Invalid argument to date encode"},
      {"2021-03-04T24:00Z", "Invalid argument to time encode"},
      {"2021-03-04T10:00+24:00", "Invalid argument to time encode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRaises<EConvertError>([&] { XMLTextToDateTime(c.text); }, c.message);
  }
}

TEST(XMLDateTime, ValueReadWithZoneWritesBackAsDateAtMidnight) {
  // 10:00 at +10:00 is midnight UTC, and the writer cannot tell that from a plain date.
  EXPECT_EQ(DateTimeToXMLText(XMLTextToDateTime("2021-03-04T10:00+10:00")), "2021-03-04");
  const TDateTime value = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
  EXPECT_TRUE(SameDateTime(XMLTextToDateTime(DateTimeToXMLText(value)), value));
}

TEST(XMLDateTime, TimesBeforeTheEpochDayReadBackAsWritten) {
  // Before 1899-12-30 the time of day counts away from zero (-1.25 is 1899-12-29 06:00).
  struct Case {
    const char* text;
    // For 06:00+10:00 the answer is 20:00 on 1899-12-29, which is -1 and 20/24 counted away from
    // zero: -1.8333. Plain subtraction, 0.25 - 0.4167, would give -0.1667, another moment.
    double expected;
  } cases[] = {
      {"1899-12-29T06:00:00.000Z", -1.25},
      {"1899-12-29T18:00:00.000Z", -1.75},
      {"1899-12-30T06:00:00.000Z", 0.25},
      {"1899-12-30T06:00:00.000+10:00", -1.8333333333333333},
      {"1850-01-01T12:00:00.000Z", -18260.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TDateTime read = XMLTextToDateTime(c.text);
    EXPECT_NEAR(read, c.expected, 1e-9);
    // Exact equality is meant here: writing a value that was just read and reading it again must
    // not drift by even the last bit.
    EXPECT_EQ(XMLTextToDateTime(DateTimeToXMLText(read)), read);
    EXPECT_NEAR(XMLDateTimeToDateTime(c.text), c.expected, 1e-9);
  }
  EXPECT_EQ(DateTimeToXMLText(XMLTextToDateTime("1899-12-29T06:00:00.000Z")),
            "1899-12-29T06:00:00.000Z");
}

}  // namespace
}  // namespace halyard
