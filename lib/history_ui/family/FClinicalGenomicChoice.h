// The condition dialog: one condition of a relative (the observed finding, whether it is absent,
// whether it caused death, the age at onset and the genetic loci), and the way the family
// windows run it.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "history/family/FamilyHistoryIntf.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace halyard {

class TSnomedControl;
class TTypedTermGuard;

inline constexpr const char* kClinicalGenomicChoiceCaption = "Clinical Genomic Choice";
inline constexpr const char* kAddConditionCaption = "Add New Condition";
inline constexpr const char* kEditConditionCaption = "Edit Condition";
inline constexpr const char* kConditionNeedsTerm = "Choose the condition's term from the list";

// Identifier, text and coding system all present: what a chosen concept needs to be kept.
bool ConceptIsComplete(const TRef<IHL7CE>& ce);
// Whether the age at onset as typed is kept: empty, or a finite number of 0 or more (0, as a
// condition without an age shows, is none). Anything else would be stored as none.
bool ConditionAgeKept(const std::string& text);
// The lines that are not empty after trimming, in their order.
std::vector<std::string> KeptLociLines(const std::vector<std::string>& lines);
// A number in its shortest plain form ("45", "45.5"); the fixed regional profile's ".".
std::string DecimalText(double value);
// The text read as a decimal number; 0 when it does not read.
double ReadDecimal(const std::string& text);

class TfrmClinicalGenomicChoice : public QDialog {
 public:
  // Loads the condition into the controls; an unassigned condition fails with
  // "Assertion failure".
  TfrmClinicalGenomicChoice(QWidget* owner, const TRef<IClinicalGenomicChoice>& choice);
  ~TfrmClinicalGenomicChoice() override;

  // Writes the controls back into the condition being edited and returns it.
  TRef<IClinicalGenomicChoice> ClinicalGenomicChoice();
  // Loads the controls; null clears them.
  void SetClinicalGenomicChoice(const TRef<IClinicalGenomicChoice>& value);

  // "Not Present" clicked: checking clears the cause of death, the age and the loci; the three
  // are enabled exactly while it is unchecked.
  void NegationChanged();
  bool OkEnabled();
  // Why OK is disabled, naming a condition typed with no term chosen, then an age at onset that
  // is not kept; empty when it is enabled.
  std::string OkRefusal();
  void UpdateActions();

  TSnomedControl* Observation() const { return edSMClinicalObservation; }
  QCheckBox* NegationCheck() const { return chkNegationIndicator; }
  QCheckBox* CauseOfDeathCheck() const { return chkCauseOfDeath; }
  QLineEdit* AgeEdit() const { return edDataEstimatedAge; }
  QPlainTextEdit* LociMemo() const { return mmoGeneticLoci; }
  QPushButton* OkButton() const { return FOkButton; }
  // Says, under the observation, why OK is disabled.
  QLabel* OkRefusalLabel() const { return lbOkRefusal; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TRef<IClinicalGenomicChoice> FClinicalGenomicChoice;
  TSnomedControl* edSMClinicalObservation;
  QLabel* lbOkRefusal;
  TTypedTermGuard* FTypedTerm;
  QCheckBox* chkNegationIndicator;
  QCheckBox* chkCauseOfDeath;
  QLineEdit* edDataEstimatedAge;
  QPlainTextEdit* mmoGeneticLoci;
  QPushButton* FOkButton;
  QAction* actOK;
  QTimer* FUpdateTimer;
};

// Runs the dialog (modal); true when it ended with OK. Tests replace it.
using TClinicalGenomicChoiceRunner = std::function<bool(TfrmClinicalGenomicChoice& dialog)>;
void SetClinicalGenomicChoiceRunner(TClinicalGenomicChoiceRunner runner);

// Edits `choice` in the dialog under `caption`; on OK the dialog's values are written into it
// and the answer is true, otherwise the choice is left as it was. The dialog is freed either way.
bool EditClinicalGenomicChoice(QWidget* owner, const TRef<IClinicalGenomicChoice>& choice,
                               const std::string& caption);

}  // namespace halyard
