// The diagnosis rows of referral pages.
#include "html/generators/ebhtmlDG1.h"

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IDG1Gen.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "html/generators/UReferralRowCells.h"

namespace halyard {

// Writes diagnoses as table rows: RenderHeader adds the three headings and each RenderDiagnosis
// call one row whose cells follow the same order.
void TebDG1htmlGeneration::RenderHeader(TXMLNode* table) {
  ReferralHeaderRow(table, {}, {"Diagnosis", "Date/Time", "Type"}, true);
}

void TebDG1htmlGeneration::RenderDiagnosis(TXMLNode* table, const TRef<IDG1>& dg1,
                                           const std::string& rowClass) {
  // Checked before the row is appended, so a null segment leaves no empty row in the table.
  HALYARD_ASSERT(dg1, "Assertion failure");
  TXMLNode* row = ReferralRow(table, rowClass);
  // The code may be null; its cell then gets empty text, which keeps the date and type under their
  // headings.
  const TRef<IHL7CE> code = dg1->getDiagnosis_Code();
  ReferralCell(row, ReferralText(code ? code->GetText() : std::string()));
  ReferralCell(row, ReferralDate(dg1->getDiagnosis_Date_Time()));
  ReferralCell(row, ReferralText(DiagnosisTypeDescription(dg1->getDiagnosis_DRG_Type())))
      ->AttributeAdd("align", "center");
}

TRef<IHTMLforDG1> CreateDG1HTMLGenerator() { return MakeRef<TebDG1htmlGeneration>(); }

}  // namespace halyard
