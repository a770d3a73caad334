// The fields of template letters: merge and date fields with their names and values, unreadable
// dates, drop-down lists and their question, form fields, and the patient identification filled
// from the merge fields.
#include "convert/RTFFields.h"

#include <gtest/gtest.h>

#include <thread>

#include "convert/RTF2QD.h"
#include "core/DateUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7SegmentFixtures.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7DateTime.h"
#include "support/FakePopup.h"
#include "support/TestFramework.h"

namespace halyard::rtf2hl7 {
namespace {

std::string MergeField(const std::string& instruction, const std::string& result) {
  return "{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt " + result + "}}";
}

std::string Letter(const std::string& body) { return "{\\rtf1 " + body + "\\par}"; }

class RTFFields : public ::testing::Test {
 protected:
  std::string Convert(const std::string& rtf) { return FConverter.Convert(rtf); }

  TScopedLogFramework FFramework;
  TRTF2QD FConverter{TRTFReaderSettings(), 85};
};

TEST_F(RTFFields, MergeAndDateFieldsGiveTheirNamesAndValues) {
  struct Case {
    const char* name;
    std::string rtf;
    const char* field;
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {"merge", MergeField("MERGEFIELD ENT_FAMILY", "Smith"), "ENT_FAMILY", "Smith", "Smith"},
      {"name upper-cased", MergeField("MERGEFIELD  ent_given ", "Ann"), "ENT_GIVEN", "Ann", "Ann"},
      {"long date",
       MergeField("MERGEFIELD PAT_BORN \\\\@ \"d MMMM yyyy\" \\\\* MERGEFORMAT", "5 March 2024"),
       "PAT_BORN", "20240305", "5 March 2024"},
      {"short date", MergeField("MERGEFIELD PAT_BORN \\\\@ \"d MMM yyyy\"", "12 Nov 1960"),
       "PAT_BORN", "19601112", "12 Nov 1960"},
      {"date field", MergeField("DATE \\\\@ \"d MMM yyyy\" \\\\* MERGEFORMAT", "1 Jan 2000"),
       "DATE", "20000101", "1 Jan 2000"},
      {"other picture", MergeField("MERGEFIELD PAT_BORN \\\\@ \"dd/MM/yyyy\"", "05/03/2024"),
       "PAT_BORN", "", "05/03/2024"},
      {"result in pieces", MergeField("MERGEFIELD ENT_STREET1", "1 High{\\b  St}"),
       "ENT_STREET1", "1 High St", "1 High\x02 St\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRTF2QD converter(TRTFReaderSettings(), 85);
    EXPECT_EQ(converter.Convert(Letter(c.rtf)), std::string(c.text) + "\r\n");
    ASSERT_EQ(converter.FieldCount(), 1);
    EXPECT_EQ(converter.GetField(0)->GetFieldName(), c.field);
    EXPECT_EQ(converter.Fieldvalue(c.field), c.value);
  }
  EXPECT_TRUE(FFramework.Log().LinesWith("TRTFField").empty());
}

// A birth date that cannot be read stays empty rather than becoming today; other date fields
// fall back to today.
TEST_F(RTFFields, UnreadableDatesAreLoggedAndReplaced) {
  const std::string today = DateTimeToHL7Date(Date());
  struct Case {
    const char* field;
    const char* picture;
    const char* result;
    std::string value;
  };
  const Case cases[] = {
      {"PAT_BORN", "d MMMM yyyy", "5 Mrz 2024", ""},
      {"pat_born", "d MMM yyyy", "31 Feb 2024", ""},
      {"PAT_BORN", "d MMM yyyy", "5", ""},
      {"LETTER_DATE", "d MMMM yyyy", "5 Mrz 2024", today},
      {"LETTER_DATE", "d MMM yyyy", "xx Mar 2024", today},
      {"LETTER_DATE", "d MMMM yyyy", "", today},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.result);
    FFramework.Log().Clear();
    TRTF2QD converter(TRTFReaderSettings(), 85);
    converter.Convert(Letter(MergeField(std::string("MERGEFIELD ") + c.field + " \\\\@ \"" +
                                            c.picture + "\"",
                                        c.result)));
    EXPECT_EQ(converter.Fieldvalue(c.field), c.value);
    EXPECT_EQ(FFramework.Log().LinesWith(kRTFFieldDateLocation).size(), 1u);
  }
}

// A drop-down field with its list: "\fftypetxt" chooses while no valid choice is made.
TRef<TRTFField> DropDownField(int index, TRef<IebPopup> popup) {
  auto field = MakeRef<TRTFField>(1, std::move(popup));
  field->HandleText("fldinst FORMDROPDOWN", otText);
  field->GroupChanged(2);
  EXPECT_TRUE(field->HaveDocumentText());
  field->HandleControl("fftypetxt", std::to_string(index));
  field->HandleControl("ffstattext", "");
  field->HandleText("Smoker?", otText);
  field->GroupChanged(2);
  for (const char* value : {"Yes", "No"}) {
    field->HandleControl("ffl", "");
    field->FormField().SetExpecting(false);
    field->HandleText(value, otText);
    field->GroupChanged(2);
  }
  return field;
}

TEST_F(RTFFields, DropDownFieldsAskOnlyWhenTheyHaveNoValue) {
  struct Case {
    const char* name;
    int index;
    int answer;
    const char* value;
    int calls;
  };
  const Case cases[] = {
      {"valid index", 1, -1, "No", 0},
      {"index past the list, cancelled", 5, -1, kRTFUnvaluedField, 1},
      {"negative index, chosen", -1, 0, "Yes", 1},
      {"answer past the list", 5, 7, kRTFUnvaluedField, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto popup = MakeRef<TFakePopup>();
    popup->Answer = c.answer;
    TRef<TRTFField> field = DropDownField(c.index, popup);
    // A valid choice stands.
    if (c.index == 1) {
      EXPECT_FALSE(field->HandleControl("fftypetxt", "0"));
    }
    EXPECT_EQ(field->GetFieldName(), "FORMDROPDOWN");
    EXPECT_EQ(field->GetHelpText(), "Smoker?");
    EXPECT_EQ(field->GetValue(), c.value);
    EXPECT_EQ(popup->Calls, c.calls);
    if (c.calls == 0) continue;
    EXPECT_EQ(popup->Caption, "Smoker?");
    EXPECT_EQ(popup->DefaultIndex, -1);
    EXPECT_EQ(popup->Shown, (std::vector<std::string>{"Yes", "No"}));
  }
}

// The question is modal: away from the main thread, or without a pick list, the field is
// unvalued at once and says so once in the log.
TEST_F(RTFFields, DropDownFieldsNeverAskWithoutAUserInterface) {
  auto popup = MakeRef<TFakePopup>();
  TRef<TRTFField> onWorker = DropDownField(5, popup);
  std::string workerValue;
  std::thread worker([&] { workerValue = onWorker->GetValue(); });
  worker.join();
  EXPECT_EQ(workerValue, kRTFUnvaluedField);
  EXPECT_EQ(popup->Calls, 0);

  TRef<TRTFField> noPickList = DropDownField(5, nullptr);
  EXPECT_EQ(noPickList->GetValue(), kRTFUnvaluedField);

  const auto calls = FFramework.Log().CallsWith(llError, "drop-down");
  ASSERT_EQ(calls.size(), 2u);
  for (const TLoggedCall& call : calls) EXPECT_NE(call.Value.find("Smoker?"), std::string::npos);
}

// A form field gives its chosen item once; later reads fall through to the field's own value.
TEST_F(RTFFields, FormFieldsGiveTheirItemOnce) {
  struct Case {
    const char* name;
    const char* words;
    const char* first;
    const char* second;
  };
  // Without an item the form field keeps its hold on the value.
  const Case cases[] = {
      {"chosen", "\\ffres1", "B", "picked"},
      {"default", "\\ffres7\\ffdefres0", "A", "picked"},
      {"not a number", "\\ffresx", "", ""},
      // An index below the list is no item to read; the default stands in.
      {"negative", "\\ffres-5\\ffdefres1", "B", "picked"},
      {"negative without default", "\\ffres-5", "", "picked"},
      {"none", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRTF2QD converter(TRTFReaderSettings(), 85);
    converter.Convert(Letter(std::string("{\\field{\\*\\fldinst MERGEFIELD CHOICE}"
                                         "{\\formfield") +
                             c.words + "{\\ffl A}{\\ffl B}}{\\fldrslt picked}}"));
    ASSERT_EQ(converter.FieldCount(), 1);
    TRef<IRTFField> field = converter.GetField(0);
    EXPECT_EQ(field->GetValue(), c.first);
    EXPECT_EQ(field->GetValue(), c.second);
  }
}

// A drop-down's value is written into the document when its field ends; its description is
// hidden here so that the items stay out of the text.
TEST_F(RTFFields, DropDownValueGoesIntoTheDocument) {
  const std::string text = Convert(Letter(
      "Smoker: {\\field{\\*\\fldinst FORMDROPDOWN}"
      "{\\v{\\formfield\\ffres1{\\ffl Yes}{\\ffl No}}}} end"));
  EXPECT_EQ(text, "Smoker: No end\r\n");
  // The item has been taken; asking again needs the user, and there is none here.
  EXPECT_EQ(FConverter.Fieldvalue("formdropdown"), kRTFUnvaluedField);
}

TEST_F(RTFFields, PatientIdentificationFromMergeFields) {
  struct Case {
    const char* name;
    std::string fields;
    bool known;
    std::vector<std::string> expected;  // family, given, prefix, birth, city, post, state, street
  };
  const Case cases[] = {
      {"family and birth",
       MergeField("MERGEFIELD ENT_FAMILY", "Smith") +
           MergeField("MERGEFIELD PAT_BORN", "1 Jan 1960"),
       true, {"Smith", "", "", "1 Jan 1960", "", "", "", ""}},
      {"all",
       MergeField("MERGEFIELD ENT_TITLE", "Dr") + MergeField("MERGEFIELD ENT_GIVEN", "Ann") +
           MergeField("MERGEFIELD ENT_FAMILY", "Lee") +
           MergeField("MERGEFIELD PAT_BORN \\\\@ \"d MMM yyyy\"", "2 Feb 1970") +
           MergeField("MERGEFIELD ENT_STREET1", "1 High St") +
           MergeField("MERGEFIELD ENT_SUBURB", "Carlton") +
           MergeField("MERGEFIELD ENT_STATE", "VIC") +
           MergeField("MERGEFIELD ENT_POSTCODE", "3053"),
       true, {"Lee", "Ann", "Dr", "19700202", "Carlton", "3053", "VIC", "1 High St"}},
      {"first of two", MergeField("MERGEFIELD ENT_STATE", "NSW") +
                           MergeField("MERGEFIELD ENT_STATE", "VIC"),
       true, {"", "", "", "", "", "", "NSW", ""}},
      {"unknown only", MergeField("MERGEFIELD REFERRER", "Jones"), false,
       {"", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRTF2QD converter(TRTFReaderSettings(), 85);
    converter.Convert(Letter(c.fields));
    EXPECT_EQ(converter.HasKnownFields(), c.known);
    auto message = MessageWithSegments("PID|1||||Old^Name^^^Mr||19000101|||||X St^^Old^Q^9999");
    auto pid = LibrarySegment<IPID>(message, "PID", 1);
    converter.BuildPIDFromFields(pid);
    TRef<IHL7XPN> name = pid->GetPatient_Name(0);
    TRef<IHL7XAD> address = pid->GetPatient_Address(0);
    const std::vector<std::string> actual = {
        name->GetFamilyName(), name->GetGivenName(),   name->GetPrefix(),
        pid->GetDate_Of_Birth(), address->GetCity(),   address->GetPostCode(),
        address->GetState(),   address->GetStreetAddress()};
    EXPECT_EQ(actual, c.expected);
  }
}

}  // namespace
}  // namespace halyard::rtf2hl7
