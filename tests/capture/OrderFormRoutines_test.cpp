// Order-form routines: printed addresses split into address components, printed test lists into
// test names, and atomic observations written as OBX segments.
#include "capture/OrderFormRoutines.h"

#include <gtest/gtest.h>

#include "capture/UOBXItems.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/calls/HL7Combo.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(OrderFormRoutines, AddressesSplitIntoTheirComponents) {
  struct Case {
    const char* Text;
    bool KeepLineBreaks;
    const char* Street;
    const char* Other;
    const char* City;
    const char* State;
    const char* PostCode;
  };
  const Case cases[] = {
      {"12 Smith St, Brisbane QLD 4000", false, "12 Smith St", "", "Brisbane", "QLD", "4000"},
      {"Unit 5, 12 Smith St, Brisbane QLD 4000", false, "Unit 5", "12 Smith St", "Brisbane", "QLD",
       "4000"},
      {"Flat 1, Unit 5, 12 Smith St, Brisbane QLD 4000", false, "Flat 1", "Unit 5, 12 Smith St",
       "Brisbane", "QLD", "4000"},
      {"12 Smith St\r\nBrisbane\r\nQLD 4000", true, "12 Smith St", "", "Brisbane", "QLD", "4000"},
      // Run together, the lines split only at the double blank left by "St " + CR LF.
      {"12 Smith St \r\nBrisbane QLD\r\n4000", false, "12 Smith St", "", "Brisbane", "QLD", "4000"},
      {"Brisbane. 4000", false, "", "", "Brisbane", "", "4000"},
      {"1 Main Rd, SALISBURY 5108", false, "1 Main Rd", "", "", "SA", "5108"},
      {"1 Main Rd, Salisbury 5108", false, "1 Main Rd", "", "Salisbury", "", "5108"},
      // A city holding a digit is a street when there is none, else the other designation.
      {"Lot 7 QLD 4000", false, "Lot 7", "", "", "QLD", "4000"},
      {"Farm 2, Lot 7 QLD 4000", false, "Farm 2", "Lot 7", "", "QLD", "4000"},
      {"", false, "", "", "", "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Text);
    TRef<IHL7XAD> address = ExtractXADFromText(test.Text, test.KeepLineBreaks);
    EXPECT_EQ(address->GetStreetAddress(), test.Street);
    EXPECT_EQ(address->GetOtherDesignation(), test.Other);
    EXPECT_EQ(address->GetCity(), test.City);
    EXPECT_EQ(address->GetState(), test.State);
    EXPECT_EQ(address->GetPostCode(), test.PostCode);
  }
}

TEST(OrderFormRoutines, TestListsSplitAtSeparatorsKeepingQualifiers) {
  struct Case {
    const char* Text;
    std::vector<std::string> Names;
  };
  const Case cases[] = {
      {"FBE, UEC; Chlamydia PCR, Urine", {"FBE", "UEC", "Chlamydia PCR, Urine"}},
      {"Xray hand, Left", {"Xray hand, Left"}},
      {"B12,\r\nFolate\nHbA1c, 2nd", {"B12", "Folate", "HbA1c, 2nd"}},
      {"  ,; ", {}},
      {"chlamydia pcr, swab; US knee, bilateral", {"chlamydia pcr, swab", "US knee, bilateral"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Text);
    std::vector<std::string> names = {"kept"};
    SplitOrderNames(test.Text, names);
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), test.Names.begin(), test.Names.end());
    EXPECT_EQ(names, expected);
  }
}

std::string OrderRoutinesTestOBXs(THL7ComboBase& combo) {
  std::string text;
  for (const std::string& line : ER7SegmentLines(combo.AsString()))
    if (line.compare(0, 4, "OBX|") == 0) text += line + "\n";
  return text;
}

// Messages need the framework and the HL7 classes.
class OrderFormRoutinesMessageTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

TEST_F(OrderFormRoutinesMessageTest, ObservationsBecomeNumberedOBXSegments) {
  const char* entry = "60572-5^^LN^ENTRY^^EN 13606";
  const char* cluster = "70949-3^^LN^CLUSTER^^EN 13606";
  TOBXItemList items;
  items.Add(TOBXItem("ST", "5678-9^Chlamydia^LN", "1.1", "Urine", false));
  items.Add(TOBXItem("CE", entry, "1", "", true));
  items.Add(TOBXItem("CE", "1234-5^Blood count^LN", "2", "FBE^Full blood count^LN", false));
  items.Add(TOBXItem("CE", "1234-5^Blood count^LN", "2", "FBE^Full blood count^LN", true));
  items.Add(TOBXItem("CE", cluster, "3", "", true));            // heads nothing: dropped
  items.Add(TOBXItem("ST", "9^Other^LN", "30.1", "x", false));  // not under 3
  items.Add(TOBXItem("RP", "11^Image^LN", "", "img1^IMAGE^JPEG", false));
  THL7Combo combo;
  int setID = 3;
  int subIDBase = 5;
  AddOBXItemsToCombo(combo, items, setID, subIDBase);
  EXPECT_EQ(OrderRoutinesTestOBXs(combo),
            "OBX|3|RP|11^Image^LN||img1^IMAGE^JPEG||||||F\n"
            "OBX|4|CE|60572-5^^LN^ENTRY^^EN 13606|5|||||||F\n"
            "OBX|5|ST|5678-9^Chlamydia^LN|5.1|Urine||||||F\n"
            "OBX|6|CE|1234-5^Blood count^LN|6|FBE^Full blood count^LN||||||F\n"
            "OBX|7|ST|9^Other^LN|34.1|x||||||F\n");
  EXPECT_EQ(setID, 8);
  EXPECT_EQ(subIDBase, 35);
  EXPECT_EQ(items.Count(), 6u);  // the empty cluster heading was pruned

  TOBXItemList simple;
  for (const char* subID : {"2", "1.1", "1"})
    simple.Add(TOBXItem("ST", "1^X^LN", subID, "v", false));
  THL7Combo third;
  setID = 1;
  subIDBase = 5;
  AddOBXItemsToCombo(third, simple, setID, subIDBase);
  std::string subIDs;
  for (const std::string& line : ER7SegmentLines(third.AsString()))
    if (line.compare(0, 4, "OBX|") == 0) subIDs += line.substr(line.find("LN|") + 3, 4) + " ";
  EXPECT_EQ(subIDs, "5|v| 5.1| 6|v| ");
  EXPECT_EQ(subIDBase, 7);

  TOBXItemList headings;
  headings.Add(TOBXItem("CE", cluster, "3", "", true));
  headings.Add(TOBXItem("ST", "9^Other^LN", "3.1", "x", false));
  headings.Add(TOBXItem("XX", "9^Other^LN", "4", "x", false));
  THL7Combo second;
  setID = 1;
  subIDBase = 1;
  ExpectRaises<EQDException>([&] { AddOBXItemsToCombo(second, headings, setID, subIDBase); },
                             "Unhandled OBX-3 Datatype: XX");
  EXPECT_EQ(setID, 3);
  EXPECT_EQ(OrderRoutinesTestOBXs(second).substr(0, 21), "OBX|1|CE|70949-3^^LN^");
}

}  // namespace
}  // namespace halyard
