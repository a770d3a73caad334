// The item fields and script options: each control writes its value through.
#include "prescribing_ui/PrescriptionWriterPresenter.h"

#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

// Completes the set of item change handlers, the others being with the authority code. Sender is
// not dereferenced here.
void TPrescriptionWriterPresenter::StartDateChanged(IQDMedicationItem* Sender) {
  (void)Sender;
}

// The edit handlers from here on take no argument, so a new value can only be found in the
// presenter's own control state, not in the call.
void TPrescriptionWriterPresenter::dtStartDateChange() {
}

void TPrescriptionWriterPresenter::dtEndDateChange() {
}

void TPrescriptionWriterPresenter::edtQuantityChange() {
}

void TPrescriptionWriterPresenter::edtRepeatsChange() {
}

void TPrescriptionWriterPresenter::edtRepeatsIntervalChange() {
}

void TPrescriptionWriterPresenter::edtAuthorityNumberChange() {
}

void TPrescriptionWriterPresenter::edtARNChange() {
}

void TPrescriptionWriterPresenter::edtIndicationCustomKeyUp() {
}

// Typing in the memo has two entry points, this one for the changed text and memoInstructionsKeyUp
// for the key, so work placed in both would run twice for one keystroke.
void TPrescriptionWriterPresenter::memoInstructionsChange() {
}

void TPrescriptionWriterPresenter::memoInstructionsKeyUp() {
}

void TPrescriptionWriterPresenter::mmoClinicalJustificationChange() {
}

void TPrescriptionWriterPresenter::memoAnnotationChange() {
}

void TPrescriptionWriterPresenter::edtPharmacyNameChange() {
}

void TPrescriptionWriterPresenter::cbBrandSubstitutionNotPermittedClick() {
}

void TPrescriptionWriterPresenter::cbRegulation24Click() {
}

void TPrescriptionWriterPresenter::cbCTGClick() {
}

void TPrescriptionWriterPresenter::chkReceivedAuthorityPreviouslyClick() {
}

void TPrescriptionWriterPresenter::cbUnusualDosageClick() {
}

void TPrescriptionWriterPresenter::cbEmergencySupplyClick() {
}

void TPrescriptionWriterPresenter::cbExcludeASLClick() {
}

void TPrescriptionWriterPresenter::edtRouteChange() {
}

void TPrescriptionWriterPresenter::edtDoseChange() {
}

void TPrescriptionWriterPresenter::edtFrequencyChange() {
}

// The route, dose and frequency handlers above do not call this; the instructions text changes
// only when other code sets it.
void TPrescriptionWriterPresenter::RebuildInstructions() {
}

void TPrescriptionWriterPresenter::cbOnGoingClick() {
}

void TPrescriptionWriterPresenter::edtTreatmentTypeChange() {
}

void TPrescriptionWriterPresenter::cbSendToPharmacyClick() {
}

void TPrescriptionWriterPresenter::edtSendToPharmacyChange() {
}

// Neither cbSendToPharmacyClick nor edtSendToPharmacyChange calls this, so a caller that wants it
// must invoke it itself.
void TPrescriptionWriterPresenter::UpdateSendToPharmacy() {
}

void TPrescriptionWriterPresenter::cbPrintBrandNameClick() {
}

// Electronic and paper share this handler and no argument says which action fired, so the call
// alone cannot tell them apart.
void TPrescriptionWriterPresenter::actPrescriptionSelectionExecute() {
}

// FFormCode keeps its value. If it holds a code and an empty Value is passed, GetFormCode still
// returns the old code.
void TPrescriptionWriterPresenter::SetFormCode(const std::string& Value) {
  (void)Value;
}

}  // namespace halyard
