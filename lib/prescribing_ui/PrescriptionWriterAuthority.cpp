// Authority, script type and the authority pages.
#include "prescribing_ui/PrescriptionWriterPresenter.h"

#include "hl7/model/MedicationsIntf.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/UMIMSSeverity.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

// Sender is neither read nor stored, so the item need not outlive the call. The same holds for the
// four item change handlers that follow; the sixth handler of this kind, StartDateChanged, is with
// the item fields.
void TPrescriptionWriterPresenter::AuthorityTypeChanged(IQDMedicationItem* Sender) {
  (void)Sender;
}

void TPrescriptionWriterPresenter::PrescriptionTypeChanged(IQDMedicationItem* Sender) {
  (void)Sender;
}

void TPrescriptionWriterPresenter::QuantityChanged(IQDMedicationItem* Sender) {
  (void)Sender;
}

void TPrescriptionWriterPresenter::RepeatsChanged(IQDMedicationItem* Sender) {
  (void)Sender;
}

void TPrescriptionWriterPresenter::RestrictionTypeChanged(IQDMedicationItem* Sender) {
  (void)Sender;
}

// Sender is the only thing that tells the three radio buttons apart, as they share this handler.
void TPrescriptionWriterPresenter::rbScriptTypeClick(TWriterControl& Sender) {
  (void)Sender;
}

// Leaves FAuthorityScriptNumber as it was, whatever value is passed.
void TPrescriptionWriterPresenter::SetScriptID(const std::string& value) {
  (void)value;
}

std::string TPrescriptionWriterPresenter::GetAuthorityScriptNumber() {
  // The result does not depend on FAuthorityScriptNumber; code that needs the stored number reads
  // the field.
  return {};
}

std::string TPrescriptionWriterPresenter::RestrictedIndicationHTML(const TRef<TRxPack>& APack, bool IncludeNote) {
  (void)APack;
  (void)IncludeNote;
  // The text is empty with or without the note, and APack is not dereferenced, so a null pack
  // gives the same result. The Section 100 and authority variants behave alike.
  return {};
}

std::string TPrescriptionWriterPresenter::Section100IndicationHTML(const TRef<TRxPack>& APack, bool IncludeNote) {
  (void)APack;
  (void)IncludeNote;
  return {};
}

std::string TPrescriptionWriterPresenter::AuthorityIndicationHTML(const TRef<TRxPack>& APack, bool IncludeNote) {
  (void)APack;
  (void)IncludeNote;
  return {};
}

std::string TPrescriptionWriterPresenter::NonScheduledRPBSNote() {
  return {};
}

std::string TPrescriptionWriterPresenter::HTMLToPlainText(const std::string& HTML) {
  (void)HTML;
  // Static, so it can be called without a presenter; the result is empty for any HTML.
  return {};
}

// The browser control keeps the page it had, so no state change is raised from here.
void TPrescriptionWriterPresenter::LoadBrowserHTML(TWriterControl& browser, const std::string& HTML) {
  (void)browser;
  (void)HTML;
}

void TPrescriptionWriterPresenter::ApplyStreamlinedAuthoritySelection() {
}

void TPrescriptionWriterPresenter::grdStreamlinedAuthoritySelectionChanged() {
}

void TPrescriptionWriterPresenter::grdStreamlinedAuthorityResize() {
}

}  // namespace halyard
