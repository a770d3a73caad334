// Interaction checking and the SNOMED CT indication.
#include "prescribing_ui/PrescriptionWriterPresenter.h"

#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

void TPrescriptionWriterPresenter::LoadSeverityList() {
}

TRef<IMIMSSeverityList> TPrescriptionWriterPresenter::GetSeverityList() {
  // Returns the field as it stands and does not call LoadSeverityList, so the reference is null
  // until something has filled FSeverityList. Callers must allow for that.
  return FSeverityList;
}

TRef<IMIMSSeverity> TPrescriptionWriterPresenter::GetSelectedSeverity() {
  // Returns a default-constructed reference whatever the severity box shows, so test the result
  // before using it.
  return {};
}

void TPrescriptionWriterPresenter::SaveSeverityLevel() {
}

void TPrescriptionWriterPresenter::UpdateInteractions() {
}

TRef<IQDAllergies> TPrescriptionWriterPresenter::GetAllergyList() const {
  // Can be null, because the constructor accepts a prescription without an allergy list; a null
  // list is different from an empty one.
  return FAllergyList;
}

void TPrescriptionWriterPresenter::cbSeverityChange() {
}

void TPrescriptionWriterPresenter::InteractionsDisplayShowFullDrugInteractionDetails() {
}

void TPrescriptionWriterPresenter::InteractionsDisplayShowFullAllergyInteractionDetails() {
}

void TPrescriptionWriterPresenter::InteractionsDisplaySummaryDisplayed() {
}

void TPrescriptionWriterPresenter::InteractionsDisplaySummaryAcknowledge() {
}

void TPrescriptionWriterPresenter::rbbSnomedSearchClick() {
}

}  // namespace halyard
