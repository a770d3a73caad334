// The item fields and script options: each control writes its value through at once, so that the
// item and the prescription always hold what the window shows. The write-throughs run while the
// window fills its controls too (that is how an existing script's values reach the item again);
// only what starts work waits for the loading flag.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include <utility>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/URxPack.h"
#include "prescribing/UPrescribingCodes.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

namespace {

// The route as an HL7 CE of table 0162: identifier, displayed text, table.
constexpr const char* kWriterRouteCEFormat = "%s^%s^%s";
constexpr const char* kWriterRouteCodingSystem = "HL70162";
// How long a start date runs on: short-term packs end 30 days later, others 180 days.
constexpr TDateTime kShortTermCourseDays = 720.0 / 24.0;
constexpr TDateTime kOngoingCourseDays = 4320.0 / 24.0;

// The stored form of the send-to-pharmacy entries, in list order.
constexpr const char* kSendToPharmacyValues[] = {"DosingPoint", "StagedSupply", "RepeatOnFile"};

}  // namespace

// ---- Plain bindings

void TPrescriptionWriterPresenter::dtStartDateChange() {
  if (FPrescriptionMedication) FPrescriptionMedication->SetStartDate(FControls.dtStartDate.Date());
}

void TPrescriptionWriterPresenter::dtEndDateChange() {
  if (FPrescriptionMedication) FPrescriptionMedication->SetEndDate(FControls.dtEndDate.Date());
}

void TPrescriptionWriterPresenter::edtQuantityChange() {
  if (FPrescriptionMedication) FPrescriptionMedication->SetQuantity(FControls.edtQuantity.Text());
}

void TPrescriptionWriterPresenter::edtRepeatsChange() {
  // Not a number: -1, which validation reports.
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetRepeats(StrToIntDef(FControls.edtRepeats.Text(), -1));
  }
}

void TPrescriptionWriterPresenter::edtRepeatsIntervalChange() {
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetRepeatsInterval(
        StrToIntDef(FControls.edtRepeatsInterval.Text(), 0));
  }
}

void TPrescriptionWriterPresenter::edtAuthorityNumberChange() {
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetAuthorityApprovalNumber(FControls.edtAuthorityNumber.Text());
  }
}

void TPrescriptionWriterPresenter::edtARNChange() {
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetAuthorisationReferenceNumber(FControls.edtARN.Text());
  }
}

void TPrescriptionWriterPresenter::edtIndicationCustomKeyUp() {
  // A typed indication is a CE with text only.
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetIndication("^" + FControls.edtIndicationCustom.Text());
  }
}

void TPrescriptionWriterPresenter::memoInstructionsChange() {
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetInstructions(FControls.memoInstructions.Text());
  }
}

void TPrescriptionWriterPresenter::memoInstructionsKeyUp() {
  // Instructions typed by the prescriber become the frequency too, without being rebuilt from it.
  TWriterControl& frequency = FControls.edtFrequency;
  const std::string text = FControls.memoInstructions.Text();
  auto onChange = std::move(frequency.OnChange);
  frequency.OnChange = nullptr;
  frequency.SetText(text);
  frequency.OnChange = std::move(onChange);
  if (FPrescriptionMedication) FPrescriptionMedication->SetFrequency(text);
}

void TPrescriptionWriterPresenter::mmoClinicalJustificationChange() {
  // Text the window fills in (a loaded script, a new pack) or the authority area's own is not
  // the prescriber's.
  FJustificationTyped =
      !FisLoading && FControls.mmoClinicalJustification.Text() != FJustificationSet;
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetAuthorityIndication(
        HTMLToPlainText(FControls.mmoClinicalJustification.Text()));
  }
}

void TPrescriptionWriterPresenter::memoAnnotationChange() {
  if (FPrescriptionData) FPrescriptionData->SetAnnotation(FControls.memoAnnotation.Text());
}

void TPrescriptionWriterPresenter::edtPharmacyNameChange() {
  if (FPrescriptionData) FPrescriptionData->SetNameOfPharmacy(FControls.edtPharmacyName.Text());
}

