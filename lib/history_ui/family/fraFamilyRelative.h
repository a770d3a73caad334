// The relative editor: one relative's name, relationship and conditions in a frame that
// collapses to its first line while the relative has no conditions, and the control-grid row
// that hosts it.
#pragma once

#include <QFrame>

#include <functional>

#include "controls_ui/ebControlGrid.h"
#include "history/family/FamilyHistoryIntf.h"

class QAction;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace halyard {

class TebSnomedFragmentSelectionCombo;

inline constexpr int kFamilyRelativeCollapsedHeight = 33;
inline constexpr int kFamilyRelativeExpandedHeight = 134;
inline constexpr const char* kFamilyRelativePanelClass = "TebFamilyRelativePanel";

class TfrFamilyRelative : public QFrame {
 public:
  explicit TfrFamilyRelative(QWidget* parent = nullptr);
  // Tells the relative it is no longer edited here.
  ~TfrFamilyRelative() override;

  TRef<IRelative> Relative() const { return FRelative; }
  void SetRelative(const TRef<IRelative>& value);

  // The condition commands; each does nothing without a relative (and the last two without a
  // selected condition).
  void AddClinicalGenomicChoice();
  void EditCurrentClinicalGenomicChoice();
  void DeleteCurrentClinicalGenomicChoice();
  TRef<IClinicalGenomicChoice> SelectedClinicalObservation() const {
    return FSelectedClinicalObservation;
  }

  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool value) { ResizeDisplay(!value); }
  void ResizeDisplay(bool collapsed);
  // Told after every change of height (the hosting row takes it).
  std::function<void(TfrFamilyRelative&)> OnResize;
  // A name that is not blank and a relationship with identifier, text and coding system.
  bool isValid();
  void UpdateActions();

  QLineEdit* NameEdit() const { return edRelativeName; }
  TebSnomedFragmentSelectionCombo* RelationshipCombo() const { return edRelative; }
  QTreeWidget* ConditionList() const { return grdConditionList; }
  QAction* AddAction() const { return actAddCondition; }
  QAction* EditAction() const { return actEditCondition; }
  QAction* DeleteAction() const { return actDeleteCondition; }
  // The condition of a list row (null for none).
  static TRef<IClinicalGenomicChoice> ChoiceOf(QTreeWidgetItem* item);

 private:
  QTreeWidgetItem* AddNode(const TRef<IClinicalGenomicChoice>& choice);
  void ListChanged();
  void SortList();

  TRef<IRelative> FRelative;
  TRef<IClinicalGenomicChoice> FSelectedClinicalObservation;
  bool FExpanded = false;
  QLineEdit* edRelativeName;
  TebSnomedFragmentSelectionCombo* edRelative;
  QTreeWidget* grdConditionList;
  QAction* actAddCondition;
  QAction* actEditCondition;
  QAction* actDeleteCondition;
};

class TebFamilyRelativePanel : public TebControlPanel {
 public:
  explicit TebFamilyRelativePanel(QWidget* parent = nullptr);

  void Initialise() override;
  bool isValid() override;
  void ManualFocus() override;

  TfrFamilyRelative* Frame() const { return FFrame; }
  TRef<IRelative> Relative() const;
  void SetRelative(const TRef<IRelative>& value);
  bool Expanded() const;
  void SetExpanded(bool value);
  TRef<IClinicalGenomicChoice> SelectedClinicalObservation() const;
  void AddClinicalGenomicChoice();
  void EditCurrentClinicalGenomicChoice();
  void DeleteCurrentClinicalGenomicChoice();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TfrFamilyRelative* FFrame = nullptr;
};

// Registers "TebFamilyRelativePanel" with the control grids.
void RegisterFamilyRelativePanel();

}  // namespace halyard
