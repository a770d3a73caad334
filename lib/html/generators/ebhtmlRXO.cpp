// The medication rows of referral pages.
#include "html/generators/ebhtmlRXO.h"

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/UPrescriptionDose.h"
#include "html/generators/UReferralRowCells.h"

namespace halyard {
namespace {

// ORC-7 of the order.
TRef<IHL7TQ> MedicationTiming(const TRef<IMESSAGE_RXO>& medication) {
  TRef<IORC> orc = medication->RXO_ORC();
  return orc ? orc->getQuantity() : nullptr;
}

// The repeat pattern sits two levels down, in the interval of the order's timing. A missing ORC,
// timing or interval becomes an empty string, so ReferralFilledText runs on every path and the row
// keeps its cell.
std::string MedicationRepeatPattern(const TRef<IMESSAGE_RXO>& medication) {
  TRef<IHL7TQ> timing = MedicationTiming(medication);
  TRef<IHL7CM_TQ2> interval = timing ? timing->GetInterval() : nullptr;
  return ReferralFilledText(interval ? interval->GetRepeatPattern() : std::string());
}

// An order without timing passes empty text to ReferralDate instead of skipping the call, so the
// row still gets its date cell and the columns stay aligned.
std::string MedicationStartDate(const TRef<IMESSAGE_RXO>& medication) {
  TRef<IHL7TQ> timing = MedicationTiming(medication);
  return ReferralDate(timing ? timing->GetStartDate() : std::string());
}

std::string MedicationEndDate(const TRef<IMESSAGE_RXO>& medication) {
  TRef<IHL7TQ> timing = MedicationTiming(medication);
  return ReferralDate(timing ? timing->GetEndDate() : std::string());
}

// Callers pass null for a missing route or indication, so that case is left to CEToDisplayText and
// its result goes through ReferralFilledText like any other text.
std::string MedicationCoded(const TRef<IHL7CE>& ce) {
  return ReferralFilledText(CEToDisplayText(ce, false, false));
}

// The dose as every reader of an order shows it: a range with both ends, the units a coded
// dosage form gives, the text of a dose sent whole.
std::string MedicationDose(const TRef<IRXO>& rxo) {
  return ReferralFilledText(DoseShownOfRXO(*rxo));
}

// Shows the first RXR alone; further routes of the order do not appear. The count is tested first
// so that index 0 is never selected in an empty list. SetRXRIndex moves the position inside the
// caller's medication object, and it stays there afterwards.
std::string MedicationRoute(const TRef<IMESSAGE_RXO>& medication) {
  if (medication->RXRCount() == 0) return "&nbsp;";
  medication->SetRXRIndex(0);
  TRef<IRXR> rxr = medication->RXR();
  return MedicationCoded(rxr ? rxr->getRoute() : nullptr);
}

// The single cell spans the whole table, so colSpan must equal the number of headings in the
// header row used with it.
void NoMedicationRow(TXMLNode* table, int colSpan) {
  if (!table) return;
  TXMLNode* cell = ReferralRow(table, "even")->NodeNew("td");
  cell->AttributeAdd("class", "NoDataRecorded");
  cell->AttributeAdd("colspan", colSpan);
  cell->SetValueDirect(kNoMedicationRecorded);
}

}  // namespace

void TebRXOhtmlGeneration::RenderNoPastMedication(TXMLNode* table) {
  // Six matches the past medication header: drug, dose, frequency, route, start date and end date.
  NoMedicationRow(table, 6);
}

void TebRXOhtmlGeneration::RenderNoCurrentMedication(TXMLNode* table) {
  // Five, because the current medication header has no end date.
  NoMedicationRow(table, 5);
}

void TebRXOhtmlGeneration::RenderCurrentMedicationHeader(TXMLNode* table) {
  ReferralHeaderRow(table, "odd", {"Drug", "Dose", "Frequency", "Route", "Start Date"}, true);
}

void TebRXOhtmlGeneration::RenderPastMedicationHeader(TXMLNode* table) {
  ReferralHeaderRow(table, "odd", {"Drug", "Dose", "Frequency", "Route", "Start Date", "End Date"},
                    true);
}

void TebRXOhtmlGeneration::RenderCurrentMedicationHeaderFromMHR(TXMLNode* table) {
  ReferralHeaderRow(table, "odd", {"Type", "Drug", "Form", "Dose", "Instruction", "Start Date"},
                    true);
}

// Both render paths call this before they add a row, so a missing medication or RXO is caught
// while the table is still unchanged. FMedication is set between the two checks, so it already
// holds the new order when the RXO check fails.
TRef<IRXO> TebRXOhtmlGeneration::TakeMedication(const TRef<IMESSAGE_RXO>& medication) {
  HALYARD_ASSERT(medication, "Medication row without a medication order");
  FMedication = medication;
  TRef<IRXO> rxo = medication->RXO();
  HALYARD_ASSERT(rxo, "Medication order without RXO");
  return rxo;
}

// Fills the four columns that current and past medications share, in the order of their headings.
// The row is returned unfinished: the caller must append its date cells, one for a current and two
// for a past medication.
TXMLNode* TebRXOhtmlGeneration::StartMedicationRow(TXMLNode* table,
                                                   const TRef<IMESSAGE_RXO>& medication,
                                                   const std::string& rowClass) {
  TRef<IRXO> rxo = TakeMedication(medication);
  TXMLNode* row = ReferralRow(table, rowClass);
  ReferralCell(row, MedicationCoded(rxo->GetRequested_Give_Code()));
  ReferralCell(row, MedicationDose(rxo));
  ReferralCell(row, MedicationRepeatPattern(medication));
  ReferralCell(row, MedicationRoute(medication));
  return row;
}

void TebRXOhtmlGeneration::RenderCurrentMedication(TXMLNode* table,
                                                   const TRef<IMESSAGE_RXO>& medication,
                                                   const std::string& rowClass) {
  TXMLNode* row = StartMedicationRow(table, medication, rowClass);
  ReferralCell(row, MedicationStartDate(medication));
}

void TebRXOhtmlGeneration::RenderPastMedication(TXMLNode* table,
                                                const TRef<IMESSAGE_RXO>& medication,
                                                const std::string& rowClass) {
  TXMLNode* row = StartMedicationRow(table, medication, rowClass);
  ReferralCell(row, MedicationStartDate(medication));
  ReferralCell(row, MedicationEndDate(medication));
}

// Builds its own row instead of using StartMedicationRow, because this table has six columns of
// its own and no route.
void TebRXOhtmlGeneration::RenderCurrentMedicationFromMHR(TXMLNode* table,
                                                          const TRef<IMESSAGE_RXO>& medication,
                                                          const std::string& rowClass) {
  TRef<IRXO> rxo = TakeMedication(medication);
  TXMLNode* row = ReferralRow(table, rowClass);
  // An order can carry several indications; the first one fills the cell, and the count is tested
  // before index 0 is read.
  ReferralCell(row, MedicationCoded(rxo->Indication_count() > 0 ? rxo->GetIndication(0) : nullptr));
  ReferralCell(row, MedicationCoded(rxo->GetRequested_Dosage_Form()));
  ReferralCell(row, MedicationCoded(rxo->GetRequested_Give_Code()));
  ReferralCell(row, MedicationDose(rxo));
  ReferralCell(row, MedicationRepeatPattern(medication));
  ReferralCell(row, MedicationStartDate(medication));
}

TRef<IHTMLforRXO> CreateRXOGenerator() {
  return MakeRef<TebRXOhtmlGeneration>();
}

}  // namespace halyard
