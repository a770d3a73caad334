// The order request kinds and their names, both ways.
#include <gtest/gtest.h>

#include "hl7client/templates/UHL7OrderRequestType.h"

namespace halyard {
namespace {

TEST(OrderRequestTypeTest, NamesConvertBothWaysWhateverTheCase) {
  struct Case {
    const char* Text;
    bool Known;
    THL7OrderRequestType Expected;
  };
  // The last four rows must be refused: a shortened word, an empty text, a trailing blank and a
  // word whose last letter is non-ASCII, so case folding must not reach beyond a whole, exact
  // name.
  const Case cases[] = {
      {"laboratory", true, THL7OrderRequestType::rtLaboratory},
      {"MRU", true, THL7OrderRequestType::rtMRU},
      {"Clinical", true, THL7OrderRequestType::rtClinical},
      {"Radiology", true, THL7OrderRequestType::rtRadiology},
      {"ALL", true, THL7OrderRequestType::rtAll},
      {"path", false, THL7OrderRequestType::rtClinical},
      {"", false, THL7OrderRequestType::rtClinical},
      {"mru ", false, THL7OrderRequestType::rtClinical},
      {"RADIOLOG\xC3\x9D", false, THL7OrderRequestType::rtClinical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // This start value equals rtClinical, so for the "Clinical" row only the returned flag proves
    // a match.
    THL7OrderRequestType value = THL7OrderRequestType::rtClinical;
    EXPECT_EQ(TextToOrderRequestType(c.Text, value), c.Known);
    EXPECT_EQ(value, c.Expected) << "an unknown text leaves the value as it was";
  }
  const char* const names[] = {"laboratory", "mru", "clinical", "radiology", "all"};
  // The cast ties each name to its enumerator's number, 0 to 4, so reordering the enum breaks this
  // loop. For kind 4 `back` already holds the answer and only the returned flag tells.
  for (int kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kind);
    const auto value = static_cast<THL7OrderRequestType>(kind);
    EXPECT_EQ(OrderRequestTypeToText(value), names[kind]);
    THL7OrderRequestType back = THL7OrderRequestType::rtAll;
    EXPECT_TRUE(TextToOrderRequestType(OrderRequestTypeToText(value), back));
    EXPECT_EQ(back, value);
  }
}

}  // namespace
}  // namespace halyard
