// The observation master-file segments OM1 and OM5: composite fields at their numbers, field 6 as
// a coded element, battery members appended through the getter, single fields that address the
// first repeat, null composites, and the copy routines (exactly the source's repeats).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hl7/HL7OwnCopyCases.h"
#include "core/Exception.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7OMXMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// An OM1 with every one of its 47 fields filled: two repeats in each repeating field, several
// components in each composite.
const char* const kFullOM1Fields[] = {
    "1",                                 // 1
    "P2^Producer code^L",                // 2
    "NM~ST",                             // 3
    "Y",                                 // 4
    "LAB^Pathology lab^L",               // 5
    "D6^Description^L",                  // 6
    "O7a^First^LN~O7b^Second^LN",        // 7
    "Name8a~Name8b",                     // 8
    "Report 9",                          // 9
    "S10",                               // 10
    "Long 11",                           // 11
    "A",                                 // 12
    "I13a^Analyser~I13b^Counter",        // 13
    "M14a^Method~M14b^Other",            // 14
    "N",                                 // 15
    "CHEM^Chemistry~HAEM^Haematology",   // 16
    "(02) 55500017^WPN^PH",              // 17
    "A",                                 // 18
    "SUB^Subheader^L",                   // 19
    "20",                                // 20
    "20240101",                          // 21
    "20240202",                          // 22
    "23",                                // 23
    "24",                                // 24
    "R~S",                               // 25
    "R",                                 // 26
    "SITE1^Site one~SITE2^Site two",     // 27
    "1 Main St^^Sydney^NSW^2000^AUS^B",  // 28
    "(02) 55500029^WPN^PH",              // 29
    "C",                                 // 30
    "R31a^Needed~R31b^Also",             // 31
    "Interpretation 32",                 // 32
    "X33a^Contra~X33b^Other",            // 33
    "F34a^Reflex~F34b^Other",            // 34
    "Rule 35a~Rule 35b",                 // 35
    "CAN^Canned message^L",              // 36
    "Fasting",                           // 37
    "MED38a^Drug~MED38b^Other",          // 38
    "Factors 39",                        // 39
    "Mon~Tue",                           // 40
    "Method text 41",                    // 41
    "MCNC^Mass concentration^LN",        // 42
    "PT^Point in time^LN",               // 43
    "Challenge 44",                      // 44
    "MOD^Modifier^L",                    // 45
    "SITE46a^Arm~SITE46b^Leg",           // 46
    "US^Ultrasound^L",                   // 47
};

std::string FullOM1() {
  std::string segment = "OM1";
  for (const char* field : kFullOM1Fields) segment += std::string("|") + field;
  return segment;
}

