// The drug-database windows' installation.
#include "medication_ui/RegisterMedicationUI.h"

#include <QPointer>
#include <memory>
#include <utility>

#include "history_ui/pages/AllergyInteractionsIntf.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/RxPackIntf.h"
#include "medication/RegisterMedication.h"
#include "medication/ebQDInteractions.h"
#include "medication_ui/EHRMedicationSeams.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "medication_ui/UInteractionsDisplay.h"
#include "medication_ui/ebHelpForm.h"
#include "medication_ui/fraMedication.h"
#include "terminology_ui/DrugConceptCombos.h"

namespace halyard {

namespace {

// A drug or allergen search box as the concept control places it.
class TMIMSConceptCombo : public IConceptSelectionCombo {
 public:
  explicit TMIMSConceptCombo(TebMIMSSelectionCombo* combo) : FCombo(combo) {}
  QWidget* Widget() override { return FCombo; }
  void SetNewCE(const TRef<IHL7CE>& ce) override {
    if (FCombo) FCombo->SetNewCE(ce);
  }
  TRef<IHL7CE> SelectedConcept() override {
    return FCombo ? FCombo->SelectedConcept() : TRef<IHL7CE>(MakeRef<TDefaultCE>());
  }
  TRef<IHL7CE> ConceptAsShown() const override {
    return FCombo ? FCombo->ConceptAsShown() : TRef<IHL7CE>(MakeRef<TDefaultCE>());
  }
  void Clear() override {
    if (FCombo) FCombo->ResetSelection();
  }
  void SetFocus() override {
    if (FCombo) FCombo->setFocus();
  }
  void SetOnNewSelected(std::function<void()> handler) override {
    if (!FCombo) return;
    FCombo->OnNewSelected = [handler = std::move(handler)](QObject*) {
      if (handler) handler();
    };
  }

 private:
  QPointer<TebMIMSSelectionCombo> FCombo;
};

std::unique_ptr<IConceptSelectionCombo> CreateMIMSConceptCombo(TDrugConceptKind kind,
                                                               const std::string& allergyType,
                                                               QWidget* parent) {
  if (kind == TDrugConceptKind::Allergy) {
    auto* combo = new TebMIMSSelectionComboAllergy(parent);
    combo->SetAllergyType(allergyType);
    return std::make_unique<TMIMSConceptCombo>(combo);
  }
  return std::make_unique<TMIMSConceptCombo>(new TebMIMSSelectionComboDrug(parent));
}

}  // namespace

void RegisterMedicationUI() {
  RegisterMedication();
  SetDrugConceptComboFactory(CreateMIMSConceptCombo);
  SetInteractionsDisplayFactory(
      [](QWidget* parent) -> IInteractionsDisplay* { return new TInteractionsDisplay(parent); });
  // The allergy list's check: the drug database's, over the list its owner's callback gives
  // (the medication list's packs).
  SetAllergyInteractionCheckerFactory(
      [](const TRef<IInterface>& drugs, const TStringList* excludedDrugs,
         const TRef<IQDAllergies>& allergies) -> TRef<IAllergyInteractionChecker> {
        return MakeRef<TebMIMSAllergyInteractionChecker>(Supports<IRxPackList>(drugs),
                                                         excludedDrugs, allergies);
      });
  // The lists' full report: the help window, 600 by 800, with its buttons, over the window
  // that asked.
  SetInteractionsHTMLWindow(
      [](const std::string& caption, const std::string& html, QWidget* asker) {
        THelpForm::ShowDisplayHTMLWithBackground(html, "", 600, 800, true, caption, asker);
      });
  // The medication list's rows, by class name for the control grid.
  RegisterMedicationPanel();
  // The EHR edit form's medication lists.
  InstallEHRMedicationSeams();
}

}  // namespace halyard
