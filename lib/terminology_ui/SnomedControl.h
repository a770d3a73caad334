// The composite concept control the clinical editors place: it holds one inner look-up control
// and picks it from the settings and its mode. A drug or allergy mode shows the drug database's
// combo; otherwise the embedded subset's combo when "USE_EMBEDDED" is on, the subset has rows and
// the hierarchy is findings or procedures; otherwise a server with SNOMED Lite
// ("SERVER_SNOMEDLITE"), or a local database with data, gives the SNOMED Lite combo, else the
// look-up combo with its tree.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "controls_ui/ebSelectionBox.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "terminology/ebSMTypes.h"

namespace halyard {

class IConceptSelectionCombo;
class ISMLookup;
class TebSnomedLiteSelectionCombo;
class TSnomedLookupCombo;

// A selection combo over the embedded subset, filtered in memory on every change.
class TebSnomedSelectionCombo : public TebSelectionComboBase {
  Q_OBJECT
 public:
  explicit TebSnomedSelectionCombo(QWidget* parent = nullptr);
  bool ProcedureCode() const { return FProcedureCode; }
  void SetProcedureCode(bool value) { FProcedureCode = value; }
  // Adds the concept to the subset when it is missing (so a stored concept stays selectable)
  // and shows it; no event.
  void SetNewCE(const TRef<IHL7CE>& ce);
  // Never null.
  const TRef<IHL7CE>& SelectedConcept() const { return FSelectedConcept; }
  void SetSelectedConcept(const TRef<IHL7CE>& ce);
  // The highlighted row's synonym.
  std::string GetStatusText(int index) override;
  void ResetSelection() override;
  std::function<void(QObject* sender)> OnNewConcept;

 protected:
  void TextChanged() override;

 private:
  // The shared subset with this combo's procedure flag and filter applied.
  TRef<ISMLookup> Lookup();
  void ItemSelected();

  TRef<IHL7CE> FSelectedConcept;
  bool FProcedureCode = false;
};

enum class TSnomedControlKind {
  None = 0,
  LookupCombo = 1,
  SnomedLite = 2,
  Drug = 3,
  EmbeddedSubset = 4,
  Allergy = 5
};

class TSnomedControl : public QWidget {
  Q_OBJECT
 public:
  explicit TSnomedControl(QWidget* parent = nullptr);
  ~TSnomedControl() override;

  // Chooses the inner control the settings and the mode want and shows it; a concept with an
  // identifier is carried over to a new inner control.
  void UpdateControl();
  TSnomedControlKind CurrentControl() const { return FCurrentControl; }
  QWidget* InnerWidget() const;
  TSnomedLookupCombo* LookupCombo() const { return FC1; }
  TebSnomedLiteSelectionCombo* SnomedLiteCombo() const { return FC2; }
  TebSnomedSelectionCombo* SubsetCombo() const { return FC4; }

  bool UseEmbeddedSnomed() const { return FUseEmbeddedSnomed; }
  const std::string& ChildOf() const { return FChildOf; }
  void SetChildOf(const std::string& value);
  bool MIMSDrug() const { return FMIMSDrug; }
  void SetMIMSDrug(bool value);
  bool MIMSAllergy() const { return FMIMSAllergy; }
  void SetMIMSAllergy(bool value);
  // Handed to the allergy combo when it is made.
  void SetAllergyType(const std::string& value) { FAllergyType = value; }
  TsmTopLevelConcept TopLevelConcept() const { return FTopLevelConcept; }
  void SetTopLevelConcept(TsmTopLevelConcept value);
  // Null without an inner control.
  TRef<IHL7CE> SelectedConcept();
  // The concept the inner control shows, as a copy (an empty one without an inner control):
  // no inner control is made or replaced and none is changed.
  TRef<IHL7CE> ConceptAsShown() const;
  void SetSelectedConcept(const TRef<IHL7CE>& ce);
  void Clear();
  void SetFocus();
  // A concept chosen in any inner control.
  std::function<void(QObject* sender)> OnNewSelected;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TSnomedControlKind DesiredControl();
  void ApplyDesiredControl(TSnomedControlKind kind);
  void DestroyCurrent();
  void FireNewSelected();
  TRef<IHL7CE> CurrentConcept();
  void ShowConcept(const TRef<IHL7CE>& ce);

  std::string FChildOf;
  bool FUseEmbeddedSnomed = false;
  TSnomedControlKind FCurrentControl = TSnomedControlKind::None;
  bool FMIMSDrug = false;
  bool FMIMSAllergy = false;
  std::string FAllergyType;
  TsmTopLevelConcept FTopLevelConcept = TsmTopLevelConcept::tlClinicalFinding;
  TSnomedLookupCombo* FC1 = nullptr;
  TebSnomedLiteSelectionCombo* FC2 = nullptr;
  std::unique_ptr<IConceptSelectionCombo> FC3;
  TebSnomedSelectionCombo* FC4 = nullptr;
  std::unique_ptr<IConceptSelectionCombo> FC5;
};

}  // namespace halyard
