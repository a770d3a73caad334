// The embedded query, stored-procedure and table row definition segments: parameters and columns
// appended in order, nil written to a coded element against nil written to a repeat, and the copies
// that only move whole segment text.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7RemoteCallMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A message whose SPR holds the parameters (and whose RDF holds the columns) the tests copy.
TRef<THL7_Message> Parameters() {
  std::string text = kTestHeader;
  text += "SPR||||UserName^Alice~Roles^admin&clerk~Empty^\r"
          "RDF|3|Client Name^ST^40~File MD5 Hash^ST~Size^NM\r"
          "VTQ|||||PatientPIDKey^EQ^42~ActiveOnly^EQ^Y\r";
  return ParsedMessage(text);
}

TEST(HL7RemoteCallSegmentsTest, ParametersAreAppendedAtTheCurrentCount) {
  auto params = LibrarySegment<ISPR>(Parameters(), "SPR", 1);
  auto message = ParsedMessage(std::string(kTestHeader) + "SPR\rERQ|T||A^x~B^y\r");
  auto spr = LibrarySegment<ISPR>(message, "SPR", 1);
  spr->SetQuery_Tag("LOGIN");
  auto method = MakeRef<TDefaultCE>();
  method->SetIdentifier("Security_Token");
  method->SetNameOfCodingSystem("L");
  spr->SetStored_Proc_Name(method);
  EXPECT_EQ(spr->GetInput_Param_List_Count(), 0);
  spr->AddInput_Param_List(params->GetInput_Param_List(0));
  spr->AddInput_Param_List(params->GetInput_Param_List(1));
  EXPECT_EQ(spr->GetInput_Param_List_Count(), 2);
  EXPECT_EQ(spr->GetInput_Param_List(1)->GetFieldName(), "Roles");
  EXPECT_EQ(spr->GetInput_Param_List(1)->GetValueList().Count(), 2);
  EXPECT_EQ(LibrarySegmentText(message, 1), "SPR|LOGIN||Security_Token^^L|UserName^Alice~Roles^admin&clerk");

  auto erq = LibrarySegment<IERQ>(message, "ERQ", 2);
  EXPECT_EQ(erq->GetInput_Param_List_Count(), 2) << "ERQ counts the repeats of ERQ-3";
  erq->AddInput_Param_List(params->GetInput_Param_List(0));
  EXPECT_EQ(LibrarySegmentText(message, 2), "ERQ|T||A^x~B^y~UserName^Alice");
}

TEST(HL7RemoteCallSegmentsTest, ValueListsStopAtTheFirstEmptyValue) {
  auto message = ParsedMessage(std::string(kTestHeader) + "SPR||||P^a&&c~Q^&b\r");
  auto spr = LibrarySegment<ISPR>(message, "SPR", 1);
  EXPECT_EQ(spr->GetInput_Param_List(0)->GetValueList().Count(), 1);
  EXPECT_EQ(spr->GetInput_Param_List(1)->GetValueList().Count(), 0);
}

TEST(HL7RemoteCallSegmentsTest, ColumnsAndCriteriaAreAppendedInOrder) {
  auto source = Parameters();
  auto columns = LibrarySegment<IRDF>(source, "RDF", 2);
  auto criteria = LibrarySegment<IVTQ>(source, "VTQ", 3);
  auto message = ParsedMessage(std::string(kTestHeader) + "RDF\rVTQ\r");
  auto rdf = LibrarySegment<IRDF>(message, "RDF", 1);
  rdf->SetNumber_Cols_Per_Row("3");
  for (std::int32_t index : {2, 0, 1}) rdf->AddColumn_Desc(columns->GetColumn_Desc(index));
  EXPECT_EQ(rdf->GetColumn_Desc_Count(), 3);
  EXPECT_EQ(rdf->GetColumn_Desc(0)->GetHL7ItemNumber(), "Size");
  EXPECT_EQ(rdf->GetColumn_Desc(2)->GetHL7ItemNumber(), "File MD5 Hash");
  EXPECT_EQ(LibrarySegmentText(message, 1), "RDF|3|Size^NM~Client Name^ST^40~File MD5 Hash^ST");

  auto vtq = LibrarySegment<IVTQ>(message, "VTQ", 2);
  vtq->AddSelection_Criteria(criteria->GetSelection_Criteria(1));
  vtq->AddSelection_Criteria(criteria->GetSelection_Criteria(0));
  EXPECT_EQ(vtq->GetSelection_Criteria_Count(), 2);
  EXPECT_EQ(LibrarySegmentText(message, 2), "VTQ|||||ActiveOnly^EQ^Y~PatientPIDKey^EQ^42");
}

