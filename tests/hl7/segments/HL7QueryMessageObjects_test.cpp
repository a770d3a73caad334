// The query definition and filter segments: adders that append without gaps, time stamps in
// component 1 only, the filter lists of QRD, and the copies of QRD, QRF, URD and URS.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "collections/HDValue.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/HL7ClassesGen.h"
#include "hl7/segments/HL7QueryMessageObjects.h"
#include "hl7/segments/HL7RemoteCallMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(HL7QuerySegmentsTest, TextAddersAppendAfterTheLastRepeatWithoutGaps) {
  auto message = ParsedMessage(std::string(kTestHeader) + "QRF\rURD\rURS\r");
  auto qrf = LibrarySegment<IQRF>(message, "QRF", 1);
  qrf->AddWhere_Subject_Filter("Everywhere");
  EXPECT_EQ(qrf->GetWhere_Subject_Filter_Count(), 1);
  qrf->AddWhere_Subject_Filter("Here");
  qrf->AddWhat_User_Qualifier("EXACT");
  EXPECT_EQ(qrf->GetWhere_Subject_Filter_Count(), 2);
  EXPECT_EQ(qrf->GetWhere_Subject_Filter(1), "Here");
  EXPECT_EQ(LibrarySegmentText(message, 1), "QRF|Everywhere~Here|||EXACT");

  auto urd = LibrarySegment<IURD>(message, "URD", 2);
  urd->AddRU_Display_Locations("Ward 3");
  auto who = MakeRef<TDefaultXCN>();
  who->SetIDNumber("12345");
  who->SetFamilyName("Citizen");
  urd->AddRU_Who_Subject_Def(who);
  EXPECT_EQ(urd->GetRU_Who_Subject_Def_Count(), 1);
  EXPECT_EQ(urd->GetRU_Display_Locations_Count(), 1);
  EXPECT_EQ(LibrarySegmentText(message, 2), "URD|||12345^Citizen|||Ward 3");

  auto urs = LibrarySegment<IURS>(message, "URS", 3);
  urs->AddDate_Selection_Qualifier("ALL");
  urs->AddDate_Selection_Qualifier("NEW");
  EXPECT_EQ(urs->GetDate_Selection_Qualifier_Count(), 2);
  EXPECT_EQ(LibrarySegmentText(message, 3), "URS||||||||ALL~NEW");
}

TEST(HL7QuerySegmentsTest, DisplayLinesAreReadAndNeverCopiedInto) {
  const std::string text = std::string(kTestHeader) + "DSP|1|2|Line one|B|R1\rDSP|2||Line two\r";
  auto message = ParsedMessage(text);
  auto first = LibrarySegment<IDSP>(message, "DSP", 1);
  EXPECT_EQ(first->GetSet_ID(), "1");
  EXPECT_EQ(first->GetDisplay_Level(), "2");
  EXPECT_EQ(first->GetData_Line(), "Line one");
  EXPECT_EQ(first->GetBreak_Point(), "B");
  EXPECT_EQ(first->GetResult_ID(), "R1");
  auto second = LibrarySegment<IHL7Assign>(message, "DSP", 2);
  second->HL7Assign(first, false, THL7Version::hl7v2_4);
  second->HL7Assign(first, true, THL7Version::hl7v2_4);
  EXPECT_EQ(message->GetHL7MessageString(), text);
}

TEST(HL7QuerySegmentsTest, DatesAreComponentOneOfTheirField) {
  auto message =
      ParsedMessage(std::string(kTestHeader) + "QRF|A|20240101^S|20241231^E\rURD|20240505^X\r");
  auto qrf = LibrarySegment<IQRF>(message, "QRF", 1);
  EXPECT_EQ(qrf->GetData_Start_Date(), "20240101");
  EXPECT_EQ(qrf->GetData_End_Date(), "20241231");
  qrf->SetData_Start_Date("20230303");
  EXPECT_EQ(LibrarySegmentText(message, 1), "QRF|A|20230303^S|20241231^E");
  auto urd = LibrarySegment<IURD>(message, "URD", 2);
  EXPECT_EQ(urd->GetRU_Date(), "20240505");
}

TEST(HL7QuerySegmentsTest, QueryDefinitionOfAPatientLookUp) {
  auto message = ParsedMessage(std::string(kTestHeader) + "QRD\r");
  auto qrd = LibrarySegment<THL7QRD>(message, "QRD", 1);
  qrd->SetQuery_Format_Code("R");
  qrd->SetQuery_Priority("I");
  qrd->GetQuantity_Limited_Request()->SetQuantity("50");
  qrd->GetQuantity_Limited_Request()->GetUnits()->SetIdentifier("RD");
  auto what = MakeRef<TDefaultCE>();
  what->SetIdentifier("APN");
  what->SetNameOfCodingSystem("HL70048");
  qrd->setWhat_Subject_Filter(0, what);
  qrd->GetWhat_Department_Data_Code_List()->Add(what);
  what->SetIdentifier("Patients");
  what->SetNameOfCodingSystem("");
  qrd->GetWhat_Department_Data_Code_List()->Add(what);
  qrd->setWhat_Data_Code_Value_Qual(1, "Q2");
  EXPECT_EQ(qrd->What_Department_Data_Code_count(), 2);
  EXPECT_EQ(qrd->What_Data_Code_Value_Qual_count(), 2);
  EXPECT_EQ(qrd->getWhat_Department_Data_Code(1)->GetIdentifier(), "Patients");
  qrd->Swap_What_Department_Data_Code(0, 1);
  qrd->Delete_What_Data_Code_Value_Qual(0);
  EXPECT_EQ(LibrarySegmentText(message, 1),
            "QRD||R|I||||50^RD||APN^^HL70048|Patients~APN^^HL70048|Q2");
  EXPECT_EQ(qrd->GetQuery_Format_Code(), "R") << "the indexed calls leave the segment at repeat 1";
}