TEST(HL7OMXSegmentsTest, CompositeFieldsSitAtTheirNumbers) {
  static_assert(std::size(kFullOM1Fields) == 47);
  auto message = MessageWithSegments(FullOM1() + "\rOM5|1|A^a~B^b~C^c|SFX");
  auto om1 = Segment<IOM1>(message, "OM1", 1);
  struct Case {
    const char* Name;
    std::function<std::string()> Read;
    const char* Expected;
  };
  const Case cases[] = {
      {"2", [&] { return om1->getProducers_Test_Observation_ID()->GetText(); }, "Producer code"},
      {"5", [&] { return om1->getProducer_ID()->GetIdentifier(); }, "LAB"},
      {"7[1]",
       [&] { return om1->getOther_Test_Observation_IDs_for_the_Observation(1)->GetIdentifier(); },
       "O7b"},
      {"13[1]",
       [&] { return om1->getIdentity_of_Instrument_Used_to_Perform_this_Study(1)->GetText(); },
       "Counter"},
      {"14 list",
       [&] { return om1->GetCoded_Representation_of_Method_List()->GetItem(1)->GetIdentifier(); },
       "M14b"},
      {"16", [&] { return om1->getObservation_Producing_Department_Section(0)->GetIdentifier(); },
       "CHEM"},
      {"17", [&] { return om1->getTelephone_Number_of_Section()->GetFullNumber(); },
       "(02) 55500017"},
      {"19", [&] { return om1->getReport_Subheader()->GetIdentifier(); }, "SUB"},
      {"27[1]",
       [&] { return om1->getOutside_Sites_Where_Observation_may_be_Performed(1)->GetText(); },
       "Site two"},
      {"28", [&] { return om1->getAddress_of_Outside_Sites()->GetCity(); }, "Sydney"},
      {"29", [&] { return om1->getPhone_Number_of_Outside_Site()->GetFullNumber(); },
       "(02) 55500029"},
      {"31[1]",
       [&] { return om1->getObservations_Required_to_Interpret_the_Obs(1)->GetIdentifier(); },
       "R31b"},
      {"33[0]", [&] { return om1->getContraindications_to_Observations(0)->GetIdentifier(); },
       "X33a"},
      {"34[1]", [&] { return om1->getReflex_Tests_Observations(1)->GetIdentifier(); }, "F34b"},
      {"36", [&] { return om1->getFixed_Canned_Message()->GetText(); }, "Canned message"},
      {"38[1]", [&] { return om1->getProcedure_Medication(1)->GetIdentifier(); }, "MED38b"},
      {"42", [&] { return om1->getKind_of_Quantity_Observed()->GetIdentifier(); }, "MCNC"},
      {"43", [&] { return om1->getPoint_Versus_Interval()->GetNameOfCodingSystem(); }, "LN"},
      {"45", [&] { return om1->getRelationship_Modifier()->GetIdentifier(); }, "MOD"},
      {"46[1]", [&] { return om1->getTarget_Anatomic_Site_of_Test(1)->GetText(); }, "Leg"},
      {"47", [&] { return om1->getModality_of_Imaging_Measurement()->GetIdentifier(); }, "US"},
      {"counts",
       [&] {
         return std::to_string(om1->Permitted_Data_Types_count()) +
                std::to_string(om1->Other_Test_Observation_IDs_for_the_Observation_count()) +
                std::to_string(om1->Target_Anatomic_Site_of_Test_count());
       },
       "222"},
      {"OM5 2[2]",
       [&] {
         auto om5 = Segment<IOM5>(message, "OM5", 2);
         return om5->getTest_Observations_Included_w_an_Ordered_Test_Battery(2)->GetIdentifier() +
                std::to_string(om5->Test_Observations_Included_w_an_Ordered_Test_Battery_count()) +
                om5->getObservation_ID_Suffixes();
       },
       "C3SFX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Read(), c.Expected);
  }
}

TEST(HL7OMXSegmentsTest, ObservationDescriptionReadsAsCodedElement) {
  struct Case {
    const char* Field6;
    const char* Identifier;
    const char* Text;
    const char* CodingSystem;
  };
  const Case cases[] = {
      {"Fasting glucose^measured in plasma^after 8 hours", "Fasting glucose", "measured in plasma",
       "after 8 hours"},
      {"Fasting glucose, plasma", "Fasting glucose, plasma", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field6);
    auto message = MessageWithSegments(std::string("OM1|1|GLU|||LAB|") + c.Field6 + "|X");
    TRef<IHL7CE> description = Segment<IOM1>(message, "OM1")->getObservation_Description();
    EXPECT_EQ(description->GetIdentifier(), c.Identifier);
    EXPECT_EQ(description->GetText(), c.Text);
    EXPECT_EQ(description->GetNameOfCodingSystem(), c.CodingSystem);
  }
}

TEST(HL7OMXSegmentsTest, BatteryMemberIsAppendedThroughTheGetterAtCount) {
  auto message = MessageWithSegments("OM1|1|BAT^Battery|||||NA^Sodium^L~K^Potassium^L|Other");
  auto om1 = Segment<IOM1>(message, "OM1");
  const std::int32_t count = om1->Other_Test_Observation_IDs_for_the_Observation_count();
  ASSERT_EQ(count, 2);
  auto member = MakeRef<TDefaultCE>("CL", "Chloride", "L", "", "", "");
  AssignCE(member, om1->getOther_Test_Observation_IDs_for_the_Observation(count),
           THL7Version::hl7v_unknown);
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "OM1|1|BAT^Battery|||||NA^Sodium^L~K^Potassium^L~CL^Chloride^L|Other");
  EXPECT_EQ(om1->Other_Test_Observation_IDs_for_the_Observation_count(), 3);
}

TEST(HL7OMXSegmentsTest, SingleFieldsAddressTheFirstRepeatOfARepeatingField) {
  std::string fields(27, '|');
  auto message = MessageWithSegments(
      "OM1" + fields +
      "|1 Main St^^Sydney~2 Side St^^Perth|(02) 1^WPN~(08) 2^WPN|||||||CAN^One~TWO^Two");
  auto om1 = Segment<IOM1>(message, "OM1");
  EXPECT_EQ(om1->getAddress_of_Outside_Sites()->GetCity(), "Sydney");
  EXPECT_EQ(om1->getPhone_Number_of_Outside_Site()->GetFullNumber(), "(02) 1");
  EXPECT_EQ(om1->getFixed_Canned_Message()->GetIdentifier(), "CAN");
  om1->setFixed_Canned_Message(MakeRef<TDefaultCE>("NEW", "New", "", "", "", ""));
  om1->getAddress_of_Outside_Sites()->SetCity("Hobart");
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "OM1" + fields +
                "|1 Main St^^Hobart~2 Side St^^Perth|(02) 1^WPN~(08) 2^WPN|||||||NEW^New~TWO^Two");
}

