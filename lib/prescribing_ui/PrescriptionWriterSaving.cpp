// Print preview, save and print, cancel.
#include "prescribing_ui/PrescriptionWriterPresenter.h"

#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

void TPrescriptionWriterPresenter::actPrintPreviewExecute() {
}

void TPrescriptionWriterPresenter::actSaveAndPrintExecute() {
}

void TPrescriptionWriterPresenter::actCancelExecute() {
}

void TPrescriptionWriterPresenter::actAddItemExecute() {
}

void TPrescriptionWriterPresenter::actAddItemUpdate() {
}

std::string TPrescriptionWriterPresenter::RetrieveETPBarcode() {
  return {};
}

void TPrescriptionWriterPresenter::UpdateActiveIngredientPrescribingType() {
}

}  // namespace halyard