TEST(HL7QuerySegmentsTest, CopiesFollowEachSegmentsRule) {
  const std::string source = std::string(kTestHeader) +
                             "QRF|W1~W2|20240101||U1|S1|D1|DS1|SEL1\r"
                             "URD|2024|P|^Smith~^Jones|A^a|D^d|L1|RL\r"
                             "QRD|2024|R|I|Q1|||10^RD|1^Who|W^w|Pat|V1~V2|T\r"
                             "URS|x\r";
  auto from = ParsedMessage(source);
  auto message = ParsedMessage(std::string(kTestHeader) + "QRF|a~b~c||||||||\rURD||||||x~y~z\r"
                               "QRD|||||||||||\rURS|keep\r");
  auto qrf = LibrarySegment<IQRF>(message, "QRF", 1);
  Supports<IHL7Assign>(qrf)->HL7Assign(LibrarySegment<IQRF>(from, "QRF", 1), true,
                                       THL7Version::hl7v2_4);
  EXPECT_EQ(LibrarySegmentText(message, 1), "QRF|W1~W2~c|20240101||U1|S1|D1|DS1|SEL1")
      << "repeats of this segment beyond the source's count stay";

  auto urd = LibrarySegment<IURD>(message, "URD", 2);
  Supports<IHL7Assign>(urd)->HL7Assign(LibrarySegment<IURD>(from, "URD", 2), true,
                                       THL7Version::hl7v2_4);
  EXPECT_EQ(LibrarySegmentText(message, 2), "URD|2024|P|^Smith~^Jones|A^a|D^d|L1~y~z|RL");

  auto qrd = LibrarySegment<IQRD>(message, "QRD", 3);
  Supports<IHL7Assign>(qrd)->HL7Assign(LibrarySegment<IQRD>(from, "QRD", 3), true,
                                       THL7Version::hl7v2_4);
  EXPECT_EQ(LibrarySegmentText(message, 3), "QRD|2024|R|I|Q1|||10^RD|1^Who|W^w|Pat|V1~V2|T");
  // Onto the same segment through another object over it: the lists are not emptied and lost.
  Supports<IHL7Assign>(qrd)->HL7Assign(LibrarySegment<IQRD>(message, "QRD", 3), true,
                                       THL7Version::hl7v2_4);
  EXPECT_EQ(LibrarySegmentText(message, 3), "QRD|2024|R|I|Q1|||10^RD|1^Who|W^w|Pat|V1~V2|T");

  auto urs = LibrarySegment<IHL7Assign>(message, "URS", 4);
  urs->HL7Assign(LibrarySegment<IURS>(from, "URS", 4), false, THL7Version::hl7v2_4);
  urs->HL7Assign(LibrarySegment<IURS>(from, "URS", 4), true, THL7Version::hl7v2_4);
  urs->HL7Assign(nullptr, false, THL7Version::hl7v2_4);
  EXPECT_EQ(LibrarySegmentText(message, 4), "URS|keep") << "URS copies nothing";
}

// One table over the query and remote-call segments: what a copy does with a null source and the
// text it raises for a source of another kind, leaving the segment as it was.
TEST(HL7QuerySegmentsTest, CopiesCheckTheirSource) {
  struct Case {
    const char* Segment;
    bool NilRaises;
    const char* Message;
  };
  const Case cases[] = {
      {"QRD", true, "Source should support IQRD"}, {"QRF", false, "No IQRF interface"},
      {"URD", false, "No IURD interface"},         {"EQL", false, "No IEQL interface"},
      {"ERQ", false, "No IERQ interface"},         {"SPR", false, "No ISPR interface"},
      {"VTQ", false, "No IVTQ interface"},         {"RDF", false, "No IRDF interface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    const std::string text = std::string(kTestHeader) + c.Segment + "|x\rNTE|1\r";
    auto message = ParsedMessage(text);
    auto target = LibrarySegment<IHL7Assign>(message, c.Segment, 1);
    ASSERT_TRUE(target);
    if (c.NilRaises) {
      ExpectRaisesClass([&] { target->HL7Assign(nullptr, false, THL7Version::hl7v2_4); },
                        "Exception", c.Message);
    } else {
      target->HL7Assign(nullptr, true, THL7Version::hl7v2_4);
    }
    ExpectRaisesClass([&] { target->HL7Assign(LibrarySegment<IInterface>(message, "NTE", 2), true,
                                              THL7Version::hl7v2_4); },
                      "Exception", c.Message);
    EXPECT_EQ(message->GetHL7MessageString(), text);
  }
}

// Every segment of the query, remote-call, master-file and user tables is registered by name and
// its text properties take part in the round trip through ER7 of the object-table tests.
TEST(HL7QuerySegmentsTest, TheSegmentsAreRegisteredAndWalked) {
  RegisterHL7();
  for (const char* segmentID : {"QRD", "QRF", "URD", "URS", "DSP", "EQL", "ERQ", "SPR", "VTQ", "RDF", "MFI",
                                "MFE", "MFA", "ZUA", "ZUS", "RDT"}) {
    SCOPED_TRACE(segmentID);
    EXPECT_NE(FindHL7SegmentClass(std::string("THL7") + segmentID), nullptr);
    if (std::string(segmentID) == "RDT") continue;  // columns by index: no text properties
    std::size_t places = 0;
    for (const THL7PropertyPlace& place : HL7ClassesPropertyPlaces())
      if (std::string(place.Segment) == segmentID) ++places;
    EXPECT_GT(places, 0u);
  }
}

}  // namespace
}  // namespace halyard
