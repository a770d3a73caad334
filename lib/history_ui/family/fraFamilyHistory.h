// One row of a list of family-history findings: a SNOMED CT finding observed in a relative,
// whether it is absent, notes, the age at onset and, for a cause of death, the age at death. The
// row loads from a finding of a record and hands its values to the list as HL7 values.
#pragma once

#include <QFrame>

#include <functional>
#include <string>

#include "controls_ui/ebFramePanel.h"
#include "history/model/ebPastHistory.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace halyard {

class IOBX;
class THL7RichText;
class TSnomedControl;
class TebSnomedFragmentSelectionCombo;

inline constexpr const char* kFamilyHistoryPanelClass = "TebFamilyHistoryPanel";

// The presence of a finding as a coded element: "Definitely not present" or "Known Present".
TRef<IHL7CE> FamilyHistoryFindingContext(bool notPresent);
// Whether a finding's specific context says it is absent: the SNOMED CT code 410594000, or
// "at0016" in "HL7V2-VMR.v1" (also under that name's hash code).
bool FamilyHistoryFindingAbsent(const TRef<IHL7CE>& specificContext);
// A row is valid when its finding has an identifier and a text.
bool FamilyHistoryFindingValid(const TRef<IHL7CE>& finding);

class TfrFamilyHistory : public QFrame {
 public:
  static constexpr int kCollapsedHeight = 32;
  static constexpr int kExpandedHeight = 140;

  explicit TfrFamilyHistory(QWidget* parent = nullptr);
  ~TfrFamilyHistory() override;

  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool value);
  void ResizeDisplay(bool collapsed);
  // The age-at-death edit shows exactly while "Cause of Death" is checked and the row expanded.
  void UpdateDisplay();
  void ReadExistingdata(const TRef<ICENSnomedFamilyHistoryContextObject>& context);
  // The expand and collapse buttons.
  void ExpandClicked();
  void CollapseClicked();
  // Told whenever the frame takes a new height (also while it is not shown yet).
  std::function<void()> OnHeightChanged;

  TSnomedControl* edSMCode;
  QCheckBox* cbNotPresent;
  QLabel* lbRelative;
  TebSnomedFragmentSelectionCombo* edRelative;
  QCheckBox* cbCauseofDeath;
  QLabel* lbAgedeath;
  QLineEdit* edAgeDeath;
  QLabel* lbAgeOnset;
  QLineEdit* edAgeOnset;
  QLabel* lbNotes;
  THL7RichText* edNotes;
  QToolButton* imgCollapsed;
  QToolButton* imgExpanded;

 private:
  void NotPresentChanged();
  void FocusMoved(QWidget* from, QWidget* to);

  bool FExpanded = false;
  QMetaObject::Connection FFocusConnection;
};

class TebFamilyHistoryPanel : public TebFramePanel {
 public:
  explicit TebFamilyHistoryPanel(QWidget* parent = nullptr);

  TfrFamilyHistory* Frame() const { return FFrame; }
  void Initialise() override;
  bool isValid() override;
  void ManualFocus() override;

  void ReadExistingdata(const TRef<ICENSnomedFamilyHistoryContextObject>& context);
  // OBX-2 "CE" and the finding in the first repetition of OBX-5.
  void CompleteValueOBX(const TRef<IOBX>& obx);
  TRef<IHL7CE> Diagnosis();
  TRef<IHL7CE> FindingContext();
  bool HaveNotes(std::string& notesFreeText);
  bool HaveSpecificRelative(TRef<IHL7CE>& relative);
  bool Expanded() const { return FFrame && FFrame->Expanded(); }
  void SetExpanded(bool value);

 private:
  TfrFamilyHistory* FFrame = nullptr;
};

// Registers TebFamilyHistoryPanel with the control grid under its class name.
void RegisterFamilyHistoryPanel();

}  // namespace halyard
