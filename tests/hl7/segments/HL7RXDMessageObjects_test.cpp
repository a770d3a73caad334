// The pharmacy dispense segment RXD: composite fields at their numbers, CopyRXDFields (every
// repeating field ends with exactly the source's repeats, one dispensing provider), null
// composites, and the source check.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hl7/HL7OwnCopyCases.h"
#include "core/Exception.h"
#include "hl7/segments/HL7RXDMessageObjects.h"
#include "hl7/segments/HL7TXAMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// An RXD with every one of its 33 fields filled, two repeats in each repeating field.
const char* const kFullRXDFields[] = {
    "1",                                 // 1
    "AMOX500^Amoxicillin 500 mg^L",      // 2
    "20240301",                          // 3
    "20",                                // 4
    "CAP^Capsule^L",                     // 5
    "ORAL^Oral^L",                       // 6
    "RX7",                               // 7
    "2",                                 // 8
    "Note 1~Note 2",                     // 9
    "0471234A^Smith^Ann",                // 10
    "N",                                 // 11
    "1500^MG&Milligram&L",               // 12
    "PHARM^Room 1^Bed 2",                // 13
    "Y",                                 // 14
    "I1^Keep cold~I2^Shake",             // 15
    "500",                               // 16
    "MG^Milligram^L",                    // 17
    "LOT1~LOT2",                         // 18
    "20250101~20250202",                 // 19
    "M1^Maker one~M2^Maker two",         // 20
    "IND1^Infection~IND2^Other",         // 21
    "20",                                // 22
    "CAP^Capsule^L",                     // 23
    "B",                                 // 24
    "SUP1^First~SUP2^Second",            // 25
    "INIT^Initiating^L",                 // 26
    "PACK^Packaging^L",                  // 27
    "5",                                 // 28
    "ML^Millilitre^L",                   // 29
    "PH30^Pharmacy^L",                   // 30
    "1 Main St^^Sydney^NSW^2000^AUS^B",  // 31
    "C",                                 // 32
    "TR^Trial^L",                        // 33
};

std::string FullRXD() {
  std::string segment = "RXD";
  for (const char* field : kFullRXDFields) segment += std::string("|") + field;
  return segment;
}

// "RXD|1", then empty fields up to `field`, which holds `value`.
std::string RXDWith(std::int32_t field, const std::string& value) {
  return "RXD|1" + std::string(field - 1, '|') + value;
}

TEST(HL7RXDSegmentTest, CompositeFieldsSitAtTheirNumbers) {
  static_assert(std::size(kFullRXDFields) == 33);
  auto message = MessageWithSegments(FullRXD());
  auto rxd = Segment<IRXD>(message, "RXD");
  struct Case {
    const char* Name;
    std::function<std::string()> Read;
    const char* Expected;
  };
  const Case cases[] = {
      {"2", [&] { return rxd->GetDispense_Give_Code()->GetText(); }, "Amoxicillin 500 mg"},
      {"5", [&] { return rxd->GetActual_Dispense_Units()->GetIdentifier(); }, "CAP"},
      {"6", [&] { return rxd->GetActual_Dosage_Form()->GetIdentifier(); }, "ORAL"},
      {"9[1]", [&] { return rxd->getDispense_Notes(1); }, "Note 2"},
      {"10", [&] { return rxd->GetDispensing_Provider()->GetGivenName(); }, "Ann"},
      {"12",
       [&] {
         return rxd->GetTotal_Daily_Dose()->GetQuantity() + " " +
                rxd->GetTotal_Daily_Dose()->GetUnits()->GetText();
       },
       "1500 Milligram"},
      {"13", [&] { return rxd->GetDispense_to_Location()->getcomponent(2); }, "Bed 2"},
      {"15[1]",
       [&] {
         return rxd->getPharmacy_Treatment_Suppliers_Special_Dispensing_Instructions(1)->GetText();
       },
       "Shake"},
      {"17", [&] { return rxd->GetActual_Strength_Unit()->GetIdentifier(); }, "MG"},
      {"19 list", [&] { return rxd->GetSubstance_Expiration_Date_List()->GetItem(1); }, "20250202"},
      {"20[1]", [&] { return rxd->getSubstance_Manufacturer_Name(1)->GetIdentifier(); }, "M2"},
      {"21[0]", [&] { return rxd->getIndication(0)->GetText(); }, "Infection"},
      {"23", [&] { return rxd->GetDispense_Package_Size_Unit()->GetIdentifier(); }, "CAP"},
      {"25[1]", [&] { return rxd->getSupplementaryCode(1)->GetIdentifier(); }, "SUP2"},
      {"26", [&] { return rxd->GetInitiating_Location()->GetIdentifier(); }, "INIT"},
      {"27", [&] { return rxd->GetPackaging_Assembly_Location()->GetIdentifier(); }, "PACK"},
      {"29", [&] { return rxd->GetActual_Drug_Strength_Volume_Units()->GetIdentifier(); }, "ML"},
      {"30", [&] { return rxd->GetDispense_To_Pharmacy()->GetIdentifier(); }, "PH30"},
      {"31", [&] { return rxd->GetDispense_To_Pharmacy_Address()->GetCity(); }, "Sydney"},
      {"33", [&] { return rxd->GetDispense_Type()->GetIdentifier(); }, "TR"},
      {"counts",
       [&] {
         return std::to_string(rxd->Dispense_Notes_count()) +
                std::to_string(
                    rxd->Pharmacy_Treatment_Suppliers_Special_Dispensing_Instructions_count()) +
                std::to_string(rxd->Substance_Lot_Number_count()) +
                std::to_string(rxd->Substance_Expiration_Date_count()) +
                std::to_string(rxd->Substance_Manufacturer_Name_count()) +
                std::to_string(rxd->Indication_count()) +
                std::to_string(rxd->SupplementaryCode_count());
       },
       "2222222"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Read(), c.Expected);
  }
}

