// The observation result segment: the value object follows OBX-2 (looked up without case, while
// the text reading compares with case), a change of value type empties the values only when it
// comes through Value_Type, the repeating fields, the editor fields and the copies.
#include <gtest/gtest.h>

#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7OBXMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kOBXHeader = "MSH|^~\\&|A\r";

TRef<THL7OBX> OBXOver(const TRef<THL7_Message>& message, std::int32_t index = 1) {
  return LibrarySegment<THL7OBX>(message, "OBX", index);
}

std::string OBXSegmentText(const TRef<THL7_Message>& message, std::int32_t index = 1) {
  return LibrarySegment<IHL7Segment>(message, "OBX", index)->GetSegmentString();
}

std::string ValueText(const TRef<IInterface>& value) {
  TRef<IHL7SimpleTypes> text = Supports<IHL7SimpleTypes>(value);
  return text ? text->GetSimpleTypeValue(false) : "<no simple type>";
}

TEST(HL7OBXTest, TheValueObjectFollowsTheValueType) {
  struct Case {
    const char* Segment;
    const char* ValueType;
    const char* ImmutableValueType;
    const char* ValueAsString;
    bool ServesCE;
  };
  const Case cases[] = {
      {"OBX|1|ST|c||abc", "ST", "ST", "abc", false},
      {"OBX|1|TX|c||line one~line two", "FT", "TX", "line one\r\nline two", false},
      {"OBX|1|FT|c||bold", "FT", "FT", "bold", false},
      {"OBX|1|NM|c||7.5", "NM", "NM", "7.5", false},
      {"OBX|1|TS|c||202401021530^S", "TS", "TS", "202401021530", false},
      {"OBX|1|CE|c||A^Apple^L", "CE", "CE", "", true},
      // The table is looked up without case; the text reading compares with case.
      {"OBX|1|ce|c||A^Apple^L", "ce", "ce", "", true},
      {"OBX|1|st|c||abc", "st", "st", "", false},
      {"OBX|1|CWE|c||A^Apple^L", "CWE", "CWE", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto obx = OBXOver(ParsedMessage(std::string(kOBXHeader) + c.Segment + "\r"));
    EXPECT_EQ(obx->GetValue_Type(), c.ValueType);
    EXPECT_EQ(obx->GetImmutable_Value_Type(), c.ImmutableValueType);
    EXPECT_EQ(obx->ValueAsString(), c.ValueAsString);
    TRef<IHL7CE> ce = Supports<IHL7CE>(obx->GetObservation_Value(0));
    EXPECT_EQ(static_cast<bool>(ce), c.ServesCE);
    if (ce) {
      EXPECT_EQ(ce->GetText(), "Apple");
    }
  }
}

TEST(HL7OBXTest, AnUnknownValueTypeRaisesOnEveryValueAccessWhileTheRestReads) {
  auto message = ParsedMessage(std::string(kOBXHeader) + "OBX|1|ZZ|c||a~b\r");
  auto obx = OBXOver(message);
  ExpectRaises<EQDException>([&] { obx->GetObservation_Value(0); }, "Unknown OBX datatype: ZZ");
  ExpectRaises<EQDException>([&] { obx->SetObservation_Value(0, nullptr); },
                             "Unknown OBX datatype: ZZ");
  ExpectRaises<EQDException>([&] { obx->AddObsvervation_Value(nullptr); },
                             "Unknown OBX datatype: ZZ");
  EXPECT_EQ(obx->GetObservation_Value_Count(), 2);
  EXPECT_EQ(obx->GetValue_Type(), "ZZ");
  EXPECT_EQ(obx->ValueAsString(), "");
  EXPECT_EQ(OBXSegmentText(message), "OBX|1|ZZ|c||a~b");
}

TEST(HL7OBXTest, ChangingTheValueTypeAfterAReadEmptiesTheValueAndLeavesTheMessageRewritable) {
  auto message = ParsedMessage(std::string(kOBXHeader) + "OBX|1|ST|c||abc\r");
  message->SetRewritable(false);
  auto obx = OBXOver(message);
  EXPECT_EQ(ValueText(obx->GetObservation_Value(0)), "abc");
  obx->SetValue_Type("CE");
  EXPECT_EQ(obx->GetImmutable_Value_Type(), "CE");
  EXPECT_TRUE(message->GetRewritable());
  EXPECT_EQ(Supports<IHL7CE>(obx->GetObservation_Value(0))->GetIdentifier(), "");
  EXPECT_EQ(OBXSegmentText(message), "OBX|1|CE|c");

  // Never read: the change of type keeps the value; the same code again changes nothing.
  auto unread = ParsedMessage(std::string(kOBXHeader) + "OBX|1|ST|c||abc\r");
  unread->SetRewritable(false);
  auto other = OBXOver(unread);
  other->SetValue_Type("CE");
  EXPECT_EQ(OBXSegmentText(unread), "OBX|1|CE|c||abc");
  EXPECT_FALSE(unread->GetRewritable());
  EXPECT_EQ(Supports<IHL7CE>(other->GetObservation_Value(0))->GetIdentifier(), "abc");
  other->SetValue_Type("CE");
  EXPECT_EQ(OBXSegmentText(unread), "OBX|1|CE|c||abc");
}

TEST(HL7OBXTest, AChangeOfTypeEmptiesEveryRepeatOfTheValue) {
  struct Case {
    const char* Segment;
    const char* Expected;
  };
  const Case cases[] = {
      {"OBX|1|CE|c||A^a~B^b~C^c", "OBX|1|ST|c"},
      // Each line of a text is a repeat; none of them is kept under the new type.
      {"OBX|1|TX|c||one~two~three", "OBX|1|ST|c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Segment);
    auto message = ParsedMessage(std::string(kOBXHeader) + c.Segment + "\r");
    auto obx = OBXOver(message);
    obx->GetObservation_Value(0);
    obx->SetValue_Type("ST");
    EXPECT_EQ(OBXSegmentText(message), c.Expected);
  }
}

TEST(HL7OBXTest, ReadingNeverEmptiesTheValue) {
  // Codes that the table holds only in another case, the empty code and the HL7 null select
  // the same object again at every access; a type written by another object over the same
  // segment brings values of that type, which stay.
  const char* segments[] = {"OBX|1|ce|c||A^Apple", "OBX|1||c||x", "OBX|1|\"\"|c||x",
                            "OBX|1|Nm|c||7"};
  for (const char* segment : segments) {
    SCOPED_TRACE(segment);
    auto message = ParsedMessage(std::string(kOBXHeader) + segment + "\r");
    auto obx = OBXOver(message);
    for (int read = 0; read < 3; ++read) obx->GetObservation_Value(0);
    EXPECT_EQ(OBXSegmentText(message), segment);
  }

  auto message = ParsedMessage(std::string(kOBXHeader) + "OBX|1|ST|c||abc\r");
  auto reader = OBXOver(message);
  EXPECT_EQ(ValueText(reader->GetObservation_Value(0)), "abc");
  auto writer = OBXOver(message);
  writer->SetValue_Type("CE");
  writer->SetObservation_Value(0, MakeRef<TDefaultCE>("A", "Apple", "L", "", "", ""));
  EXPECT_EQ(Supports<IHL7CE>(reader->GetObservation_Value(0))->GetText(), "Apple");
  EXPECT_EQ(OBXSegmentText(message), "OBX|1|CE|c||A^Apple^L");
}

TEST(HL7OBXTest, SwitchingBackReusesTheFirstValueObjectAndMovingForgetsTheCurrentOne) {
  auto message = ParsedMessage(std::string(kOBXHeader) + "OBX|1|ST|c||abc\rOBX|2|CE|d||X^Ex\r");
  auto obx = OBXOver(message);
  IInterface* first = obx->GetObservation_Value(0).get();
  obx->SetValue_Type("CE");
  obx->GetObservation_Value(0);
  obx->SetValue_Type("ST");
  EXPECT_EQ(obx->GetObservation_Value(0).get(), first);

  auto moved = OBXOver(message);
  EXPECT_EQ(ValueText(moved->GetObservation_Value(0)), "");
  moved->SetSegmentIndex(2);
  EXPECT_EQ(Supports<IHL7CE>(moved->GetObservation_Value(0))->GetText(), "Ex");
  EXPECT_EQ(OBXSegmentText(message, 2), "OBX|2|CE|d||X^Ex");
  EXPECT_EQ(OBXSegmentText(message, 1), "OBX|1|ST|c") << "emptied by the first object's change";
}

TEST(HL7OBXTest, ValuesAreWrittenAtTheirRepeatThroughTheTypesInterface) {
  auto message = ParsedMessage(std::string(kOBXHeader) + "OBX|1|CE|c||A^a\r");
  auto obx = OBXOver(message);
  obx->SetObservation_Value(1, MakeRef<TDefaultCE>("B", "b", "L", "", "", ""));
  EXPECT_EQ(OBXSegmentText(message), "OBX|1|CE|c||A^a~B^b^L");
  obx->AddObsvervation_Value(MakeRef<TDefaultCE>("C", "", "", "", "", ""));
  EXPECT_EQ(OBXSegmentText(message), "OBX|1|CE|c||A^a~B^b^L~C");

  auto name = MakeRef<TDefaultXCN>();
  name->SetFamilyName("Citizen");
  ExpectRaises<EInvalidCast>([&] { obx->SetObservation_Value(0, name); },
                             "Interface not supported");
  EXPECT_EQ(OBXSegmentText(message), "OBX|1|CE|c||A^a~B^b^L~C");
}

TEST(HL7OBXTest, TextKeepsOneValueAndTheRawReadingKeepsEscapes) {
  auto message = ParsedMessage(std::string(kOBXHeader) + "OBX|1|TX|c||a\\T\\b~second\r");
  auto obx = OBXOver(message);
  EXPECT_EQ(ValueText(obx->GetObservation_Value(0)), "a&b\r\nsecond");
  ExpectRaisesClass([&] { obx->GetObservation_Value(1); }, "Exception", "Only Check First Value");
  ExpectRaisesClass([&] { obx->AddObsvervation_Value(nullptr); }, "Exception",
                    "Text values are converted to Free Text, only set first value");
  EXPECT_EQ(obx->HackedSimpleText(), "a\\T\\b\r\nsecond");
  EXPECT_FALSE(message->GetRaw());

  auto coded = OBXOver(ParsedMessage(std::string(kOBXHeader) + "OBX|1|CE|c||a\\T\\b\r"));
  EXPECT_EQ(coded->HackedSimpleText(), "");
}

TEST(HL7OBXTest, RepeatingFieldsAppendAfterTheLastRepeat) {
  auto message = ParsedMessage(std::string(kOBXHeader) + "OBX|1|ST|c||v|||H~L||N~A|F\r");
  auto obx = OBXOver(message);
  obx->AddAbnormal_Flags("A");
  EXPECT_EQ(obx->GetAbnormal_Flags_Count(), 3);
  EXPECT_EQ(obx->GetAbnormal_Flags(2), "A");
  obx->AddNature_Of_Abnormal_Test("S");
  obx->AddObservation_Method(MakeRef<TDefaultCE>("M1", "Method", "L", "", "", ""));
  obx->AddObservation_Method(MakeRef<TDefaultCE>("M2", "", "", "", "", ""));
  obx->SetEquipment_Instance_Identifier(1, MakeRef<TDefaultEI>("E2", "NS", "", ""));
  EXPECT_EQ(obx->GetSet_ID(), "1") << "every call leaves the segment at repeat 1";
  EXPECT_EQ(OBXSegmentText(message),
            "OBX|1|ST|c||v|||H~L~A||N~A~S|F||||||M1^Method^L~M2|~E2^NS");
  EXPECT_EQ(obx->GetObservation_Method_Count(), 2);
  EXPECT_EQ(obx->Equipment_Instance_Identifier_Count(), 2);
}

TEST(HL7OBXTest, TheEditorFieldsAndTheSuffixHaveTheirPlaces) {
  auto message = ParsedMessage(std::string(kOBXHeader) + "OBX|1|NM|GLU^Glucose\r");
  auto obx = OBXOver(message);
  TRef<IOBXEditor> editor = Supports<IOBXEditor>(obx);
  ASSERT_TRUE(editor);
  editor->setEdit_ClassName("TNumberEdit");
  editor->setEdit_ValueType(0, "NM");
  editor->GetEdit_ValueType_List()->SetItem(1, "ST");
  editor->setEdit_ValueChoices(0, MakeRef<TDefaultCE>("H", "High", "L", "", "", ""));
  editor->GetEdit_UnitChoices_List()->Add(MakeRef<TDefaultCE>("mmol/L", "", "UCUM", "", "", ""));
  editor->setEdit_Snomed_Options(0, "S1");
  editor->setEdit_DecimalPlaces("1");
  editor->setEdit_MinDatemask("yyyy");
  editor->setEdit_MaxDatemask("yyyymmdd");
  editor->setEdit_ArchetypeChoices(0, "arch");
  editor->setEdit_OriginalValue("5.5");
  editor->setEdit_Options(0, "o1");
  editor->GetEdit_Options_List()->SetItem(1, "o2");
  editor->setEdit_Version("3");
  editor->setEdit_LastEditor("dr");
  editor->SetEdit_HasDateField("-1");
  Supports<IOBXSuffix>(obx)->SetObservationIDSuffix("A");
  EXPECT_EQ(OBXSegmentText(message),
            "OBX|1|NM|GLU&A^Glucose|||||||||||||||||TNumberEdit|NM~ST|H^High^L|mmol/L^^UCUM|S1|1|"
            "yyyy|yyyymmdd|arch|5.5|o1~o2|3|dr|-1");
  EXPECT_EQ(editor->Edit_ValueType_count(), 2);
  EXPECT_EQ(editor->Edit_Options_count(), 2);
  EXPECT_EQ(editor->getEdit_UnitChoices(0)->GetIdentifier(), "mmol/L");
  obx->Delete_Edit_ValueType(0);
  obx->Swap_Edit_Options(0, 1);
  EXPECT_EQ(editor->getEdit_ValueType(0), "ST");
  EXPECT_EQ(editor->getEdit_Options(0), "o2");
  EXPECT_EQ(Supports<IOBXSuffix>(obx)->GetObservationIDSuffix(), "A");
  EXPECT_EQ(obx->GetObservation_Identifier()->GetIdentifier(), "GLU")
      << "the identifier reads the first sub-component of its component";
}

TEST(HL7OBXTest, AssignCopiesTheTextOrFieldByField) {
  const std::string sourceText =
      "OBX|3|TX|GLU&S^Glucose|2|high~very high|mmol/L|3-5|H~A||N|F|20240101|ac|20240102|P^Prod|"
      "123^Who|M1~M2|E1^NS~E2|20240103|TEdit|TX|C1|U1|S1|2|min|max|arch|orig|o1~o2|4|ed|0";
  auto sourceMessage = ParsedMessage(std::string(kOBXHeader) + sourceText + "\r");
  auto source = OBXOver(sourceMessage);
  auto message = ParsedMessage(std::string(kOBXHeader) + "OBX|1|ST|x||old|||L~L~L\rNTE|1\r");
  auto obx = OBXOver(message);

  obx->HL7Assign(nullptr, true, THL7Version::hl7v_unknown);
  ExpectRaisesClass([&] { obx->HL7Assign(LibrarySegment<IInterface>(message, "NTE", 2), false,
                                         THL7Version::hl7v_unknown); },
                    "Exception", "No IOBX interface");
  EXPECT_EQ(ValueText(obx->GetObservation_Value(0)), "old");
  obx->HL7Assign(TRef<IInterface>(static_cast<IOBX*>(source.get())), false,
                 THL7Version::hl7v_unknown);
  EXPECT_EQ(OBXSegmentText(message), sourceText);
  // The value object read before the copy is of the old type; the copied values stay.
  EXPECT_EQ(ValueText(obx->GetObservation_Value(0)), "high\r\nvery high");
  EXPECT_EQ(OBXSegmentText(message), sourceText);

  auto target = ParsedMessage(std::string(kOBXHeader) + "OBX|1|ST|x||old|||L~L~L\r");
  auto copy = OBXOver(target);
  copy->HL7Assign(TRef<IInterface>(static_cast<IOBX*>(source.get())), true,
                  THL7Version::hl7v_unknown);
  // Text becomes formatted text of its joined lines; the third flag of the target stays.
  EXPECT_EQ(OBXSegmentText(target),
            "OBX|3|FT|GLU&S^Glucose|2|high\\.br\\very high|mmol/L|3-5|H~A~L||N|F|20240101|ac|"
            "20240102|P^Prod|123^Who|M1~M2|E1^NS~E2|20240103|TEdit|TX|C1|U1|S1|2|min|max|arch|"
            "orig|o1~o2|4|ed|0");

  // Without an editor class the editor fields are not copied.
  auto plainSource = OBXOver(ParsedMessage(std::string(kOBXHeader) + "OBX|1|ST|c||v\r"));
  auto plainTarget = ParsedMessage(std::string(kOBXHeader) + "OBX|1|ST|x||||||||||||||||||TEdit\r");
  OBXOver(plainTarget)->HL7Assign(TRef<IInterface>(static_cast<IOBX*>(plainSource.get())), true,
                                  THL7Version::hl7v_unknown);
  EXPECT_EQ(OBXSegmentText(plainTarget), "OBX|1|ST|c||v||||||||||||||||TEdit");
}

}  // namespace
}  // namespace halyard
