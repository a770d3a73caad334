// Financial transaction (FT1) and billing (BLG) segments: when to charge (code and the time in
// sub-component 1 of component 2), the account as a CK, and the coded lists of FT1.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/THL7BLGGen.h"
#include "hl7/THL7FT1Gen.h"

namespace halyard {
namespace {

TEST(HL7FinancialSegmentsTest, WhenToChargeReadsTheCodeAndTheTimeOfItsTimeStamp) {
  // Component 2 is a time stamp nested in a component: its time is sub-component 1, its degree
  // of precision sub-component 2, which a write of the time keeps.
  auto message = MessageWithSegments("BLG|D^20240301120000&S|CH|ACC77^3^M10^HOSP&1.2.36.1&ISO");
  auto blg = LibrarySegment<IBLG>(message, "BLG", 1);
  TRef<IHL7CM_BLG1> when = blg->GetWhen_To_Change();
  EXPECT_EQ(when->GetWhenToChargeCode(), "D");
  EXPECT_EQ(when->GetDateTime(), "20240301120000");
  when->SetDateTime("20240402");
  EXPECT_EQ(blg->GetChange_Type(), "CH");
  TRef<IHL7CK> account = blg->GetAccount_Type();
  EXPECT_EQ(account->GetIDNumber(), "ACC77");
  EXPECT_EQ(account->GetCheckDigit(), "3");
  EXPECT_EQ(account->GetCheckDigitSchemeCode(), "M10");
  EXPECT_EQ(account->GetAssigningAuthority()->GetUniversalID(), "1.2.36.1");
  EXPECT_EQ(message->GetHL7SegmentString(1), "BLG|D^20240402&S|CH|ACC77^3^M10^HOSP&1.2.36.1&ISO");
}

TEST(HL7FinancialSegmentsTest, SettingWhenToChargeAndAccountCopiesAnotherBillingsValues) {
  auto message =
      MessageWithSegments("BLG|D^20240301|CH|ACC1\rBLG|C^20250101&D|CO|ACC2^5^M11^OTHER");
  auto first = LibrarySegment<IBLG>(message, "BLG", 1);
  auto second = LibrarySegment<IBLG>(message, "BLG", 2);
  first->SetWhen_To_Change(second->GetWhen_To_Change());
  first->SetAccount_Type(second->GetAccount_Type());
  // The time is copied, not the precision that sits beside it in the source.
  EXPECT_EQ(message->GetHL7SegmentString(1), "BLG|C^20250101|CH|ACC2^5^M11^OTHER");
}

TEST(HL7FinancialSegmentsTest, DiagnosisCodeListSwapsAndDeletesRepeats) {
  auto message = MessageWithSegments(
      "FT1|1|T77||20240301||CG|23^Consult^MBS||||||||||||J18.9^Pneumonia^I10~"
      "E11.9^Diabetes^I10~I10^Hypertension^I10|2045311K^CARTER");
  auto ft1 = LibrarySegment<IFT1>(message, "FT1", 1);
  TRef<IHL7CEList> codes = ft1->GetDiagnosis_Code_List();
  EXPECT_EQ(codes->GetCount(), 3);
  codes->Swap(0, 2);
  EXPECT_EQ(ft1->getDiagnosis_Code(0)->GetIdentifier(), "I10");
  EXPECT_EQ(ft1->getDiagnosis_Code(2)->GetIdentifier(), "J18.9");
  EXPECT_EQ(ft1->getTransaction_Code()->GetText(), "Consult");
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "FT1|1|T77||20240301||CG|23^Consult^MBS||||||||||||I10^Hypertension^I10~"
            "E11.9^Diabetes^I10~J18.9^Pneumonia^I10|2045311K^CARTER");
  codes->Delete(1);
  EXPECT_EQ(ft1->Diagnosis_Code_count(), 2);
  EXPECT_EQ(ft1->getPerformed_By_Code()->GetFamilyName(), "CARTER");
}

TEST(HL7FinancialSegmentsTest, ProcedureModifiersAreAddedToTheirOwnField) {
  auto message = MessageWithSegments("FT1|1|T77|||||||||||||||||||||||99213^Visit^C4");
  auto ft1 = LibrarySegment<IFT1>(message, "FT1", 1);
  auto modifier = MakeRef<TDefaultCE>();
  modifier->SetIdentifier("25");
  modifier->SetNameOfCodingSystem("C4");
  EXPECT_EQ(ft1->GetProcedure_Code_Modifier_List()->Add(modifier), 0);
  modifier->SetIdentifier("59");
  EXPECT_EQ(ft1->GetProcedure_Code_Modifier_List()->Add(modifier), 1);
  EXPECT_EQ(ft1->Procedure_Code_Modifier_count(), 2);
  EXPECT_EQ(ft1->Diagnosis_Code_count(), 0);
  EXPECT_EQ(message->GetHL7SegmentString(1),
            "FT1|1|T77|||||||||||||||||||||||99213^Visit^C4|25^^C4~59^^C4");
}

}  // namespace
}  // namespace halyard
