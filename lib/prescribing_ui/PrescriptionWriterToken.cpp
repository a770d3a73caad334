// The writer's side of delivering the electronic token.
#include "prescribing_ui/PrescriptionWriterPresenter.h"

#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

bool TPrescriptionWriterPresenter::ConfirmTokenDelivery() {
  return true;
}

void TPrescriptionWriterPresenter::actEPrescribingTokenCommunicationExecute() {
}

void TPrescriptionWriterPresenter::actEPrescribingTokenCommunicationUpdate() {
}

}  // namespace halyard
