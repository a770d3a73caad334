// The message header segment: fields at standard number minus one, the separators that belong
// to the message, repeats that do not leak into the next read, and the copy between headers.
#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/segments/HL7AckMessageObjects.h"
#include "hl7/segments/HL7MSHMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// MSH-3 to MSH-28, each field naming its own number.
const char* const kFullHeader =
    "MSH|^~\\&|SA3^SU3^ISO|SF4|RA5|RF6|20240102103000+1000^S|SEC8|ORU^R01^ORU_R01|CTL10|P^T|"
    "2.4^AUS&Australia|SEQ13|CP14|AL|NE|AUS|UNICODE UTF-8~8859/1|en^English^ISO639|ALT20|"
    "PROF21^NS21~PROF21B|ORG22|ORG23|NET24|NET25|CL26^Class|HI27A~HI27B|SAR28\r"
    "PID|1\r";

// Index 0 works because the header is the first segment of a message; the segment after it is
// fetched with index 1, as the MSA segment is further down.
TRef<IMSH> Header(const TRef<THL7_Message>& message) {
  return LibrarySegment<IMSH>(message, "MSH", 0);
}

// MSH-1 is the field separator itself, so cutting the text at "|" puts "^~\&" at position 1
// although it is MSH-2, and SA3 at position 2 although it is MSH-3. The values carry their field
// number, so a member that is off by one shows at once: GetSecurity would return the date of MSH-7
// instead of "SEC8".
TEST(HL7MSHTest, EachMemberReadsItsFieldAtTheStandardNumberMinusOne) {
  auto message = ParsedMessage(kFullHeader);
  auto msh = Header(message);
  // A fatal assertion is needed here, because the readers below all dereference this reference.
  ASSERT_TRUE(msh);
  struct Case {
    const char* Member;
    std::function<std::string(IMSH&)> Read;
    const char* Expected;
  };
  // Composite fields are checked through one chosen component: "ORU^R01^ORU_R01" must give "R01"
  // as the trigger event, and "CL26^Class" must give "Class" as the text. Indexes of repeats count
  // from 0, so Character_Set(1) is the part after "~".
  const Case cases[] = {
      {"Field_Separator", [](IMSH& m) { return m.GetField_Separator(); }, "|"},
      {"Encoding_Characters", [](IMSH& m) { return m.GetEncoding_Characters(); }, "^~\\&"},
      {"Sending_Application", [](IMSH& m) { return m.GetSending_Application()->GetNameSpaceID(); },
       "SA3"},
      {"Sending_Application.UniversalIDType",
       [](IMSH& m) { return m.GetSending_Application()->GetUniversalIDType(); }, "ISO"},
      {"Sending_Facility", [](IMSH& m) { return m.GetSending_Facility()->GetNameSpaceID(); },
       "SF4"},
      {"Receiving_Application",
       [](IMSH& m) { return m.GetReceiving_Application()->GetNameSpaceID(); }, "RA5"},
      {"Receiving_Facility", [](IMSH& m) { return m.GetReceiving_Facility()->GetNameSpaceID(); },
       "RF6"},
      {"Date_of_Message", [](IMSH& m) { return m.GetDate_of_Message(); }, "20240102103000+1000"},
      {"Security", [](IMSH& m) { return m.GetSecurity(); }, "SEC8"},
      {"Message_Type", [](IMSH& m) { return m.GetMessage_Type()->GetTriggerEvent(); }, "R01"},
      {"Message_Control_ID", [](IMSH& m) { return m.GetMessage_Control_ID(); }, "CTL10"},
      {"Processing_ID", [](IMSH& m) { return m.GetProcessing_ID()->GetProcessingMode(); }, "T"},
      {"VersionID", [](IMSH& m) { return m.GetVersionID()->GetVersionID(); }, "2.4"},
      {"Sequence_Number", [](IMSH& m) { return m.GetSequence_Number(); }, "SEQ13"},
      {"Continuation_Pointer", [](IMSH& m) { return m.GetContinuation_Pointer(); }, "CP14"},
      {"Accept_Acknowledgement_Type", [](IMSH& m) { return m.GetAccept_Acknowledgement_Type(); },
       "AL"},
      {"Application_Acknowledgement_Type",
       [](IMSH& m) { return m.GetApplication_Acknowledgement_Type(); }, "NE"},
      {"Country_Code", [](IMSH& m) { return m.GetCountry_Code(); }, "AUS"},
      {"Character_Set(0)", [](IMSH& m) { return m.GetCharacter_Set(0); }, "UNICODE UTF-8"},
      {"Character_Set(1)", [](IMSH& m) { return m.GetCharacter_Set(1); }, "8859/1"},
      {"Principal_Language_of_Message",
       [](IMSH& m) { return m.GetPrincipal_Language_of_Message()->GetText(); }, "English"},
      {"Alternate_Character_Set_Handling_Scheme",
       [](IMSH& m) { return m.GetAlternate_Character_Set_Handling_Scheme(); }, "ALT20"},
      {"Message_Profile_Identifier(1)",
       [](IMSH& m) { return m.GetMessage_Profile_Identifier(1)->GetEntityIdentifier(); },
       "PROF21B"},
      {"Sending_Responsible_Organization",
       [](IMSH& m) { return m.GetSending_Responsible_Organization()->GetOrganisationName(); },
       "ORG22"},
      {"Receiving_Responsible_Organization",
       [](IMSH& m) { return m.GetReceiving_Responsible_Organization()->GetOrganisationName(); },
       "ORG23"},
      {"Sending_Network_Address",
       [](IMSH& m) { return m.GetSending_Network_Address()->GetNameSpaceID(); }, "NET24"},
      {"Receiving_Network_Address",
       [](IMSH& m) { return m.GetReceiving_Network_Address()->GetNameSpaceID(); }, "NET25"},
      {"Security_Classification_Tag",
       [](IMSH& m) { return m.GetSecurity_Classification_Tag()->GetText(); }, "Class"},
      {"Security_Handling_Instructions(1)",
       [](IMSH& m) { return m.GetSecurity_Handling_Instructions(1)->GetIdentifier(); }, "HI27B"},
      {"Special_Access_Restriction_Instructions",
       [](IMSH& m) { return m.GetSpecial_Access_Restriction_Instructions(); }, "SAR28"},
  };
  // All readers share one segment object and run in table order. A repeat left selected by
  // Character_Set(1) would therefore also spoil the language read that follows it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Member);
    EXPECT_EQ(c.Read(*msh), c.Expected);
  }
  // Each of these three fields holds a single "~" in the header text, hence two repeats.
  EXPECT_EQ(msh->Character_Set_count(), 2);
  EXPECT_EQ(msh->Message_Profile_Identifier_count(), 2);
  EXPECT_EQ(msh->Security_Handling_Instructions_count(), 2);
}

