// XML date-time text: the written forms, the strict reading with zones, and its failures.
#include "util/XMLDateTime.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "support/ScopedEnv.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(XMLDateTime, WritesDateAloneOrFullTimeMarkedZ) {
  EXPECT_EQ(DateTimeToXMLText(EncodeDate(2021, 3, 4)), "2021-03-04");
  EXPECT_EQ(DateTimeToXMLText(EncodeDateTime(2021, 3, 4, 9, 5, 7, 250)), "2021-03-04T09:05:07.250Z");
  EXPECT_EQ(DateTimeToXMLText(EncodeDate(987, 1, 2)), "0987-01-02");
}

// The local zone must not matter: the text's own zone is the only one applied.
TEST(XMLDateTime, ReadsPartsAndTakesZoneOffToUTC) {
  for (const char* zone : {"Australia/Sydney", "America/New_York", "UTC"}) {
    SCOPED_TRACE(zone);
    TScopedTimeZone tz(zone);
    struct Case {
      const char* text;
      TDateTime expected;
    };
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
  for (const char* text : {"2021-03-04T10:00", "21-03-04", "2021-3-4", "2021-03-04T10:00:00.5Z",
                           "2021-03-04Z", "", "2021-03-04T10:00Z ", "2021/03/04",
                           "2021-03-04T10:00+1", "2021-03-04T10:00:00.1234Z", "20210304"}) {
    SCOPED_TRACE(text);
    ExpectRaises<EConvertError>([&] { XMLTextToDateTime(text); },
                                std::string("XML DateTime conversion error (") + text + ")");
  }
}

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
  EXPECT_EQ(DateTimeToXMLText(XMLTextToDateTime("2021-03-04T10:00+10:00")), "2021-03-04");
  const TDateTime value = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
  EXPECT_TRUE(SameDateTime(XMLTextToDateTime(DateTimeToXMLText(value)), value));
}

}  // namespace
}  // namespace halyard
