/*
 * Puts one concept combo at a time inside a host widget and swaps it when the mode, the hierarchy
 * or the settings call for another. The mode setters, SelectedConcept, SetSelectedConcept and
 * Clear run UpdateControl: DesiredControl decides on a kind, and ApplyDesiredControl replaces the
 * inner control if the kind differs, carrying an identified concept across. ConceptAsShown and
 * SetFocus work on whatever is there. TebSnomedSelectionCombo, one of the inner combos, reads its
 * rows from a shared embedded look-up, so it sets its own flag and filter again before reading
 * them.
 */
#include "terminology_ui/SnomedControl.h"

#include <QVBoxLayout>

#include "config/ConfigObjects.h"
#include "config/PatientMatchingConfig.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology/ebSnomedEmbedded.h"
#include "terminology/ebSnomedLite.h"
#include "terminology_ui/DrugConceptCombos.h"
#include "terminology_ui/SnomedLookupCombo.h"
#include "terminology_ui/SnomedSelectionCombos.h"

namespace halyard {

namespace {

TRef<IHL7CE> NewEmptyCE() { return MakeRef<TDefaultCE>(); }

void LogUpdateFailure() {
  // Choosing a control goes on without the log.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog())
      if (std::shared_ptr<const Exception> e = CurrentException())
        log->SendException(*e, "TSnomedControl.UpdateControl", true);
  });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TebSnomedSelectionCombo

TebSnomedSelectionCombo::TebSnomedSelectionCombo(QWidget* parent)
    : TebSelectionComboBase(parent, true), FSelectedConcept(NewEmptyCE()) {
  Box()->OnFilterChanged = [this](QObject*) { SetCount(Lookup()->Count()); };
  Box()->OnNeedDisplayText = [this](TqdSelectionBox*, int index, int, std::string& text) {
    TRef<ISMLookup> lookup = Lookup();
    text = index >= 0 && index < lookup->Count() ? lookup->DisplayString(index) : std::string();
  };
  Box()->OnItemSelected = [this](QObject*) { ItemSelected(); };
}

// Flag and filter are set on every call because the look-up is shared. If a findings combo and a
// procedure combo exist together, the one used last has left its own settings behind, and a row
// index would point at another term.
TRef<ISMLookup> TebSnomedSelectionCombo::Lookup() {
  TRef<ISMLookup> lookup = EmbeddedSnomedLookup();
  lookup->SetProcedureCode(FProcedureCode);
  lookup->SetFilter(Filter());
  return lookup;
}

void TebSnomedSelectionCombo::ItemSelected() {
  TRef<ISMLookup> lookup = Lookup();
  const int index = Box()->LastSelectedIndex();
  if (index < 0 || index >= lookup->Count()) return;
  // Fetched before ChangeFilter, since a new filter renumbers the rows: row 4 under "asth" need
  // not be row 4 under the full term. Holding the concept first also lets TextChanged find the new
  // text equal to the concept's and keep it.
  FSelectedConcept = lookup->SelectedCode(index);
  ChangeFilter(FSelectedConcept->GetText());
  if (OnNewConcept) OnNewConcept(this);
}

void TebSnomedSelectionCombo::SetNewCE(const TRef<IHL7CE>& ce) {
  // The changing flag is lowered on both ways out, since a failure that left it up would outlast
  // this call; the exception still reaches the caller.
  SetChanging(true);
  try {
    TRef<ISMLookup> lookup = EmbeddedSnomedLookup();
    lookup->SetProcedureCode(FProcedureCode);
    lookup->AddSnomedCode(ce);
    FSelectedConcept = CopiedCE(ce);
    ChangeFilter(FSelectedConcept->GetText());
  } catch (...) {
    SetChanging(false);
    throw;
  }
  SetChanging(false);
}

void TebSnomedSelectionCombo::SetSelectedConcept(const TRef<IHL7CE>& ce) {
  FSelectedConcept = CopiedCE(ce);
}

std::string TebSnomedSelectionCombo::GetStatusText(int index) {
  TRef<ISMLookup> lookup = Lookup();
  return index >= 0 && index < lookup->Count() ? lookup->Synonyms(index) : std::string();
}

void TebSnomedSelectionCombo::TextChanged() {
  // A text edited after its term was chosen is the person's own words, not that term.
  if (text().isEmpty() || text().toStdString() != FSelectedConcept->GetText())
    FSelectedConcept = NewEmptyCE();
  // Runs last, so that whatever the base class sets off already finds the concept emptied. With
  // "Asthma" chosen, typing one more letter makes the texts differ and drops the concept.
  TebSelectionComboBase::TextChanged();
}

void TebSnomedSelectionCombo::ResetSelection() {
  TebSelectionComboBase::ResetSelection();
  FSelectedConcept = NewEmptyCE();
}

// ---------------------------------------------------------------------------------------------
// TSnomedControl

TSnomedControl::TSnomedControl(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  resize(200, 21);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  try {
    // Read once, here; a failure is logged and leaves the embedded subset off for the life of the
    // control.
    FUseEmbeddedSnomed = FrameworkConfig()->SnomedConfig()->GetUseEmbeddedCodes();
  } catch (...) {
    PassOnOutOfMemory();
    LogUpdateFailure();
  }
}

TSnomedControl::~TSnomedControl() = default;

QWidget* TSnomedControl::InnerWidget() const {
  switch (FCurrentControl) {
    case TSnomedControlKind::LookupCombo: return FC1;
    case TSnomedControlKind::SnomedLite: return FC2;
    case TSnomedControlKind::Drug: return FC3 ? FC3->Widget() : nullptr;
    case TSnomedControlKind::EmbeddedSubset: return FC4;
    case TSnomedControlKind::Allergy: return FC5 ? FC5->Widget() : nullptr;
    case TSnomedControlKind::None: break;
  }
  return nullptr;
}

// Tests in order of precedence, so drug mode wins when both modes are set. A logged failure in
// reading the settings or the local data ends in the look-up combo; None is never the answer.
TSnomedControlKind TSnomedControl::DesiredControl() {
  if (FMIMSDrug) return TSnomedControlKind::Drug;
  if (FMIMSAllergy) return TSnomedControlKind::Allergy;
  // The embedded subset, once chosen, answers the findings and procedures it holds, whatever the
  // server offers; everything else goes to SNOMED Lite or the server's look-up.
  const bool subsetHierarchy = FTopLevelConcept == TsmTopLevelConcept::tlClinicalFinding ||
                               FTopLevelConcept == TsmTopLevelConcept::tlProcedure;
  bool subsetUsable = false;
  try {
    subsetUsable = FUseEmbeddedSnomed && subsetHierarchy && EmbeddedSnomedLookup()->HaveData();
    if (subsetUsable) return TSnomedControlKind::EmbeddedSubset;
    if (FrameworkConfig()->SnomedConfig()->GetServerHasSnomedLite())
      return TSnomedControlKind::SnomedLite;
    if (SnomedLiteManager()->HaveData(TSnomedDBType::sdbMain)) return TSnomedControlKind::SnomedLite;
  } catch (...) {
    PassOnOutOfMemory();
    LogUpdateFailure();
  }
  // An empty subset finds nothing; the look-up combo at least asks the server.
  return TSnomedControlKind::LookupCombo;
}

void TSnomedControl::UpdateControl() { ApplyDesiredControl(DesiredControl()); }

void TSnomedControl::DestroyCurrent() {
  // Taken before the fields are cleared, as InnerWidget finds the widget through them.
  QWidget* inner = InnerWidget();
  FC3.reset();
  FC5.reset();
  FC1 = nullptr;
  FC2 = nullptr;
  FC4 = nullptr;
  if (inner) {
    inner->hide();
    // Deleted later, not at once: a choice in the inner control can run a handler that leads back
    // here, and the control must survive until its own code returns. Dropping the parent takes it
    // out of the host straight away.
    inner->deleteLater();
    inner->setParent(nullptr);
  }
  FCurrentControl = TSnomedControlKind::None;
}

void TSnomedControl::FireNewSelected() {
  if (OnNewSelected) OnNewSelected(this);
}

void TSnomedControl::ApplyDesiredControl(TSnomedControlKind kind) {
  // An unchanged kind keeps the control and its content, so the setters must hand a new value to
  // the existing control themselves.
  if (kind == FCurrentControl) return;
  TRef<IHL7CE> carried;
  if (FCurrentControl != TSnomedControlKind::None) {
    TRef<IHL7CE> current = CurrentConcept();
    // Copied before the old control goes. Text without an identifier is not carried, so words
    // typed freely are lost in a swap.
    if (current && !current->GetIdentifier().empty()) carried = CopiedCE(current);
  }
  DestroyCurrent();
  QWidget* made = nullptr;
  switch (kind) {
    case TSnomedControlKind::LookupCombo:
      FC1 = new TSnomedLookupCombo(this);
      FC1->SetTopLevelConcept(FTopLevelConcept);
      FC1->OnNewConcept = [this](QObject*) { FireNewSelected(); };
      made = FC1;
      break;
    case TSnomedControlKind::SnomedLite:
      FC2 = new TebSnomedLiteSelectionCombo(this);
      FC2->SetTopLevelConcept(FTopLevelConcept);
      FC2->SetChildofCodes(FChildOf);
      FC2->OnNewSelected = [this](QObject*) { FireNewSelected(); };
      made = FC2;
      break;
    case TSnomedControlKind::Drug:
    case TSnomedControlKind::Allergy: {
      const bool allergy = kind == TSnomedControlKind::Allergy;
      std::unique_ptr<IConceptSelectionCombo>& slot = allergy ? FC5 : FC3;
      slot = CreateDrugConceptCombo(allergy ? TDrugConceptKind::Allergy : TDrugConceptKind::Drug,
                                    FAllergyType, this);
      slot->SetOnNewSelected([this] { FireNewSelected(); });
      made = slot->Widget();
      break;
    }
    case TSnomedControlKind::EmbeddedSubset:
      FC4 = new TebSnomedSelectionCombo(this);
      FC4->SetProcedureCode(FTopLevelConcept == TsmTopLevelConcept::tlProcedure);
      FC4->OnNewConcept = [this](QObject*) { FireNewSelected(); };
      made = FC4;
      break;
    case TSnomedControlKind::None:
      break;
  }
  // Must be set before ShowConcept, which picks the control by it.
  FCurrentControl = kind;
  if (made) {
    layout()->addWidget(made);
    made->show();
  }
  if (carried) ShowConcept(carried);
}

void TSnomedControl::showEvent(QShowEvent* event) {
  if (FCurrentControl == TSnomedControlKind::None) UpdateControl();
  QWidget::showEvent(event);
}

void TSnomedControl::SetChildOf(const std::string& value) {
  FChildOf = value;
  UpdateControl();
  // Reaches a control that UpdateControl kept; one just made has the value already.
  if (FC2) FC2->SetChildofCodes(value);
}

void TSnomedControl::SetMIMSDrug(bool value) {
  FMIMSDrug = value;
  UpdateControl();
}

void TSnomedControl::SetMIMSAllergy(bool value) {
  FMIMSAllergy = value;
  UpdateControl();
}

void TSnomedControl::SetTopLevelConcept(TsmTopLevelConcept value) {
  // Stored before UpdateControl, because DesiredControl weighs the hierarchy: with the subset in
  // use, moving from findings to a hierarchy it does not hold swaps the combo.
  FTopLevelConcept = value;
  UpdateControl();
  if (FC1) FC1->SetTopLevelConcept(value);
  if (FC2) FC2->SetTopLevelConcept(value);
  if (FC4 && value != TsmTopLevelConcept::tlClinicalFinding) FC4->SetProcedureCode(true);
}

// May replace the inner control before answering, for instance when the settings have changed
// since; use ConceptAsShown where nothing must move.
TRef<IHL7CE> TSnomedControl::SelectedConcept() {
  UpdateControl();
  return CurrentConcept();
}

TRef<IHL7CE> TSnomedControl::CurrentConcept() {
  switch (FCurrentControl) {
    case TSnomedControlKind::LookupCombo: return FC1->SelectedConcept();
    case TSnomedControlKind::SnomedLite: return FC2->SelectedConcept();
    case TSnomedControlKind::Drug: return FC3->SelectedConcept();
    case TSnomedControlKind::EmbeddedSubset: return FC4->SelectedConcept();
    case TSnomedControlKind::Allergy: return FC5->SelectedConcept();
    case TSnomedControlKind::None: break;
  }
  return nullptr;
}

TRef<IHL7CE> TSnomedControl::ConceptAsShown() const {
  switch (FCurrentControl) {
    case TSnomedControlKind::LookupCombo: return CopiedCE(FC1->SelectedConcept());
    case TSnomedControlKind::SnomedLite: return FC2->ConceptAsShown();
    case TSnomedControlKind::Drug: return FC3->ConceptAsShown();
    case TSnomedControlKind::EmbeddedSubset: return CopiedCE(FC4->SelectedConcept());
    case TSnomedControlKind::Allergy: return FC5->ConceptAsShown();
    case TSnomedControlKind::None: break;
  }
  return CopiedCE(nullptr);
}

void TSnomedControl::SetSelectedConcept(const TRef<IHL7CE>& ce) {
  UpdateControl();
  ShowConcept(ce);
}

void TSnomedControl::ShowConcept(const TRef<IHL7CE>& ce) {
  switch (FCurrentControl) {
    case TSnomedControlKind::LookupCombo: FC1->SetNewCE(ce); break;
    case TSnomedControlKind::SnomedLite: FC2->SetNewCE(ce); break;
    case TSnomedControlKind::Drug: FC3->SetNewCE(ce); break;
    case TSnomedControlKind::EmbeddedSubset: FC4->SetNewCE(ce); break;
    case TSnomedControlKind::Allergy: FC5->SetNewCE(ce); break;
    case TSnomedControlKind::None: break;
  }
}

void TSnomedControl::Clear() {
  UpdateControl();
  // At most one of the five is set, as DestroyCurrent clears them all before a new one is made.
  if (FC1) FC1->clear();
  if (FC2) FC2->clear();
  if (FC3) FC3->Clear();
  if (FC4) FC4->clear();
  if (FC5) FC5->Clear();
}

// Does not choose a control, so nothing happens before the first one exists.
void TSnomedControl::SetFocus() {
  if (FC3) {
    FC3->SetFocus();
  } else if (FC5) {
    FC5->SetFocus();
  } else if (QWidget* inner = InnerWidget()) {
    inner->setFocus();
  }
}

}  // namespace halyard
