// Checking the prescription before preview and save.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include "core/SysUtils.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/util/UPrescriptionDose.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing_ui/writer/PrescriptionWriterChecks.h"
#include "ui/ClientErrHnd.h"

namespace halyard {

bool TPrescriptionWriterPresenter::ValidatePrescription() {
  if (!FPrescriptionData) return false;
  // A "1,000" amount is sent as 1000, and the dose box shows it so before anything goes.
  if (FPrescriptionMedication) {
    const TDoseReading dose = ReadDose(FPrescriptionMedication->GetStrength());
    if (dose.Valid && dose.Text != Trim(FPrescriptionMedication->GetStrength())) {
      FControls.edtDose.SetText(dose.Text);
      FPrescriptionMedication->SetStrength(dose.Text);
    }
  }
  TPrescriptionWriterCheckInput input;
  input.Prescription = FPrescriptionData;
  input.Medication = FPrescriptionMedication;
  input.InteractionsNeedAcknowledgement =
      FControls.InteractionsDisplay.Visible() && FView.InteractionsAcknowledgeRequired();
  input.AcknowledgeReceived = FAcknowledgeReceived;
  input.IsCustomDrug = FIsCustomDrug;
  input.HasSelectedPrescribable = static_cast<bool>(FSelectedPrescribable);
  input.IsSchedule8Medicine = FIsSchedule8Medicine;
  input.IsMinIntervalRequired = FIsMinIntervalRequired;
  input.InstructionsText = FControls.memoInstructions.Text();
  input.ARNCaption = FControls.lblARN.Caption();
  input.SendToPharmacyChecked = FControls.cbSendToPharmacy.Checked();
  input.EmergencySupplyChecked = FControls.cbEmergencySupply.Checked();
  input.DoNotUploadChecked = FControls.cbDoNotUploadPrescriptionToMyHealthRecord.Checked();
  // A view without a collector (a test's) still gets the full check; only the dialog is lost.
  TRzErrorHandler fallback;
  TRzErrorHandler* errors = FView.ErrorHandler() ? FView.ErrorHandler() : &fallback;
  CollectPrescriptionWriterProblems(input, *errors);
  return errors->CanProceed();
}

}  // namespace halyard
