// The family-tree frame: the genogram of a family history beside the selected relative's
// properties and conditions, the list of relatives and the quick view of the family's
// conditions, with the commands that add and delete relatives and edit them in place.
#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "history/family/FamilyHistoryIntf.h"
#include "history/family/PedigreeBuilder.h"

class QAction;
class QCheckBox;
class QTabWidget;
class QLineEdit;
class QListWidget;
class QLabel;
class QPrinter;

namespace halyard {

class TGenogram;
class TebSnomedFragmentSelectionCombo;

// The frame's commands; each is enabled by FamilyTreeActionEnabled.
enum class TFamilyTreeAction {
  AddFamilyDetails,
  AddParents,
  AddBrother,
  AddSister,
  AddSon,
  AddDaughter,
  HotTrack,
  ShowSubText,
  Print,
  Import,
  Export,
  AddCondition,
  EditCondition,
  DeleteCondition,
  EditRelative,
  DeleteRelative,
  AssignQuickViewConditions,
  SelectAllConditions,
  SelectNoConditions,
  SelectNaturalFather,
  SelectNaturalMother,
  // "Add Condition ...": the rule and command of AddCondition; no control shows it.
  AddConditionEllipsis,
};

// What the enabling rules look at.
struct TFamilyTreeState {
  bool HasFamily = false;
  bool FamilyHasRelatives = false;
  bool HasSelected = false;
  bool SelectedIsProband = false;
  bool SelectedHasParents = false;
  int SelectedLevel = 0;
  bool HasSelectedCondition = false;
  int QuickViewRows = 0;
  int QuickViewSelected = 0;
  bool HasNaturalFather = false;
  bool HasNaturalMother = false;
};

bool FamilyTreeActionEnabled(TFamilyTreeAction action, const TFamilyTreeState& state);
const char* FamilyTreeActionCaption(TFamilyTreeAction action);

// The rows of the relatives and conditions lists, in the list boxes' small markup.
std::string RelativeToStr(int index, const TRef<IRelative>& relative);
std::string ConditionToStr(int index, const TRef<IClinicalGenomicChoice>& condition);
// The list markup as the HTML a QTextDocument reads.
std::string MarkupToHtml(const std::string& markup);

// What a relative's pane was given that the relative cannot keep: an age typed that is no
// number above 0 (none is kept), "Deceased" ticked while the relative holds no age at death or
// cause of death (the record keeps a death only so), a relationship typed and not chosen (the
// relative's sex is read back from a chosen relationship's code).
struct TRelativeNotKept {
  std::string Age;
  bool Deceased = false;
  bool RelationshipTyped = false;
};
// What is wrong, naming the field ("the age "about 40" is not a number above 0"); empty when
// the relative keeps everything its pane was given.
std::string RelativeNotKeptProblem(const TRelativeNotKept& entry, const TRef<IRelative>& relative);

class TfraFamilyTree : public QWidget {
 public:
  explicit TfraFamilyTree(QWidget* parent = nullptr);
  ~TfraFamilyTree() override;

  TRef<IFamilyHistory> FamilyHistory() const { return FFamilyHistory; }
  void SetFamilyHistory(const TRef<IFamilyHistory>& value);
  TRef<IRelative> SelectedRelative() const { return FSelectedRelative; }
  void SetSelectedRelative(const TRef<IRelative>& value);
  TRef<IClinicalGenomicChoice> SelectedCondition() const;
  void RefreshGenogram();
  void CreateAndDisplayGenogram();
  void SelectProband();
  void SelectByIdentity(const std::string& relativeID);
  void DisplayAll();
  TFamilyTreeState State() const;
  void UpdateActions();
  // Runs an action when it is enabled; answers whether it ran.
  bool Execute(TFamilyTreeAction action);
  QAction* Action(TFamilyTreeAction action) const { return FActions.at(action); }
  TGenogram& Genogram() const { return *FGenogram; }
  bool HotTrack() const { return FHotTrack; }