TEST(HL7OMXSegmentsTest, NullCompositesClearOrKeepAsTheirCopyRoutineSays) {
  auto message = MessageWithSegments("OM1|1|P2^Code" + std::string(15, '|') + "(02) 1^WPN" +
                                     std::string(11, '|') + "1 Main St^^Sydney|(02) 2^WPN|X");
  auto om1 = Segment<IOM1>(message, "OM1");
  om1->setProducers_Test_Observation_ID(nullptr);  // CE: emptied
  om1->setTelephone_Number_of_Section(nullptr);    // XTN: left
  om1->setAddress_of_Outside_Sites(nullptr);       // XAD: emptied
  om1->setPhone_Number_of_Outside_Site(nullptr);   // XTN: left
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "OM1|1" + std::string(16, '|') + "(02) 1^WPN" + std::string(12, '|') + "(02) 2^WPN|X");
}

TEST(HL7OMXSegmentsTest, HL7AssignReproducesEveryFieldWithExactlyTheSourcesRepeats) {
  const std::string source = FullOM1();
  // Three repeats where the source has two, fields the source lacks, and other values.
  const std::string dest = "OM1|9|OLD^Old|A~B~C|N|||X~Y~Z|n1~n2~n3" + std::string(5, '|') +
                           "I1~I2~I3" + std::string(33, '|') + "S1~S2~S3|OLD";
  ExpectOwnRoutineCopy<IOM1>("OM1", source, dest, source, CopyOM1Fields);
  ExpectOwnRoutineCopy<IOM5>("OM5", "OM5|1|A^a~B^b|S", "OM5|2|X^x~Y^y~Z^z|T", "OM5|1|A^a~B^b|S",
                             CopyOM5Fields);
}

TEST(HL7OMXSegmentsTest, CopiesOntoTheSameSegmentChangeNothing) {
  const std::string om1Text = FullOM1();
  auto message = MessageWithSegments(om1Text + "\rOM5|1|A^a~B^b|S");
  Segment<IHL7Assign>(message, "OM1", 1)
      ->HL7Assign(Segment<IInterface>(message, "OM1", 1), true, THL7Version::hl7v2_3_1);
  CopyOM1Fields(Segment<IOM1>(message, "OM1", 1), Segment<IOM1>(message, "OM1", 1));
  auto om5 = Segment<IOM5>(message, "OM5", 2);
  CopyOM5Fields(om5, om5);
  Segment<IHL7Assign>(message, "OM5", 2)->HL7Assign(om5, false, THL7Version::hl7v2_3_1);
  EXPECT_EQ(message->GetHL7SegmentString(1), om1Text);
  EXPECT_EQ(message->GetHL7SegmentString(2), "OM5|1|A^a~B^b|S");
  // The routines let a null side through.
  CopyOM1Fields(nullptr, Segment<IOM1>(message, "OM1", 1));
  CopyOM5Fields(nullptr, om5);
  EXPECT_EQ(message->GetHL7SegmentString(1), om1Text);
  EXPECT_EQ(message->GetHL7SegmentString(2), "OM5|1|A^a~B^b|S");
}

TEST(HL7OMXSegmentsTest, SourcesOfAnotherKindOrNoneAreRefused) {
  auto message = MessageWithSegments("OM1|1|P^p\rOM5|1|A^a");
  struct Case {
    const char* Dest;
    std::int32_t DestIndex;
    TRef<IInterface> Source;
    const char* Message;
  };
  const Case cases[] = {
      {"OM1", 1, Segment<IInterface>(message, "OM5", 2), "Source should support IOM1"},
      {"OM1", 1, nullptr, "Source should support IOM1"},
      {"OM5", 2, Segment<IInterface>(message, "OM1", 1), "Source should support IOM5"},
      {"OM5", 2, nullptr, "Source should support IOM5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    auto dest = Segment<IHL7Assign>(message, c.Dest, c.DestIndex);
    ExpectRaisesClass([&] { dest->HL7Assign(c.Source, false, THL7Version::hl7v2_3_1); },
                      "Exception", c.Message);
  }
  EXPECT_EQ(message->GetHL7SegmentString(1), "OM1|1|P^p");
  EXPECT_EQ(message->GetHL7SegmentString(2), "OM5|1|A^a");
}

}  // namespace
}  // namespace halyard
