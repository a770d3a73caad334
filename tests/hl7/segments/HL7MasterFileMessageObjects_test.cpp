// The master-file segments: a user-add notification built field by field, the designator copied
// whole, the institution date composite inside its component, nil writes and the copies.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "collections/HDValue.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7MasterFileMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// MFI and MFE start as bare names and are filled through their setters, while MFA arrives with its
// values and is only read. The header is segment 0, so the three stand at 1, 2 and 3.
TEST(HL7MasterFileSegmentsTest, UserAddNotificationAndItsAcknowledgement) {
  auto message = ParsedMessage(std::string(kTestHeader) + "MFI\rMFE\rMFA|MAD|C1|20240101|U^Failed|K\r");
  auto mfi = LibrarySegment<IMFI>(message, "MFI", 1);
  auto code = MakeRef<TDefaultCE>();
  code->SetIdentifier("USER_TOKEN");
  // The setter copies the value into the field. The same object gets another identifier below for
  // the MFE key, and MFI-1 must still read USER_TOKEN.
  mfi->SetMF_Identifier(code);
  mfi->SetMF_Application_Identifier(MakeRef<TDefaultHD>("APP", "1.2.36.1", "ISO"));
  mfi->SetFile_Level_Event_Code("ADD");
  mfi->SetEntered_DateTime("20240101101010");
  // This is MFI-6. MFI-5 is never written and stays as the empty place in "20240101101010||AL".
  mfi->SetResponse_Level_Code("AL");
  auto mfe = LibrarySegment<IMFE>(message, "MFE", 2);
  mfe->SetRecord_Level_Event_Code("MAD");
  mfe->SetMFN_Control_ID("CTL9");
  code->SetIdentifier("token-text");
  mfe->SetPrimary_Key_Value(code);
  EXPECT_EQ(message->GetHL7MessageString(),
            std::string(kTestHeader) +
                "MFI|USER_TOKEN|APP^1.2.36.1^ISO|ADD|20240101101010||AL\r"
                "MFE|MAD|CTL9||token-text\rMFA|MAD|C1|20240101|U^Failed|K\r");
  auto mfa = LibrarySegment<IMFA>(message, "MFA", 3);
  EXPECT_EQ(mfa->GetError_Return_Code()->GetIdentifier(), "U");
  EXPECT_EQ(mfa->GetEvent_Completion_DateTime(), "20240101");
  EXPECT_EQ(mfa->GetPrimary_Key_Value()->GetIdentifier(), "K");
}

TEST(HL7MasterFileSegmentsTest, NilClearsTheCodedElementsAndTheDesignator) {
  auto message = ParsedMessage(std::string(kTestHeader) +
                               "MFI|F^f|APP^1.2^ISO|ADD\rMFE|MAD|C||K^k\rMFA|MAD|C||U^u|K^k\r");
  message->SetRewritable(true);
  auto mfi = LibrarySegment<IMFI>(message, "MFI", 1);
  // Nil empties a field but keeps its place while a later field has a value, so MFI-3 stays "ADD"
  // behind two empty fields. In MFE and MFA the cleared fields are the last ones, and the bars
  // left at the end disappear with them.
  mfi->SetMF_Identifier(nullptr);
  mfi->SetMF_Application_Identifier(nullptr);
  LibrarySegment<IMFE>(message, "MFE", 2)->SetPrimary_Key_Value(nullptr);
  auto mfa = LibrarySegment<IMFA>(message, "MFA", 3);
  mfa->SetError_Return_Code(nullptr);
  mfa->SetPrimary_Key_Value(nullptr);
  EXPECT_EQ(message->GetHL7MessageString(),
            std::string(kTestHeader) + "MFI|||ADD\rMFE|MAD|C\rMFA|MAD|C\r");
}

// The composite stands inside a field of the staff segment; a plain segment object gives it a
// place here.
TEST(HL7MasterFileSegmentsTest, InstitutionNameFillsTheSubComponentsOfComponentTwo) {
  auto message = ParsedMessage(std::string(kTestHeader) + "ZST|x\r");
  auto segment = CreateHL7Segment("THL7ZST", TRef<IHL7Message>(message));
  segment->SetSegmentIndex(1);
  // The composite is built on a plain pointer to the segment. The segment is declared first and
  // therefore outlives it.
  THL7CM_STF composite(segment.get());
  composite.SetFieldNumber(2);
  // Repeat numbers count from 1 here: field 2, repeat 2 yields "|~20240101", with an empty first
  // repeat.
  composite.SetRepeatNo(2);
  composite.SetDate("20240101");
  auto name = MakeRef<TDefaultCE>();
  name->SetIdentifier("INST1");
  name->SetText("General Hospital");
  // The name is a coded element inside component 2, so its own parts are joined with "&" and not
  // with "^".
  composite.SetInstitution_Name(name);
  EXPECT_EQ(segment->GetSegmentString(), "ZST|x|~20240101^INST1&General Hospital");
  EXPECT_EQ(composite.GetInstitution_Name()->GetText(), "General Hospital");
  EXPECT_EQ(composite.GetDate(), "20240101");
}

TEST(HL7MasterFileSegmentsTest, CopiesAndTheirSourceChecks) {
  auto from = ParsedMessage(std::string(kTestHeader) + "MFI|F^f|APP^1.2^ISO|ADD|1|2|AL\rMFE|MAD|C|3|K\r"
                            "MFA|MAD|C|4|U|K\r");
  auto message = ParsedMessage(std::string(kTestHeader) + "MFI|x\rMFE|x\rMFA|x\r");
  const char* names[] = {"MFI", "MFE", "MFA"};
  // The wrong source is the next segment in the circle: with index 1 it is MFE at 2, with index 2
  // MFA at 3, and with index 3 MFI at 1.
  for (std::int32_t index = 1; index <= 3; ++index) {
    const std::string segmentID = names[index - 1];
    SCOPED_TRACE(segmentID);
    auto target = LibrarySegment<IHL7Assign>(message, segmentID, index);
    // A null source must return quietly; the mismatched source after it must raise.
    target->HL7Assign(nullptr, true, THL7Version::hl7v2_4);
    ExpectRaisesClass(
        [&] { target->HL7Assign(LibrarySegment<IInterface>(from, names[index % 3], index % 3 + 1),
                                true, THL7Version::hl7v2_4); },
        "Exception", "No I" + segmentID + " interface");
    target->HL7Assign(LibrarySegment<IInterface>(from, segmentID, index), true,
                      THL7Version::hl7v2_4);
  }
  // Each target held only "x", so equality with the source message covers all copied fields, and
  // also shows that the refused copies left nothing behind.
  EXPECT_EQ(message->GetHL7MessageString(), from->GetHL7MessageString());
}

}  // namespace
}  // namespace halyard
