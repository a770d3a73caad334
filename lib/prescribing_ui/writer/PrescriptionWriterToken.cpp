// The writer's side of delivering the electronic token.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

// Asks how the electronic token is to be delivered and keeps the answer in the print flag and the
// save button's caption. False means there is no prescription or the outcome did not allow going
// on. The token action asks the same question on demand, and its update handler switches the
// action and its button together.
bool TPrescriptionWriterPresenter::ConfirmTokenDelivery() {
  if (!FPrescriptionData) return false;
  const TTokenDeliveryOutcome outcome =
      ConfirmPrescriptionTokenDelivery(FPrescriptionData, Desktop.AskTokenDelivery);
  if (!outcome.Proceed) return false;
  // An outcome can proceed without an answer; the print flag and the caption then keep their
  // earlier values.
  if (outcome.Answered) {
    FPrintPrescription = outcome.PrintPrescription;
    FControls.btnSaveAndPrint.SetCaption(outcome.SaveCaption);
  }
  return true;
}

void TPrescriptionWriterPresenter::actEPrescribingTokenCommunicationExecute() {
  // The answers stay in the token for the later save.
  (void)ConfirmTokenDelivery();
}

void TPrescriptionWriterPresenter::actEPrescribingTokenCommunicationUpdate() {
  if (!FPrescriptionData) return;
  const bool enabled = TokenCommunicationEnabled(FPrescriptionData->GetPrescriptionStatusType(),
                                                 FControls.sbElectronic.Checked(),
                                                 FEPrescribingEnabled);
  FControls.actEPrescribingTokenCommunication.SetEnabled(enabled);
  FControls.btnERXToken.SetEnabled(enabled);
}

}  // namespace halyard