void TPrescriptionWriterPresenter::cbBrandSubstitutionNotPermittedClick() {
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetAllowBrandSubstitution(
        !FControls.cbBrandSubstitutionNotPermitted.Checked());
  }
}

void TPrescriptionWriterPresenter::cbRegulation24Click() {
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetRegulation24(FControls.cbRegulation24.Checked());
  }
}

void TPrescriptionWriterPresenter::cbCTGClick() {
  if (FPrescriptionMedication) FPrescriptionMedication->SetClosingTheGap(FControls.cbCTG.Checked());
}

void TPrescriptionWriterPresenter::chkReceivedAuthorityPreviouslyClick() {
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetReceivedAuthorityPreviously(
        FControls.chkReceivedAuthorityPreviously.Checked());
  }
}

void TPrescriptionWriterPresenter::cbUnusualDosageClick() {
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetUnusualOfficalDose(FControls.cbUnusualDosage.Checked());
  }
}

void TPrescriptionWriterPresenter::cbEmergencySupplyClick() {
  if (FPrescriptionData) FPrescriptionData->SetEmergencySupply(FControls.cbEmergencySupply.Checked());
}

void TPrescriptionWriterPresenter::cbExcludeASLClick() {
  if (FPrescriptionData) FPrescriptionData->SetExcludeASL(FControls.cbExcludeASL.Checked());
}

void TPrescriptionWriterPresenter::edtRouteChange() {
  // The blank entry gives "^^HL70162", which validation reads as no route.
  if (!FPrescriptionMedication) return;
  const TWriterControl& route = FControls.edtRoute;
  FPrescriptionMedication->SetRoute(Format(
      kWriterRouteCEFormat, {route.SelectedCode(), route.SelectedItem(), kWriterRouteCodingSystem}));
}

// ---- Dose, frequency and instructions

void TPrescriptionWriterPresenter::edtDoseChange() {
  if (FPrescriptionMedication) FPrescriptionMedication->SetStrength(FControls.edtDose.Text());
  RebuildInstructions();
  UpdateQuantityFlags();
}

void TPrescriptionWriterPresenter::edtFrequencyChange() {
  if (FPrescriptionMedication) {
    FPrescriptionMedication->SetFrequency(FControls.edtFrequency.Text());
  }
  RebuildInstructions();
}

void TPrescriptionWriterPresenter::RebuildInstructions() {
  // "1 tablet" and "BD" give "1 tablet twice daily."; the memo's binding stores it.
  const std::string strength =
      FPrescriptionMedication ? FPrescriptionMedication->GetStrength() : std::string();
  FControls.memoInstructions.SetText(strength + " " +
                                     ExpandDoseAbbreviation(FControls.edtFrequency.Text()));
}

// ---- Ongoing medication and end date

void TPrescriptionWriterPresenter::cbOnGoingClick() {
  TWriterControls& c = FControls;
  const bool ongoing = c.cbOnGoing.Checked();
  c.dtEndDate.SetVisible(!ongoing);
  c.lblEndDate.SetVisible(!ongoing);
  if (!FPrescriptionMedication) return;
  FPrescriptionMedication->SetEndDate(ongoing ? kEmptyItemDate : c.dtEndDate.Date());
}

void TPrescriptionWriterPresenter::StartDateChanged(IQDMedicationItem* Sender) {
  (void)Sender;
  if (!FPack || !FPrescriptionMedication) return;
  TWriterControls& c = FControls;
  const TDateTime start = FPrescriptionMedication->GetStartDate();
  if (FPack->GetIsShortTermMedication()) {
    c.cbOnGoing.SetChecked(false);
    c.dtEndDate.SetDate(start + kShortTermCourseDays);
    return;
  }
  c.dtEndDate.SetDate(start + kOngoingCourseDays);
  // The end date just written goes again when the box was already ticked: an ongoing item has
  // none.
  if (c.cbOnGoing.Checked()) {
    cbOnGoingClick();
  } else {
    c.cbOnGoing.SetChecked(true);
  }
}