  // Commands.
  void AddParents();
  void AddSibling(bool brother);
  void AddChild(bool son);
  void DeleteRelatives();
  void ApplyQuickViewConditions();
  // Gives the selected relative each selected quick-view condition it does not have yet.
  void AssignQuickViewConditions();
  void ConditionChanged();
  // The condition dialog on a new condition, kept on OK; and on an existing one.
  void AddCondition();
  void EditCondition(const TRef<IClinicalGenomicChoice>& condition);
  void DeleteCondition();
  void EditSelectedRelative();
  void Import();
  // The EHR printer made current (a default-printer name: the session's default), the printer
  // dialog, the genogram printed; with a default-printer name the printer then current is
  // remembered for the session. A printer setting that cannot be applied is shown and nothing
  // is printed. Answers whether it printed.
  bool Print();
  // The printer dialog on the prepared printer; false when cancelled. Tests replace it.
  std::function<bool(QPrinter& printer)> ChoosePrinter;
  // Asked by Import when the imported proband's name differs from the kept one; Yes keeps it.
  std::function<bool(const std::string& question)> Confirm;
  // Asks for the starting family's counts; false when cancelled. Tests replace it.
  std::function<bool(struct TFamilyCounts& counts)> AskFamilyCounts;
  void AddFamilyDetails();

  QLineEdit* NameEdit() const { return edtSelectedRelativeName; }
  QLineEdit* AgeEdit() const { return edtAge; }
  QCheckBox* DeceasedCheck() const { return chkDeceased; }
  TebSnomedFragmentSelectionCombo* RelationshipCombo() const { return edRelative; }
  // The genogram's pop-up menu items, separators included.
  QList<QAction*> GenogramMenu() const;
  QAction* FamilySeparator() const { return N1; }
  QListWidget* Relatives() const { return lstRelatives; }
  QListWidget* Conditions() const { return lstConditions; }
  QListWidget* AllConditions() const { return lstAllConditions; }
  // Each relative, in the family's order, whose pane was given what it cannot keep:
  // "ID name: problem", a line each. A relative shown again shows what was typed for it.
  std::string RelativesNotKept() const;
  // The first such relative's ID, with its name and problem; false when there is none.
  bool FirstRelativeNotKept(std::string& id, std::string& name, std::string& problem) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The name edit's look: plain black on white while it has the focus.
  void StyleNameEdit(bool editing);
  void FillRelativesList();
  void FillConditionsList(const TRef<IClinicalGenomicChoices>& conditions);
  void UpdateRelativeItem(const TRef<IRelative>& relative);
  TRef<IRelative> NewRelative(const std::string& name, TRelativeGender gender);
  void SetBookmark();
  void SelectBookmark();
  void NameChanged();
  void AgeChanged();
  void RelativeRowClicked();
  void RelationshipChanged();
  // The selected relative's entry of FNotKept as its pane shows it now.
  TRelativeNotKept& NotKeptEntry();
  void ForgetKeptEntries();
  // The relatives in the family's order, the proband first.
  std::vector<TRef<IRelative>> FamilyInOrder() const;
  int LevelOf(const TRef<IRelative>& relative) const;

  TGenogram* FGenogram;
  QLineEdit* edtSelectedRelativeName;
  QLineEdit* edtAge;
  QCheckBox* chkDeceased;
  TebSnomedFragmentSelectionCombo* edRelative;
  QTabWidget* PgCtrlRelatives;
  QAction* N1;
  QWidget* FNamePanel = nullptr;
  QLabel* lblNaturalFather;
  QLabel* lblNaturalMother;
  QListWidget* lstConditions;
  QListWidget* lstRelatives;
  QListWidget* lstAllConditions;
  std::map<TFamilyTreeAction, QAction*> FActions;
  bool FSelectingRelative = false;
  bool FHotTrack = false;
  TRef<TPedigreeBuilder> FPedigreeBuilder;
  TRef<IFamilyHistory> FFamilyHistory;
  TRef<IRelative> FSelectedRelative;
  std::string FPreviousRelativeID;
  // By relative ID.
  std::map<std::string, TRelativeNotKept> FNotKept;
};

}  // namespace halyard
