// Interaction checking at the user's severity level, the full reports and their acknowledgement,
// and the SNOMED CT indication.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include <exception>
#include <vector>

#include "core/FrameworkLog.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7client/calls/RxPackIntf.h"
#include "html/xhtml/UHTMLText.h"
#include "medication/UMIMSSeverity.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "medication/ebQDInteractions.h"
#include "prescribing/ebMedicationItem.h"
#include "terminology/ebSMTypes.h"
#include "util/ebConst.h"

namespace halyard {

namespace {

constexpr const char* kWriterDrugCheckLocation =
    "TfrmPrescriptionWriter.UpdateInteractions (drugs)";
constexpr const char* kWriterAllergyCheckLocation =
    "TfrmPrescriptionWriter.UpdateInteractions (allergies)";

// What the full report shows after a failed check: the warning, as text.
std::string WriterNotCheckedPage(const std::string& warning) {
  return "<p>" + WellFormedTextToHTML(warning, false, true) + "</p>";
}

void LogWriterCheckFailure(const char* location, const std::string& message) {
  if (const TRef<IebLog> log = FrameworkLog()) log->SendString(2, location, message);
}

}  // namespace

// ---- Severity levels

void TPrescriptionWriterPresenter::LoadSeverityList() {
  if (FSeverityList) return;
  TWriterControl& combo = FControls.cbSeverity;
  combo.SetEnabled(false);
  combo.SetItems({});
  std::vector<std::string> items;
  int itemIndex = -1;
  try {
    // Without a list (the drug database unreachable) the combo says so and the next use asks
    // again; the checks then keep every pair.
    FSeverityChoice.Populate(items, itemIndex);
  } catch (...) {
    combo.SetEnabled(true);
    throw;
  }
  FSeverityList = FSeverityChoice.List();
  combo.SetItems(std::move(items));
  combo.SetEnabled(true);
  combo.SetItemIndex(itemIndex);
}

TRef<IMIMSSeverityList> TPrescriptionWriterPresenter::GetSeverityList() {
  if (!FSeverityList) LoadSeverityList();
  return FSeverityList;
}

TRef<IMIMSSeverity> TPrescriptionWriterPresenter::GetSelectedSeverity() {
  if (!GetSeverityList()) return nullptr;
  return FSeverityChoice.Selected(FControls.cbSeverity.ItemIndex());
}

void TPrescriptionWriterPresenter::SaveSeverityLevel() {
  if (GetSeverityList()) FSeverityChoice.Store(FControls.cbSeverity.ItemIndex());
  UpdateInteractions();
}

void TPrescriptionWriterPresenter::cbSeverityChange() {
  SaveSeverityLevel();
}

// ---- The checks

void TPrescriptionWriterPresenter::UpdateInteractions() {
  if (!FCurrentMedications && !FAllergyList) return;

  const TRef<TRxPackList> packs = MakeRef<TRxPackList>();
  if (FCurrentMedications) {
    const std::int32_t count = FCurrentMedications->GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      packs->Add(FCurrentMedications->GetPack(index));
    }
  }
  if (FPack) packs->Add(FPack);
  // Everything neither check can look at is named as left out: a custom drug (the database
  // does not know it), packs without a code and allergies without one.
  TStringList excluded;
  if (FIsCustomDrug && FPrescriptionMedication && !Trim(FPrescriptionMedication->GetName()).empty())
    excluded.Add(Trim(FPrescriptionMedication->GetName()));
  AddUncodedPackNames(packs, excluded);
  AddUncodedAllergyNames(FAllergyList, excluded);

  try {
    const TRef<IMIMSSeverity> level = GetSelectedSeverity();
    const TRef<TebMIMSDrugInteractionChecker> checker =
        TebMIMSDrugInteractionChecker::CreateForDruglist(packs, &excluded,
                                                         level ? level->GetRank() : 0, false);
    std::int32_t interactionCount = 0;
    checker->Execute(interactionCount);
    FView.InteractionsUpdateDrugList(checker->GetInteractionsList(),
                                     checker->GetMaxInteractionsCount());
    FView.InteractionsUpdateExcludedList(excluded);
    FDrugInteractionHTML = checker->GetasHTML();
  } catch (const std::exception& e) {
    // Not checked is not "no interactions": the display says so and the prescriber must
    // look at it before the prescription goes.
    LogWriterCheckFailure(kWriterDrugCheckLocation, e.what());
    const std::string warning = Format(kDrugInteractionsNotCheckedFormat, {e.what()});
    FView.InteractionsDrugNotChecked(warning);
    FDrugInteractionHTML = WriterNotCheckedPage(warning);
    FAcknowledgeReceived = false;
  }

  try {
    const TRef<TebMIMSAllergyInteractionChecker> checker =
        MakeRef<TebMIMSAllergyInteractionChecker>(packs, &excluded, FAllergyList);
    checker->Execute();
    FView.InteractionsUpdateAllergyList(checker->GetInteractionsList());
    FAllergyInteractionHTML = checker->GetasHTML();
  } catch (const std::exception& e) {
    LogWriterCheckFailure(kWriterAllergyCheckLocation, e.what());
    const std::string warning = Format(kAllergyInteractionsNotCheckedFormat, {e.what()});
    FView.InteractionsAllergyNotChecked(warning);
    FAllergyInteractionHTML = WriterNotCheckedPage(warning);
    FAcknowledgeReceived = false;
  }
}

TRef<IQDAllergies> TPrescriptionWriterPresenter::GetAllergyList() const {
  return FAllergyList;
}

// ---- Full reports and acknowledgement

void TPrescriptionWriterPresenter::InteractionsDisplayShowFullDrugInteractionDetails() {
  FView.ShowInteractionsReport(kInteractionsReportCaption, FDrugInteractionHTML);
}

void TPrescriptionWriterPresenter::InteractionsDisplayShowFullAllergyInteractionDetails() {
  FView.ShowInteractionsReport(kInteractionsReportCaption, FAllergyInteractionHTML);
}

void TPrescriptionWriterPresenter::InteractionsDisplaySummaryDisplayed() {
  FAcknowledgeReceived = false;
}

void TPrescriptionWriterPresenter::InteractionsDisplaySummaryAcknowledge() {
  FAcknowledgeReceived = true;
}

// ---- The SNOMED CT indication

void TPrescriptionWriterPresenter::rbbSnomedSearchClick() {
  TWriterControl& edit = FControls.edtIndicationCustom;
  edit.SetText("");
  FPrescriptionMedication->SetIndication("");
  TRef<ISMConcept> chosen;
  if (!FView.SearchForSnomed(chosen) || !chosen) return;
  const std::string name = chosen->FullySpecifiedName();
  edit.SetText(name);
  // Written through the CE writer, so that a name holding an HL7 delimiter stays one component.
  FPrescriptionMedication->SetIndication(CEToText(
      MakeRef<TDefaultCE>(chosen->ConceptID(), name, std::string(kCodingSystemSCT), "", "", "")));
}

bool IPrescriptionWriterView::SearchForSnomed(TRef<ISMConcept>& concept_) {
  concept_ = nullptr;
  return false;
}

}  // namespace halyard
