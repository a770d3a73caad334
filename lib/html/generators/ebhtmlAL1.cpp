// The allergy rows of referral pages.
#include "html/generators/ebhtmlAL1.h"

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/IAL1Gen.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "html/generators/UReferralRowCells.h"

namespace halyard {

// Writes allergies as table rows: RenderHeader adds the heading row and each RenderAllergy call
// one row below it. The two share nothing but the column order, so a change to the five cells
// needs the same change in the headings.
void TebAL1htmlGeneration::RenderHeader(TXMLNode* table) {
  ReferralHeaderRow(table, "", {"Substance", "Reaction Type", "Severity", "Reaction(s)", "Date"},
                    true);
}

void TebAL1htmlGeneration::RenderAllergy(TXMLNode* table, const TRef<IAL1>& al1,
                                         const std::string& rowClass) {
  HALYARD_ASSERT(al1, "Allergy row without AL1");
  TXMLNode* row = ReferralRow(table, rowClass);
  ReferralCell(
      row, ReferralText(CEToDisplayText(al1->getAllergy_Code_Mnemonic_Description(), false, false)))
      ->AttributeAdd("style", "color:red; font-weight: bold");
  ReferralCell(row, ReferralText(CEToDisplayText(al1->GetAllergy_Type(), false, false)));
  ReferralCell(row, ReferralFilledText(CEToDisplayText(al1->GetAllergy_Severity(), false, false)));
  std::string reactions;
  // The separator goes before each reaction but the first: two reactions A and B give "A + B".
  // Without reactions the text is empty, yet its cell is added so that the date stays in the fifth
  // column.
  for (std::int32_t i = 0; i < al1->Allergy_Reaction_count(); ++i)
    reactions += (i > 0 ? " + " : "") + al1->getAllergy_Reaction(i);
  ReferralCell(row, ReferralFilledText(reactions));
  ReferralCell(row, ReferralDate(al1->getIdentification_Date()));
}

TRef<IHTMLforAL1> CreateAL1Generator() {
  return MakeRef<TebAL1htmlGeneration>();
}

}  // namespace halyard
