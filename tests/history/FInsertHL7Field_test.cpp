// Merge-field references: the ZFD text, the short form turned into it, and the parts the merge
// reads; the caption shown in place of a value.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/SysUtils.h"
#include "history/FInsertHL7Field.h"
#include "hl7/HL7DataTypesGen.h"

using namespace halyard;

namespace {

struct TFieldReferenceCase {
  const char* Reference;
  const char* Segment;
  std::optional<THL7SegmentType> SegmentType;
  const char* DataTypeText;
  std::optional<THL7DataType> DataType;
  const char* FieldName;
  const char* FieldTypeIdentifier;
  const char* FieldTypeSystem;
};

class FieldReferenceTest : public ::testing::TestWithParam<TFieldReferenceCase> {};

TEST_P(FieldReferenceTest, ReadsTheParts) {
  const TFieldReferenceCase& c = GetParam();
  TRef<IHL7FieldEvaluator> evaluator = MakeRef<THL7FieldEvaluator>(c.Reference);
  EXPECT_EQ(evaluator->GetsSegment(), c.Segment);
  EXPECT_EQ(evaluator->GetSegmentType(), c.SegmentType);
  EXPECT_EQ(evaluator->GetsDataType(), c.DataTypeText);
  EXPECT_EQ(evaluator->GetDataType(), c.DataType);
  EXPECT_EQ(evaluator->GetFieldName(), c.FieldName);
  EXPECT_EQ(evaluator->GetFieldType()->GetIdentifier(), c.FieldTypeIdentifier);
  EXPECT_EQ(evaluator->GetFieldType()->GetNameOfCodingSystem(), c.FieldTypeSystem);
  // The ZFD text reads back to the same parts.
  TRef<IHL7FieldEvaluator> again = MakeRef<THL7FieldEvaluator>(evaluator->GetRTFText());
  EXPECT_EQ(again->GetsSegment(), c.Segment);
  EXPECT_EQ(again->GetsDataType(), c.DataTypeText);
  EXPECT_EQ(again->GetFieldName(), c.FieldName);
}

INSTANTIATE_TEST_SUITE_P(
    References, FieldReferenceTest,
    ::testing::Values(
        TFieldReferenceCase{"ZFD|SIMPLE^^L|sPID|dtTextTable|Past_History", "sPID",
                            THL7SegmentType::sPID, "dtTextTable", THL7DataType::dtTextTable,
                            "Past_History", "SIMPLE", "L"},
        TFieldReferenceCase{"sOBR;dtHL7XCN;Principle_Result_Interpeter_Name", "sOBR",
                            THL7SegmentType::sOBR, "dtHL7XCN", THL7DataType::dtHL7XCN,
                            "Principle_Result_Interpeter_Name", "SIMPLE", "L"},
        // Two parts: no field name.
        TFieldReferenceCase{"sPID;dtDisplay", "sPID", THL7SegmentType::sPID, "dtDisplay",
                            THL7DataType::dtDisplay, "", "SIMPLE", "L"},
        // Empty: every part empty.
        TFieldReferenceCase{"", "", THL7SegmentType::sNone, "", THL7DataType::dtHL7Null, "", "",
                            ""},
        // Blanks around the parts are dropped.
        TFieldReferenceCase{"  sPID ; dtDisplay ;  Display_DOB ", "sPID", THL7SegmentType::sPID,
                            "dtDisplay", THL7DataType::dtDisplay, "Display_DOB", "SIMPLE", "L"},
        // A name outside the tables is no member; four parts give no field name.
        TFieldReferenceCase{"ZFD|SIMPLE^^L|sPID|dtNoSuchType|X", "sPID", THL7SegmentType::sPID,
                            "dtNoSuchType", std::nullopt, "X", "SIMPLE", "L"},
        TFieldReferenceCase{"sPID;dtDisplay;A;B", "sPID", THL7SegmentType::sPID, "dtDisplay",
                            THL7DataType::dtDisplay, "", "SIMPLE", "L"}));

TEST(FieldEvaluator, ShortFormBecomesTheZFDText) {
  THL7FieldEvaluator evaluator("sOBR;dtHL7XCN;Principle_Result_Interpeter_Name");
  EXPECT_EQ(evaluator.GetRTFText(), "ZFD|SIMPLE^^L|sOBR|dtHL7XCN|Principle_Result_Interpeter_Name");
}

TEST(FieldEvaluator, ArchetypeParts) {
  THL7FieldEvaluator evaluator("ZFD|SIMPLE^^L|Archetype|||||||HL7V2-VMR.v1|2|1.3.4");
  EXPECT_EQ(evaluator.GetsSegment(), "Archetype");
  EXPECT_EQ(evaluator.GetSegmentType(), std::nullopt);
  EXPECT_EQ(evaluator.GetArchetypeID(), "HL7V2-VMR.v1");
  EXPECT_EQ(evaluator.GetArchetypeInstanceID(), 2);
  EXPECT_EQ(evaluator.GetArchetypePath(), "1.3.4");
  evaluator.SetArchetypeInstanceID(7);
  EXPECT_EQ(evaluator.GetArchetypeInstanceID(), 7);
  // An empty or non-numeric instance number is the caller's conversion error.
  THL7FieldEvaluator noInstance("ZFD|SIMPLE^^L|Archetype");
  EXPECT_THROW(noInstance.GetArchetypeInstanceID(), EConvertError);
  noInstance.SetRTFText("ZFD|||||||||A|one");
  EXPECT_THROW(noInstance.GetArchetypeInstanceID(), EConvertError);
}

TEST(FieldEvaluator, OldFormParts) {
  const THL7FieldEvaluator_Old none("");
  EXPECT_EQ(none.SegmentType(), THL7SegmentType::sNone);
  EXPECT_EQ(none.DataType(), THL7DataType::dtHL7Null);
  const THL7FieldEvaluator_Old trailing("sPID;;Name;");
  EXPECT_EQ(trailing.Parts().Count(), 3);
  EXPECT_EQ(trailing.DataType(), std::nullopt);
  EXPECT_EQ(trailing.FieldName(), "Name");
}

TEST(FieldEvaluator, CaptionShowsTheLastPart) {
  EXPECT_EQ(MergeFieldCaption("sPID;dtDisplay;Display_DOB"), "Display DOB");
  EXPECT_EQ(MergeFieldCaption("ZFD|SIMPLE^^L|sPID|dtTextTable|Past_History"), "Past History");
  EXPECT_EQ(MergeFieldCaption(""), "");
  EXPECT_EQ(MergeFieldCaption("Plain_Name"), "Plain Name");
}

TEST(FieldEvaluator, ControlCharactersReadBackTheSame) {
  // Control characters are dropped; escapes of them read back as the segment then holds them.
  const std::string name("ZFD|SIMPLE^^\037\000\000tTextTable|Past_History|A\\X00\\B", 46);
  THL7FieldEvaluator evaluator(name);
  THL7FieldEvaluator again(evaluator.GetRTFText());
  EXPECT_EQ(again.GetRTFText(), evaluator.GetRTFText());
  EXPECT_EQ(again.GetsSegment(), evaluator.GetsSegment());
  EXPECT_EQ(again.GetFieldName(), evaluator.GetFieldName());
  EXPECT_EQ(again.GetsDataType(), evaluator.GetsDataType());
  EXPECT_EQ(evaluator.GetsSegment(), "Past_History");
}

TEST(FieldEvaluator, DamagedNamesReadBackTheSame) {
  const std::string names[] = {
      std::string("sOBR;dt\010L7XCNesult_I;terpet\177er_Na2e"),
      std::string("ZFD|\030IMMP\\E^^L|ArchetOBR;dtHL7XCN;Princip\000\000`\260\000\004\215\220t", 50),
  };
  for (const std::string& name : names) {
    THL7FieldEvaluator evaluator(name);
    THL7FieldEvaluator again(evaluator.GetRTFText());
    EXPECT_EQ(again.GetRTFText(), evaluator.GetRTFText());
    EXPECT_EQ(again.GetsSegment(), evaluator.GetsSegment());
    EXPECT_EQ(again.GetFieldName(), evaluator.GetFieldName());
  }
}
}  // namespace
