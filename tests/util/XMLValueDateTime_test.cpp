// XML date-time text as XML values read it: zone optional, any number of fraction digits.
#include "util/XMLDateTime.h"

#include <gtest/gtest.h>

#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(XMLValueDateTime, WritesDateOrDateAndTimeAsItStands) {
  EXPECT_EQ(DateTimeToXMLDateTime(EncodeDate(2021, 3, 4)), "2021-03-04");
  EXPECT_EQ(DateTimeToXMLDateTime(EncodeDateTime(2021, 3, 4, 9, 5, 7, 250)), "2021-03-04T09:05:07.250Z");
}

// Unlike the strict reader, this one takes a time without a zone and leaves it unshifted, as if it
// were marked Z.
TEST(XMLValueDateTime, ReadsEveryFormAndTakesTheZoneOff) {
  struct Case {
    const char* Text;
    TDateTime Value;
  };
  // Fraction digits after the third are cut, not rounded: .1239 gives 123 ms. Fewer digits are
  // scaled, so .5 gives 500 ms.
  const Case cases[] = {
      {"2021", EncodeDate(2021, 1, 1)},
      {"2021-03", EncodeDate(2021, 3, 1)},
      {"2021-03-04", EncodeDate(2021, 3, 4)},
      {"2021-03-04T10", EncodeDateTime(2021, 3, 4, 10, 0, 0, 0)},
      {"2021-03-04T10:00Z", EncodeDateTime(2021, 3, 4, 10, 0, 0, 0)},
      {"2021-03-04T10:00:05.5", EncodeDateTime(2021, 3, 4, 10, 0, 5, 500)},
      {"2021-03-04T10:00:05.1239Z", EncodeDateTime(2021, 3, 4, 10, 0, 5, 123)},
      {"2021-03-04T10:00+10:00", EncodeDateTime(2021, 3, 4, 0, 0, 0, 0)},
      {"2021-03-04T10:00-02:30", EncodeDateTime(2021, 3, 4, 12, 30, 0, 0)},
      {"2021-03-04T10:00:00+01", EncodeDateTime(2021, 3, 4, 9, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // The tolerance of 1e-9 days is about 0.09 ms, so a result one millisecond off still fails.
    EXPECT_NEAR(XMLDateTimeToDateTime(c.Text), c.Value, 1e-9);
  }
}

TEST(XMLValueDateTime, RefusesOtherText) {
  // The looser form has its limits: a point needs a digit after it, hours and offsets need two
  // digits, a bare date takes no zone, and a blank cannot stand for the T.
  for (const char* text : {"", "21-03-04", "2021-3-4", "2021-03-04Z", "2021-03-04T10:00:00.Z",
                           "2021-03-04T1", "2021-03-04T10:00+1", "2021-03-04 10:00", "2021x"}) {
    SCOPED_TRACE(text);
    ExpectRaises<EConvertError>([&] { XMLDateTimeToDateTime(text); },
                                std::string("XML DateTime conversion error (") + text + ")");
  }
  EXPECT_THROW(XMLDateTimeToDateTime("2021-13-01"), EConvertError);
}

TEST(XMLValueDateTime, RoundTripsAndLimits) {
  EXPECT_EQ(DateTimeToXMLDateTime(XMLDateTimeToDateTime("2021-07-14")), "2021-07-14");
  // The fourth fraction digit is already lost on reading, so the text comes back with .123.
  EXPECT_EQ(DateTimeToXMLDateTime(XMLDateTimeToDateTime("2021-07-14T10:30:15.1234Z")),
            "2021-07-14T10:30:15.123Z");
  // An offset may be hours alone: 10:00 at +02 is 08:00 UTC.
  EXPECT_NEAR(XMLDateTimeToDateTime("2021-07-14T10:00+02"), EncodeDateTime(2021, 7, 14, 8, 0, 0, 0),
              1e-9);
  EXPECT_NEAR(XMLDateTimeToDateTime("2021-07"), EncodeDate(2021, 7, 1), 1e-9);
  // One millisecond after midnight is a time of day: the long form.
  EXPECT_EQ(DateTimeToXMLDateTime(EncodeDateTime(2021, 7, 14, 0, 0, 0, 1)),
            "2021-07-14T00:00:00.001Z");
  // Hour 25 and minute 60 have two digits and pass the form, so the error comes from encoding the
  // time and does not quote the text.
  ExpectRaises<EConvertError>([] { XMLDateTimeToDateTime("2021-07-14T25:00"); },
                              "Invalid argument to time encode");
  ExpectRaises<EConvertError>([] { XMLDateTimeToDateTime("2021-07-14T10:60"); },
                              "Invalid argument to time encode");
  ExpectRaises<EConvertError>([] { XMLDateTimeToDateTime("2021-04-31"); },
                              "Invalid argument to date encode");
}

}  // namespace
}  // namespace halyard
