// The prescription writer window's part of the interaction checks, the SNOMED CT search, the
// prescriber editor, the treatment-site look-up and the e-prescribing status picture: what the
// presenter asks of real widgets and dialogs.
#include <QLabel>
#include <QStyle>

#include "dialogs_ui/lookups/HL7StaffLookup.h"
#include "dialogs_ui/lookups/StaffLookupQuery.h"
#include "history_ui/pages/fraAllergyList.h"
#include "hl7/HL7DataTypesGen.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "prescribing_ui/dialogs/FPrescriberEdit.h"
#include "prescribing_ui/writer/FPrescriptionWriter.h"
#include "terminology/ebSMTypes.h"
#include "terminology_ui/FSnomedSearch.h"

namespace halyard {

// Needs the presenter and the display to exist already. The display's callbacks go through Run, so
// a failure in the presenter's handler becomes a warning. Without a display only the status
// picture is wired.
void TfrmPrescriptionWriter::BindCheckEvents() {
  if (FInteractions) {
    FInteractions->OnSummaryDisplayed = [this] {
      Run([this] { FPresenter->InteractionsDisplaySummaryDisplayed(); });
    };
    FInteractions->OnSummaryAcknowledge = [this] {
      Run([this] { FPresenter->InteractionsDisplaySummaryAcknowledge(); });
    };
    FInteractions->OnShowFullDrugInteractionDetails = [this] {
      Run([this] { FPresenter->InteractionsDisplayShowFullDrugInteractionDetails(); });
    };
    FInteractions->OnShowFullAllergyInteractionDetails = [this] {
      Run([this] { FPresenter->InteractionsDisplayShowFullAllergyInteractionDetails(); });
    };
    // The severity combo is bound as cbSeverity: its choice reaches cbSeverityChange there.
  }
  // The status picture follows imgStatusEPrescribing's entry.
  TWriterControls& c = FPresenter->Controls();
  // OnStateChanged holds one handler, so the present one is moved out and called first from the
  // new one. Replacing it outright would stop the other controls from being mirrored into their
  // widgets. A second call would wrap the handler again and draw the picture twice per change.
  auto mirror = std::move(c.OnStateChanged);
  c.OnStateChanged = [this, mirror = std::move(mirror)](TWriterControl& control,
                                                        TWriterAspect aspect) {
    if (mirror) mirror(control, aspect);
    // The control is recognised by its address, and only a change of its ItemIndex redraws the
    // picture.
    if (&control == &FPresenter->Controls().imgStatusEPrescribing &&
        aspect == TWriterAspect::ItemIndex) {
      ShowEPrescribingPicture();
    }
  };
  // An entry set before the handler was installed raised no call to it, so the present one is
  // drawn here.
  ShowEPrescribingPicture();
}

void TfrmPrescriptionWriter::ShowEPrescribingPicture() {
  auto* picture = qobject_cast<QLabel*>(Widget("imgStatusEPrescribing"));
  if (!picture) return;
  // Clearing comes first so that a negative entry leaves the label blank. With -1 nothing is
  // drawn, kEPrescribingEnabledIcon gives the apply mark, and any other entry from 0 up gives the
  // warning sign.
  picture->clear();
  const int icon = FPresenter->Controls().imgStatusEPrescribing.ItemIndex();
  if (icon < 0) return;
  const QStyle::StandardPixmap kind = icon == kEPrescribingEnabledIcon
                                          ? QStyle::SP_DialogApplyButton
                                          : QStyle::SP_MessageBoxWarning;
  picture->setPixmap(style()->standardIcon(kind).pixmap(16, 16));
  // Paints at once instead of waiting for the event loop, so the picture is current even if the
  // caller goes on working.
  picture->repaint();
}

void TfrmPrescriptionWriter::InteractionsUpdateDrugList(const TStringList& interactions,
                                                        std::int32_t maxInteractionCount) {
  if (FInteractions) FInteractions->UpdateDrugInteractionList(&interactions, maxInteractionCount);
}

void TfrmPrescriptionWriter::InteractionsUpdateExcludedList(const TStringList& excluded) {
  if (!FInteractions) return;
  FInteractions->UpdateExcludedDrugList(&excluded);
  // The warning list is refreshed after the excluded drugs are handed over, so it is not updated
  // ahead of them.
  FInteractions->UpdateWarningList();
}

void TfrmPrescriptionWriter::InteractionsUpdateAllergyList(const TStringList& interactions) {
  if (FInteractions) FInteractions->UpdateAllergyInteractionList(interactions);
}

void TfrmPrescriptionWriter::InteractionsDrugNotChecked(const std::string& warning) {
  if (FInteractions) FInteractions->DrugInteractionsNotChecked(warning);
}

void TfrmPrescriptionWriter::InteractionsAllergyNotChecked(const std::string& warning) {
  if (FInteractions) FInteractions->AllergyInteractionsNotChecked(warning);
}

void TfrmPrescriptionWriter::ShowInteractionsReport(const std::string& caption,
                                                    const std::string& html) {
  // Does not depend on FInteractions: the report opens with this window as parent even when there
  // is no display.
  ShowInteractionsHTML(caption, html, this);
}

bool TfrmPrescriptionWriter::SearchForSnomed(TRef<ISMConcept>& concept_) {
  return TfrmSnomedSearch::SearchForSnomed(concept_, true);
}

bool TfrmPrescriptionWriter::ShowPrescriberEdit(const TRef<IPrescriber>& prescriber) {
  return TfrmPrescriberEdit::ShowPrescriberEdit(prescriber);
}

bool TfrmPrescriptionWriter::LookupTreatmentSite(TRef<IHL7XCN>& site) {
  // Cleared before the dialog runs, so a cancelled look-up leaves the caller with null and not
  // with an earlier site.
  site = nullptr;
  THL7StaffLookup lookup;
  lookup.MultiSelect = false;
  lookup.ShowInactiveCheckbox = true;
  lookup.UseCentralStaffServer = false;
  lookup.FilterSiteOnly = true;
  if (!lookup.Execute("", stName)) return false;
  site = lookup.SelectedXCN();
  // An accepted dialog that yields no entry counts as no choice; true therefore means that site is
  // set.
  return static_cast<bool>(site);
}

}  // namespace halyard