TEST(HL7RXDSegmentTest, HL7AssignCopiesWithTheUnitsRoutineWhateverTheCallerAsks) {
  const TOwnCopyCase cases[] = {
      {"every field; two repeats over five leave exactly the two, in the source's order", FullRXD(),
       "RXD|9|OLD^Old|||||RX0||n1~n2~n3~n4~n5||||||i1~i2~i3~i4~i5|||l1~l2~l3~l4~l5|"
       "d1~d2~d3~d4~d5|m1~m2~m3~m4~m5|x1~x2~x3~x4~x5||||s1~s2~s3~s4~s5",
       FullRXD()},
      {"a repeating dispensing provider gives one", RXDWith(10, "P1^Smith~P2^Jones"),
       RXDWith(10, "OLD^Old"), RXDWith(10, "P1^Smith")},
      {"fields past RXD-33 stay behind", RXDWith(33, "TR|X34"), RXDWith(2, "G^Give"),
       RXDWith(33, "TR")},
  };
  for (const TOwnCopyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectOwnRoutineCopy<IRXD>("RXD", c.Source, c.Dest, c.Expected, CopyRXDFields);
  }
}

TEST(HL7RXDSegmentTest, NullCompositesClearOrKeepAsTheirCopyRoutineSays) {
  auto message = MessageWithSegments(FullRXD());
  auto rxd = Segment<IRXD>(message, "RXD");
  rxd->SetTotal_Daily_Dose(nullptr);              // CQ: left
  rxd->SetDispense_to_Location(nullptr);          // CM: left
  rxd->SetDispensing_Provider(nullptr);           // XCN: emptied
  rxd->SetDispense_Give_Code(nullptr);            // CE: emptied
  rxd->setIndication(1, nullptr);                 // CE repeat: emptied
  rxd->SetDispense_To_Pharmacy_Address(nullptr);  // XAD: emptied
  std::string expected = FullRXD();
  for (const char* gone :
       {"AMOX500^Amoxicillin 500 mg^L", "0471234A^Smith^Ann", "1 Main St^^Sydney^NSW^2000^AUS^B"}) {
    expected.erase(expected.find(gone), std::string(gone).size());
  }
  expected.replace(expected.find("IND1^Infection~IND2^Other"), 25, "IND1^Infection");
  EXPECT_EQ(message->GetHL7SegmentString(1), expected);
}

TEST(HL7RXDSegmentTest, SourcesOfAnotherKindOrNoneAreRefused) {
  auto message = MessageWithSegments("RXD|1|GIVE^Give\rTXA|1|CN");
  auto rxd = Segment<IHL7Assign>(message, "RXD", 1);
  ExpectRaisesClass(
      [&] {
        rxd->HL7Assign(Segment<IInterface>(message, "TXA", 2), false, THL7Version::hl7v2_3_1);
      },
      "Exception", "Source should support IRXD");
  ExpectRaisesClass([&] { rxd->HL7Assign(nullptr, true, THL7Version::hl7v2_3_1); }, "Exception",
                    "Source should support IRXD");
  // The routine itself lets a null source through.
  CopyRXDFields(nullptr, Segment<IRXD>(message, "RXD", 1));
  EXPECT_EQ(message->GetHL7SegmentString(1), "RXD|1|GIVE^Give");
}

}  // namespace
}  // namespace halyard
