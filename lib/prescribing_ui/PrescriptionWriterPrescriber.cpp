// The prescriber and whether electronic prescribing is offered.
#include "prescribing_ui/PrescriptionWriterPresenter.h"

#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

void TPrescriptionWriterPresenter::cbPrescribersChange() {
}

void TPrescriptionWriterPresenter::UpdateEPrescribingStatus() {
}

// The set can hold several reasons at once, and an empty set is also a legal argument; states is
// not kept after the call.
void TPrescriptionWriterPresenter::ShowEPrescribingStatus(const TPrescribingErrorStates& states) {
  (void)states;
}

// FEPrescribingEnabled is not changed here, so code that reads the field sees the same value after
// the call.
void TPrescriptionWriterPresenter::SetEPrescribingEnabled(bool AEnabled) {
  (void)AEnabled;
}

void TPrescriptionWriterPresenter::actPrescriberEditExecute() {
}

void TPrescriptionWriterPresenter::actPrescriberEditUpdate() {
}

void TPrescriptionWriterPresenter::rbbHospitalClick() {
}

// The key arrives as a plain number, so this signature needs no Qt event type, and the handler
// cannot mark the event as handled.
void TPrescriptionWriterPresenter::edtHospitalKeyDown(int key) {
  (void)key;
}

// The reference is not stored, and the prescription keeps the PID it already had, also when value
// is null.
void TPrescriptionWriterPresenter::SetPID(const TRef<IPID>& value) {
  (void)value;
}

}  // namespace halyard
