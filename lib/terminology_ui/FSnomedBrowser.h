// The SNOMED CT explorer: searches, the top-level concepts, a concept's inheritance tree,
// parents, synonyms, ICD-10-AM mapping, word equivalents and short canonical form, the attribute
// tree of the concept selected, a query box whose queries are kept in the user's history file,
// back and forward over the trees viewed, and the export of a branch as a value-set message. As a
// picker it returns the concept selected.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "terminology/ebSMObjects.h"
#include "terminology_ui/BrowseHistory.h"
#include "terminology_ui/TermTreeModel.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStatusBar;
class QTreeView;

namespace halyard {

class TebButtons;
class TTermFormPlacement;

inline constexpr const char* kSnomedExplorerCaption = "Snomed Explorer";
inline constexpr const char* kSearchHistoryFileName = "SearchHistory.txt";
// The settings section of the window's place and size.
inline constexpr const char* kSnomedExplorerFormName = "frmSnomed";
// The width of the query history's drop-down while it is closed.
inline constexpr int kHistoryClosedWidth = 21;

// The HL7-to-ADL conversion form, run modally with the window given as owner; installed by the
// subsystem that has it. Without one the browser's "HL7 to ADL" is disabled.
using THL7ToADLFormRunner = std::function<void(QWidget* owner)>;
void SetHL7ToADLFormRunner(THL7ToADLFormRunner runner);

// Asked once per row while a branch is written: false stops the export.
using TBranchProgress = std::function<bool(std::int32_t rowsDone)>;

// The value-set message of `top` and every concept below it (children fetched as met), pre-order:
// an MSH of type "ZTV", then per concept ZTV TreeID, Parent_ID (its own id for `top`), Level and
// Code. Empty when `progress` said stop.
std::string BuildBranchMessage(const TRef<ISMConcept>& top, const TBranchProgress& progress = {});

class TfrmSnomed : public QDialog {
 public:
  // Creating restores the saved place and size; closing saves them.
  explicit TfrmSnomed(QWidget* parent = nullptr);
  // Clears the concept cache, as "Clear cache" does.
  ~TfrmSnomed() override;

  // True with the selected concept's id only when closed with OK on a row; else false and "".
  static bool LookupSnomedCode(std::string& conceptID);

  // "-1" when no row is selected.
  std::string SelectedConceptID() const;
  TRef<ISMConcept> SelectedConcept() const;
  const TRef<ISMTreeData>& RootNode() const { return FRootNode; }
  void SetRootNode(TRef<ISMTreeData> value);
  void SetPropertiesRootNode(TRef<ISMTreeData> value);
  void DisplayConcept(TRef<ISMConcept> concept_);
  void ClearChildWindows();
  // The user's query history, from DataHome()/"SearchHistory.txt".
  static std::string SearchHistoryFileName();
  void LoadSearchHistoryFile();

  // The actions behind the buttons; the input-box ones take their text.
  void Search(const std::string& text);
  void TopLevelConcepts();
  void ClearCache();
  void BuildTree();
  void ShowChildren();
  void LoincToSnomed(const std::string& loinc);
  void AllParents();
  std::string SynonymText();
  std::string SnomedToICD10Text();
  std::string WordEquivalentsText(const std::string& word);
  void ShortCanonicalForm();
  void Previous();
  void Next();
  // Enter in the query box.
  void RunQuery();
  // Writes the branch to `fileName`; false (nothing written) when cancelled.
  bool ExportBranchTo(const std::string& fileName, const TBranchProgress& progress = {});
  void ConceptClicked();
  void AreaChanged();
  void SelectAllAttributes();
  void UpdateActions();

  const TBrowseHistory<TRef<ISMTreeData>, false>& BrowseHistory() const { return FBrowseHistory; }

  QTreeView* VST = nullptr;
  QTreeView* vstProperties = nullptr;
  QListWidget* lbChoices = nullptr;
  QListWidget* clOptions = nullptr;
  QComboBox* cbArea = nullptr;
  QCheckBox* cbDefining = nullptr;
  QCheckBox* cbConceptAtRoot = nullptr;
  QCheckBox* cbcanonical = nullptr;
  QCheckBox* cbRecursiveAttributes = nullptr;
  QCheckBox* cbMinimal = nullptr;
  // The query panel: the prompt, the query box and the history, which dropped down covers the
  // box (the panel's width less the prompt's) and closed is kHistoryClosedWidth wide.
  QWidget* pnlSearch = nullptr;
  QLabel* pnlSnomed = nullptr;
  QLineEdit* edQuery = nullptr;
  QComboBox* cbHistory = nullptr;
  QStatusBar* sbMain = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QAction *actClose = nullptr, *actSearch = nullptr, *actConcepts = nullptr,
          *actClearCache = nullptr, *actBuildTree = nullptr, *actShowChildren = nullptr,
          *actLoincToSnomed = nullptr, *actAllParents = nullptr, *actSynonym = nullptr,
          *actSnomedToICD10 = nullptr, *actICD10Search = nullptr, *actWordEquivalents = nullptr,
          *actShortCanonical = nullptr, *actHL7ToADL = nullptr, *actBack = nullptr,
          *actNext = nullptr, *actExportBranch = nullptr, *actCanonical = nullptr,
          *actOK = nullptr, *actCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void ShowView(TRef<ISMTreeData> view);
  void SetQueryError(const QString& message);
  void AddToHistory(const std::string& text);
  void ExportBranch();

  TRef<ISMTreeData> FRootNode;
  TRef<ISMTreeData> FPropertiesRootNode;
  TBrowseHistory<TRef<ISMTreeData>, false> FBrowseHistory;
  TTermTreeModel<ISMTreeData>* FModel = nullptr;
  TTermTreeModel<ISMTreeData>* FPropertiesModel = nullptr;
  std::unique_ptr<TTermFormPlacement> FPlacement;
};

}  // namespace halyard
