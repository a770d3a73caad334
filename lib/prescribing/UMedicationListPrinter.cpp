/*
 * Builds the medication list page as a tree of XHTML nodes and returns it as text.
 * MedicationListToHTML makes a printer through New and runs Execute, which writes the style sheet,
 * the headings and the patient's details, then one table row per medication. MedicationCells
 * gathers the values of a row, and Execute alone decides how a value is escaped and how an empty
 * one is shown. Reading a medication moves its current RXR and RXO OBX index, so a caller must not
 * rely on those indexes staying where it set them.
 */
#include "prescribing/UMedicationListPrinter.h"

#include <utility>

#include "XML/XMLLite.h"
#include "config/ConfigTextRoutines.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebException.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/UPrescriptionDose.h"
#include "html/xhtml/UXHTMLDocument.h"
#include "prescribing/HL7PIDWrapper.h"

namespace halyard {

namespace {

constexpr const char* kListReasonText = "Reason";
// An empty cell keeps its borders.
constexpr const char* kEmptyListCell = "&nbsp;";
// MedicationCells returns its values by position in this order, so a column added, moved or
// removed here needs the same change there.
const char* const kListColumns[] = {"Medication", "Unit Dose",  "Frequency", "Route",
                                    "Indication", "Start Date", "End Date",  "Notes"};

struct TListStyleRule {
  const char* selector;
  std::vector<const char*> declarations;
};

// The order of the rules matters. "h1" and "h3" are no more specific than the heading group before
// them, so their 5px bottom margin beats its zero margin only by coming later. The thicker bottom
// border of "th" depends in the same way on following "table, th, td".
const std::vector<TListStyleRule>& ListStyleRules() {
  static const std::vector<TListStyleRule> rules = {
      {"*", {"margin: 0", "box-sizing: border-box"}},
      {"body",
       {"font-size: 14px", "padding: 10px", "color: #333",
        "font-family: Helvetica, Arial, sans-serif"}},
      {"h1, h2, h3, h4",
       {"line-height: 1.1", "margin: 0", "font-family: Helvetica, Arial, sans-serif"}},
      {"h1", {"margin-bottom: 5px"}},
      {"h3", {"margin-bottom: 5px"}},
      {"p",
       {"margin: 0", "font-size: 18px", "color: #777", "display: block",
        "font-family: Helvetica, Arial, sans-serif", "margin-bottom: 10px"}},
      {"table", {"border-collapse: collapse", "border-spacing: 0", "width: 100%"}},
      {"table, th, td", {"text-align: left", "border: 1px solid #DDD"}},
      {"th, td", {"padding: 8px", "font-family: Helvetica, Arial, sans-serif"}},
      {"th", {"border-bottom: 2px solid #DDD"}},
  };
  return rules;
}

// Gives the value of the first observation whose identifier text is "Reason" in any letter case.
// The search ends there even when that observation has no value, so a later "Reason" is not tried.
std::string ReasonNotes(const TRef<IQDMedication>& medication) {
  for (std::int32_t i = 0; i < medication->GetRXO_OBXCount(); ++i) {
    medication->SetRXO_OBXIndex(i);
    const TRef<IOBX> obx = medication->GetRXO_OBX();
    if (!SameText(obx->GetObservation_Identifier()->GetText(), kListReasonText)) continue;
    if (obx->GetObservation_Value_Count() == 0) return {};
    // A value that does not support the simple type interface gives null here and ends as an empty
    // cell.
    const TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
    return value ? value->GetSimpleTypeValue(false) : std::string();
  }
  return {};
}

std::vector<std::string> MedicationCells(const TRef<IQDMedication>& medication) {
  const TRef<IRXO> rxo = medication->GetRXO();
  const TRef<IHL7TQ> timing = medication->GetORC()->getQuantity();
  std::string route;
  // Only the first route is shown. The index must be set before GetRXR, which returns the current
  // one, and the count keeps index 0 from being chosen when there is none.
  if (medication->GetRXRCount() > 0) {
    medication->SetRXRIndex(0);
    route = medication->GetRXR()->getRoute()->GetText();
  }
  std::string indication;
  if (rxo->Indication_count() > 0 && IsCEAssigned(rxo->GetIndication(0)))
    indication = rxo->GetIndication(0)->GetText();
  return {rxo->GetRequested_Give_Code()->GetText(),
          DoseShownOfRXO(*rxo),
          timing->GetInterval()->GetRepeatPattern(),
          route,
          indication,
          HL7TSToDateText(timing->GetStartDate()),
          HL7TSToDateText(timing->GetEndDate()),
          ReasonNotes(medication)};
}

}  // namespace

// A blank line separates the rules, and the last rule has none after it. The "h1" rule comes out
// as "h1 {", then a tab and "margin-bottom: 5px;", then "}", each ending in CR LF.
std::string MedicationListStyleSheet() {
  std::string css;
  for (const TListStyleRule& rule : ListStyleRules()) {
    if (!css.empty()) css += "\r\n";
    css += std::string(rule.selector) + " {\r\n";
    for (const char* declaration : rule.declarations)
      css += std::string("\t") + declaration + ";\r\n";
    css += "}\r\n";
  }
  return css;
}

TMedicationListPrinter::TMedicationListPrinter(TRef<IQDMedications> AMedications, TRef<IPID> APID,
                                               TClock clock)
    : FMedications(std::move(AMedications)), FPID(std::move(APID)), FClock(std::move(clock)) {
  // Tests the member because APID has been moved from by now. The medications may be null: Execute
  // then writes the header row and an empty table body.
  if (!FPID) throw EQDException(kMedicationListPIDNotSet);
}

TRef<IMedicationListPrinter> TMedicationListPrinter::New(const TRef<IQDMedications>& AMedications,
                                                         const TRef<IPID>& APID, TClock clock) {
  return TRef<IMedicationListPrinter>(new TMedicationListPrinter(AMedications, APID, clock));
}

std::string TMedicationListPrinter::Execute(const std::string& title) {
  const TRef<IXHTMLDocument> document = CreateXHTMLDocument(title);
  document->Head()->NodeNew("style")->SetValueDirect(MedicationListStyleSheet());
  TXMLNode* body = document->Body();
  body->NodeNew("h1")->SetValueAsString(title);
  // The clock is read once, so that date and time belong to the same moment; two readings around
  // midnight could pair the old date with the new time.
  const TDateTime now = FClock ? FClock() : Now();
  body->NodeNew("p")->SetValueAsString(
      Format(kMedicationListPrintedOn, {FormatDisplayDate(now), FormatDisplayTime(now)}));
  THL7PIDWrapper patient(FPID);
  body->NodeNew("h3")->SetValueAsString(kMedicationListPatientName +
                                        patient.FirstNameSurname(true));
  body->NodeNew("h3")->SetValueAsString(kMedicationListPatientDOB +
                                        HL7TSToDateText(patient.GetDOB()));
  TXMLNode* table = body->NodeNew("table");
  TXMLNode* header = table->NodeNew("thead")->NodeNew("tr");
  for (const char* column : kListColumns) header->NodeNew("th")->SetValueAsString(column);
  TXMLNode* rows = table->NodeNew("tbody");
  for (std::int32_t i = 0; FMedications && i < FMedications->Count(); ++i) {
    TXMLNode* row = rows->NodeNew("tr");
    // Values are data and are escaped; only the empty cell's entity is markup.
    for (const std::string& value : MedicationCells(FMedications->GetMedication(i))) {
      TXMLNode* cell = row->NodeNew("td");
      if (value.empty())
        cell->SetValueDirect(kEmptyListCell);
      else
        cell->SetValueAsString(value);
    }
  }
  return document->AsString();
}

std::string MedicationListToHTML(const std::string& title, const TRef<IQDMedications>& medications,
                                 const TRef<IPID>& PID) {
  return TMedicationListPrinter::New(medications, PID)->Execute(title);
}

}  // namespace halyard