TEST(HL7RemoteCallSegmentsTest, NilClearsACodedElementButLeavesARepeat) {
  auto message = ParsedMessage(std::string(kTestHeader) +
                               "EQL|T||Q^q\rERQ|T|E^e|P^1\rSPR|T||M^m|P^1\r"
                               "VTQ|T||Q^q|V^v|F^EQ^1\rRDF|1|C^ST\r");
  message->SetRewritable(true);
  LibrarySegment<IEQL>(message, "EQL", 1)->SetQuery_Name(nullptr);
  LibrarySegment<IERQ>(message, "ERQ", 2)->SetEvent_Identifier(nullptr);
  LibrarySegment<IERQ>(message, "ERQ", 2)->SetInput_Param_List(0, nullptr);
  LibrarySegment<ISPR>(message, "SPR", 3)->SetStored_Proc_Name(nullptr);
  LibrarySegment<ISPR>(message, "SPR", 3)->SetInput_Param_List(0, nullptr);
  auto vtq = LibrarySegment<IVTQ>(message, "VTQ", 4);
  vtq->SetQuery_Name(nullptr);
  vtq->SetVirtual_Table_Name(nullptr);
  vtq->SetSelection_Criteria(0, nullptr);
  LibrarySegment<IRDF>(message, "RDF", 5)->SetColumn_Desc(0, nullptr);
  EXPECT_EQ(message->GetHL7MessageString(),
            std::string(kTestHeader) + "EQL|T\rERQ|T||P^1\rSPR|T|||P^1\rVTQ|T||||F^EQ^1\rRDF|1|C^ST\r");
}

TEST(HL7RemoteCallSegmentsTest, TextOnlyCopiesAndFieldCopies) {
  const std::string text = std::string(kTestHeader) + "SPR|T|F|M^m|P^1\rEQL|T|F|Q|S\rVTQ|T\r"
                           "ERQ|T|E|P^1~P^2\rRDF|2|C^ST~D^NM\r";
  auto from = ParsedMessage(text);
  auto message = ParsedMessage(std::string(kTestHeader) + "SPR|x\rEQL|x\rVTQ|x\rERQ|x||a~b~c\rRDF|x\r");
  struct Case {
    const char* Segment;
    std::int32_t Index;
    bool CustomWrite;
    const char* Expected;
  };
  const Case cases[] = {
      {"SPR", 1, true, "SPR|x"},
      {"SPR", 1, false, "SPR|T|F|M^m|P^1"},
      {"EQL", 2, true, "EQL|x"},
      {"VTQ", 3, false, "VTQ|T"},
      {"ERQ", 4, true, "ERQ|T|E|P^1~P^2~c"},
      {"RDF", 5, true, "RDF|2|C^ST~D^NM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Segment) + (c.CustomWrite ? " custom" : " text"));
    auto target = LibrarySegment<IHL7Assign>(message, c.Segment, c.Index);
    target->HL7Assign(LibrarySegment<IInterface>(from, c.Segment, c.Index), c.CustomWrite,
                      THL7Version::hl7v2_4);
    EXPECT_EQ(LibrarySegmentText(message, c.Index), c.Expected);
  }
}

}  // namespace
}  // namespace halyard
