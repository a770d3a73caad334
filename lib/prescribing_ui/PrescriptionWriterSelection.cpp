// Choosing the medicine: prescribable, pack or custom drug.
#include "prescribing_ui/PrescriptionWriterPresenter.h"

#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

void TPrescriptionWriterPresenter::frMedicationLookupPrescribableSelected(const TRef<IPrescribableItem>& APrescribable) {
  (void)APrescribable;
}

void TPrescriptionWriterPresenter::frMedicationLookupNewSelected(const TRef<TRxPack>& APack) {
  (void)APack;
}

void TPrescriptionWriterPresenter::frMedicationLookupCustomDrugEntered() {
}

void TPrescriptionWriterPresenter::SetSelectedPrescribable(const TRef<IPrescribableItem>& Value) {
  (void)Value;
}

void TPrescriptionWriterPresenter::SetPack(const TRef<TRxPack>& APack) {
  (void)APack;
}

void TPrescriptionWriterPresenter::ApplyPack() {
}

void TPrescriptionWriterPresenter::ClearMedication() {
}

void TPrescriptionWriterPresenter::UpdateQuantityFlags() {
}

void TPrescriptionWriterPresenter::LoadMedicinalTradeProducts() {
}

void TPrescriptionWriterPresenter::LoadStreamlinedAuthorities(const TRef<TRxPack>& APack) {
  (void)APack;
}

std::string TPrescriptionWriterPresenter::GetPackProdCode(const TRef<TRxPack>& APack) {
  (void)APack;
  return {};
}

std::string TPrescriptionWriterPresenter::GetPackFormCode(const TRef<TRxPack>& APack) {
  (void)APack;
  return {};
}

std::string TPrescriptionWriterPresenter::GetPackPackCode(const TRef<TRxPack>& APack) {
  (void)APack;
  return {};
}

}  // namespace halyard