// ---- Treatment type

void TPrescriptionWriterPresenter::edtTreatmentTypeChange() {
  const TWriterControl& combo = FControls.edtTreatmentType;
  const std::string treatment = combo.Text().empty() ? combo.SelectedItem() : combo.Text();
  if (treatment.empty()) return;
  TWriterControl& annotation = FControls.memoAnnotation;
  const std::string old = annotation.Text();
  // The treatment type lives only in the annotation, once.
  if (UpperCase(old).find(UpperCase(treatment)) != std::string::npos) return;
  annotation.SetText(old.empty() ? treatment : old + "," + treatment);
}

// ---- Send to pharmacy

void TPrescriptionWriterPresenter::cbSendToPharmacyClick() {
  FControls.edtSendToPharmacy.SetEnabled(FControls.cbSendToPharmacy.Checked());
  UpdateSendToPharmacy();
}

void TPrescriptionWriterPresenter::edtSendToPharmacyChange() { UpdateSendToPharmacy(); }

void TPrescriptionWriterPresenter::UpdateSendToPharmacy() {
  if (!FPrescriptionData) return;
  FPrescriptionData->SetSendToPharmacyString({});
  if (!FControls.cbSendToPharmacy.Checked()) return;
  // No entry selected leaves it empty; validation then asks for a method.
  const std::string entry = FControls.edtSendToPharmacy.SelectedItem();
  const std::vector<std::string>& entries = WriterSendToPharmacy();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == entry) {
      FPrescriptionData->SetSendToPharmacyString(kSendToPharmacyValues[i]);
      return;
    }
  }
}

// ---- Print brand name

void TPrescriptionWriterPresenter::cbPrintBrandNameClick() {
  // Filling the box from a loaded script opens no pack choice.
  if (FisLoading || !FPrescriptionMedication) return;
  if (FPrescriptionMedication->GetName().empty() || !FControls.cbPrintBrandName.Checked()) return;
  // A generic product: the prescriber picks a branded pack among its equivalents.
  if (!FPack || FPack->GetTermType() != "MPUU") return;
  FView.LookupSetKeepAIP(true);
  FView.LookupEquivalentPacks();
}

// ---- Paper or electronic

void TPrescriptionWriterPresenter::actPrescriptionSelectionExecute() {
  TWriterControls& c = FControls;
  // Annotation, supply options, treatment type, send to pharmacy and the pharmacy's name exist
  // only on electronic scripts.
  if (c.sbElectronic.Checked()) {
    if (FPrescriptionData) {
      FPrescriptionData->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
    }
    for (TWriterControl* control : {&c.memoAnnotation, &c.cbEmergencySupply, &c.cbUnusualDosage,
                                    &c.cbExcludeASL, &c.cbSendToPharmacy, &c.edtTreatmentType,
                                    &c.edtPharmacyName}) {
      control->SetEnabled(true);
    }
    return;
  }
  if (FPrescriptionData) {
    FPrescriptionData->SetPrescriptionSelection(TPrescriptionSelectionType::psltPaper);
  }
  c.memoAnnotation.SetText({});
  c.memoAnnotation.SetEnabled(false);
  for (TWriterControl* box :
       {&c.cbEmergencySupply, &c.cbUnusualDosage, &c.cbExcludeASL, &c.cbSendToPharmacy}) {
    box->SetChecked(false);
    box->SetEnabled(false);
  }
  for (TWriterControl* combo : {&c.edtTreatmentType, &c.edtSendToPharmacy}) {
    combo->SetItemIndex(-1);
    combo->SetText({});
    combo->SetEnabled(false);
  }
  UpdateSendToPharmacy();
  c.edtPharmacyName.SetText({});
  c.edtPharmacyName.SetEnabled(false);
}

void TPrescriptionWriterPresenter::SetFormCode(const std::string& Value) { FFormCode = Value; }

}  // namespace halyard