// The expected text proves the positions by counting bars: seven bars after APP lead from MSH-3 to
// MSH-10, eight more to MSH-18 and ten more to MSH-28. The segment starts with MSH-3 as its last
// field, so the writes must also create the empty fields in between.
TEST(HL7MSHTest, WritesLandInTheirOwnFields) {
  auto message = ParsedMessage("MSH|^~\\&|A\rPID|1\r");
  auto msh = Header(message);
  msh->SetMessage_Control_ID("C1");
  // Writing the last field before MSH-3 and MSH-18 checks that later writes fill their own places
  // and do not shift what stands behind them.
  msh->SetSpecial_Access_Restriction_Instructions("R");
  // The object returned by the getter is tied to the field: setting its component changes the
  // message text with no further call.
  msh->GetSending_Application()->SetNameSpaceID("APP");
  // Repeat 1 is written while repeat 0 does not exist yet. The first repeat stays empty, which
  // gives "~UNICODE UTF-8".
  msh->SetCharacter_Set(1, "UNICODE UTF-8");
  EXPECT_EQ(message->GetHL7MessageString(),
            "MSH|^~\\&|APP|||||||C1||||||||~UNICODE UTF-8||||||||||R\rPID|1\r");
}

TEST(HL7MSHTest, SeparatorsAreTheMessagesWhateverIsWritten) {
  struct Case {
    const char* Text;
    const char* Field;
    const char* Encoding;
  };
  // The second row has different separators throughout, so fixed "|" and "^~\&" values in the
  // getters could not pass both rows.
  const Case cases[] = {
      {"MSH|^~\\&|A\rPID|1\r", "|", "^~\\&"},
      {"MSH#!@$%#A\rPID#1\r", "#", "!@$%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto message = ParsedWithSeparators(c.Text);
    auto msh = Header(message);
    // Both setters accept the call without raising and change nothing. "xyz" and "*" match neither
    // row, so a write that did take effect would show in the getters or in the message text.
    msh->SetEncoding_Characters("xyz");
    msh->SetField_Separator("*");
    EXPECT_EQ(msh->GetField_Separator(), c.Field);
    EXPECT_EQ(msh->GetEncoding_Characters(), c.Encoding);
    EXPECT_EQ(message->GetHL7MessageString(), c.Text);
  }
}

// MSH-8 repeats here only to expose a leftover position: after repeat 1 of MSH-18 was read, a
// segment still standing there would answer GetSecurity with "S2".
TEST(HL7MSHTest, AnIndexedReadDoesNotMoveTheNextPlainRead) {
  auto message = ParsedMessage("MSH|^~\\&|A|||||S1~S2||||||||||A~B\r");
  auto msh = Header(message);
  EXPECT_EQ(msh->GetCharacter_Set(1), "B");
  EXPECT_EQ(msh->GetSecurity(), "S1");
  EXPECT_EQ(msh->GetCharacter_Set(0), "A");
}

TEST(HL7MSHTest, ProfileIdentifierListAddAppendsARepeat) {
  auto message = ParsedMessage("MSH|^~\\&|A||||||||||||||||||P1\r");
  auto msh = Header(message);
  // The message reference is a temporary that ends with this statement, so the reads below rely on
  // the segment reference alone.
  auto other = Header(ParsedMessage("MSH|^~\\&|A||||||||||||||||||P2^NS\r"));
  // Add takes a value that belongs to another message and writes it at the current count, here
  // index 1. Both components, "P2" and "NS", must arrive, and "P1" must stay at index 0.
  msh->GetMessage_Profile_Identifier_List()->Add(other->GetMessage_Profile_Identifier(0));
  EXPECT_EQ(msh->Message_Profile_Identifier_count(), 2);
  EXPECT_EQ(msh->GetMessage_Profile_Identifier(1)->GetEntityIdentifier(), "P2");
  EXPECT_EQ(msh->GetMessage_Profile_Identifier(1)->GetNameSpaceID(), "NS");
  EXPECT_EQ(msh->GetMessage_Profile_Identifier(0)->GetEntityIdentifier(), "P1");
}

TEST(HL7MSHTest, AssignCopiesTheTextOrFieldByFieldAndKeepsTheTargetsSeparators) {
  auto source = Header(ParsedMessage(kFullHeader));
  // Without customWrite two segment objects copy the whole text.
  auto whole = ParsedMessage("MSH|^~\\&|OLD\rPID|1\r");
  dynamic_cast<IHL7Assign&>(*Header(whole)).HL7Assign(source, false, THL7Version::hl7v2_4);
  // The target had nothing after MSH-3, so finding MSH-28 shows that the text was taken over to
  // its end.
  EXPECT_EQ(Header(whole)->GetSpecial_Access_Restriction_Instructions(), "SAR28");

  // With customWrite every field goes through the interface; the target keeps its separators.
  auto fields = ParsedWithSeparators("MSH#!@$%#OLD\rPID#1\r");
  auto target = Header(fields);
  dynamic_cast<IHL7Assign&>(*target).HL7Assign(source, true, THL7Version::hl7v2_4);
  EXPECT_EQ(target->GetEncoding_Characters(), "!@$%");
  EXPECT_EQ(target->GetSending_Application()->GetNameSpaceID(), "SA3");
  // The source separates these components with "^" and the target with "!". Reading "SU3" on its
  // own shows that the value was written component by component; the raw text "SA3^SU3^ISO" would
  // be one single component in the target.
  EXPECT_EQ(target->GetSending_Application()->GetUniversalID(), "SU3");
  EXPECT_EQ(target->GetMessage_Control_ID(), "CTL10");
  // The checks at index 1 on the three repeating fields show that the copy goes through the
  // repeats and does not stop at the first.
  EXPECT_EQ(target->GetCharacter_Set(1), "8859/1");
  EXPECT_EQ(target->GetMessage_Profile_Identifier(1)->GetEntityIdentifier(), "PROF21B");
  EXPECT_EQ(target->GetSecurity_Handling_Instructions(1)->GetIdentifier(), "HI27B");
  EXPECT_EQ(target->GetSpecial_Access_Restriction_Instructions(), "SAR28");
  // Nine characters cover "MSH", the field separator, the four encoding characters and the next
  // field separator.
  EXPECT_EQ(fields->GetHL7MessageString().substr(0, 9), "MSH#!@$%#");
}

TEST(HL7MSHTest, AssignFromNullDoesNothingAndFromAnotherKindRaises) {
  auto message = ParsedMessage("MSH|^~\\&|A\rMSA|AA|1\r");
  auto msh = Header(message);
  auto& assign = dynamic_cast<IHL7Assign&>(*msh);
  assign.HL7Assign(TRef<IInterface>(), false, THL7Version::hl7v2_4);
  auto msa = LibrarySegment<IInterface>(message, "MSA", 1);
  // The kind of the source is checked even when customWrite is false. Without that check the
  // whole-text copy would put the MSA text in the place of the header.
  ExpectRaisesClass([&] { assign.HL7Assign(msa, false, THL7Version::hl7v2_4); }, "Exception",
                    "Source should support IMSH");
  // Neither the null source nor the refused one may leave a trace, so the complete message is
  // compared.
  EXPECT_EQ(message->GetHL7MessageString(), "MSH|^~\\&|A\rMSA|AA|1\r");
}

}  // namespace
}  // namespace halyard
