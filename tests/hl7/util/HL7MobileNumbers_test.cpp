// The mobile-number rules on the ways people write Australian mobiles: the digits kept, the
// texts that count as a mobile, and the subscriber part after the prefix.
#include "hl7/util/HL7MobileNumbers.h"

#include <gtest/gtest.h>

#include <string>

namespace halyard {

TEST(HL7MobileNumbersTest, NormalisesToTheDigitsStoredForTheNumber) {
  struct Case {
    const char* Text;
    const char* Digits;
  };
  const Case cases[] = {
      // A zero in brackets goes with its bracket.
      {"(04) 1234 5678", "412345678"},
      {"(0412) 345 678", "412345678"},
      // Twelve characters beginning 6104 lose the zero after 61.
      {"610412345678", "61412345678"},
      {"61 04 1234 5678", "61412345678"},
      // Only the twelve-character form is shortened; the plus sign counts.
      {"+610412345678", "610412345678"},
      {"+61 412 345 678", "61412345678"},
      {"  0412-345-678  ", "0412345678"},
      {"0412 345 678", "0412345678"},
      {"mobile: 0412abc345678", "0412345678"},
      {"", ""},
      {"()", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(NormaliseMobileNumber(c.Text), c.Digits);
  }
}

TEST(HL7MobileNumbersTest, RecognisesAustralianMobileNumbers) {
  struct Case {
    const char* Text;
    bool Mobile;
  };
  const Case cases[] = {
      {"0412 345 678", true},
      {"0412345678", true},
      {"0412-345-678", true},
      {"+61 412 345 678", true},
      {"+61412345678", true},
      {"61412345678", true},
      {"(04) 1234 5678", true},
      {"(04)12345678", true},
      {"412 345 678", true},
      {"0412 345678", true},
      // Blanks only where the pattern's groups allow them.
      {"0412 34 5 678", false},
      // Landlines and broken forms.
      {"03 1234 5678", false},
      {"0312345678", false},
      {"(04 1234 5678", false},
      {"0412 345 67", false},
      {"0412 345 6789", false},
      {"0412  345 678", false},
      {"+61 0412 345 678", true},
      {"0412 345 678\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(IsAustralianMobileNumber(c.Text), c.Mobile);
  }
}

TEST(HL7MobileNumbersTest, SubscriberPartFollowsTheLongestPrefixTriedFirst) {
  struct Case {
    const char* Text;
    const char* Subscriber;
  };
  const Case cases[] = {
      {"0412345678", "12345678"},
      {"61412345678", "12345678"},
      {"610412345678", "12345678"},
      {"412345678", "12345678"},
      {"0312345678", ""},
      {"", ""},
      {"04", ""},
      {"+61412345678", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(MobileNumberSubscriberPart(c.Text), c.Subscriber);
  }
}

}  // namespace halyard
