// The SNOMED CT search dialog: a search box (a concept id shows that concept alone), Procedure and
// Structured check boxes or a list of the top-level hierarchies, a tree of the concepts found that
// opens lazily onto narrower concepts, home, one level more general, back and forward, and OK and
// Cancel. A caller's query may be browsed with the search box hidden.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7SegmentViews.h"
#include "terminology/ebSMTypes.h"
#include "terminology_ui/BrowseHistory.h"
#include "terminology_ui/TermTreeModel.h"

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QTreeView;

namespace halyard {

class TebButtons;
class TTermFormPlacement;

inline constexpr const char* kSnomedSearchCaption = "Search for a Snomed Code";
inline constexpr const char* kSearchEntireHierarchy = "Search across entire snomed hierarchy";
inline constexpr const char* kUnknownTermSearchType = "Unknown Term Search Type";
// The settings section of the dialog's place and size.
inline constexpr const char* kSnomedSearchFormName = "frmSnomedSearch";

using TSMBrowseHistory = TBrowseHistory<TRef<ISMTreeData>, true>;
using TSMTreeModel = TTermTreeModel<ISMTreeData>;

// One concept as the root of a tree: its only child.
class TConceptHolder : public TebInterfacedObject, public virtual ISMTreeData {
 public:
  explicit TConceptHolder(TRef<ISMConcept> concept_) : FChild(std::move(concept_)) {}
  std::int32_t ChildCount() override { return 1; }
  std::string ConceptID() override { return "0"; }
  std::string DisplayString(bool) override { return "Not a Concept"; }
  TRef<ISMConcept> GetChildConcept(std::int32_t) override { return FChild; }
  bool isLeaf() override { return false; }

 private:
  TRef<ISMConcept> FChild;
};

class TfrmSnomedSearch : public QDialog {
 public:
  explicit TfrmSnomedSearch(QWidget* parent = nullptr);
  ~TfrmSnomedSearch() override;

  // Each is true only when closed with OK on a concept (never the "not found" placeholder).
  static bool SearchForSnomed(std::string& snomedCode, std::string& description,
                              bool showTopLevelConcepts);
  static bool SearchForSnomed(TRef<ISMConcept>& snomedCode, bool showTopLevelConcepts);
  static bool SearchForSnomedConcept(TsmTopLevelConcept topLevelConcept,
                                     TRef<ISMConcept>& snomedConcept,
                                     const std::string& defaultSearchText);
  // Raises EHL7ParameterError "Unknown Term Search Type" for a value outside the three.
  static bool SearchForSnomedConcept(TTermSearchType searchType, TRef<ISMConcept>& snomedConcept,
                                     const std::string& defaultSearchText);
  static bool SearchForSnomedConcept(TRef<ISMQuery> query, TRef<ISMConcept>& snomedConcept,
                                     bool allowSearchText);
  static bool SearchForSnomedCodes(const std::string& terminologyQuery,
                                   TRef<ISMConcept>& concept_, bool allowTextSearch,
                                   bool minimalSet);

  // The set-ups the class functions make before showing the form.
  void SetUpSearchType(TTermSearchType searchType);
  void SetUpQuery(TRef<ISMQuery> query, bool allowSearchText);

  TRef<ISMTreeData> SelectedConcept() const;
  // "-1" when no row is selected.
  std::string SelectedConceptID() const;
  // The selected row's concept; null for none and for the placeholder.
  TRef<ISMConcept> ChosenConcept() const;
  const TRef<ISMTreeData>& RootNode() const { return FRootNode; }
  void SetRootNode(TRef<ISMTreeData> value);
  TsmTopLevelConcept SearchType() const { return FSearchType; }
  void SetSearchType(TsmTopLevelConcept value);
  bool HideSearchText() const { return FHideSearchText; }
  void SetHideSearchText(bool value);
  bool TopLevelConceptsVisible() const { return FTopLevelConceptsVisible; }
  void SetTopLevelConceptsVisible(bool value);
  QComboBox* TopLevelComboBox() const { return FTopLevelComboBox; }

  void Search();
  void Home();
  void ZoomOut();
  void Previous();
  void Next();
  void UpdateActions();
  // What showing the form does once its window is up: the search, unless the box is visible and
  // blank.
  void SearchOnShow();

  const TSMBrowseHistory& BrowseHistory() const { return FBrowseHistory; }
  QLineEdit* edSearch = nullptr;
  QCheckBox* cbProcedure = nullptr;
  QCheckBox* cbStructured = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QToolButton* SpeedButton5 = nullptr;
  QTreeView* VST = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QAction* actSearch = nullptr;
  QAction* actOK = nullptr;
  QAction* actCancel = nullptr;
  QAction* actNext = nullptr;
  QAction* actPrev = nullptr;
  QAction* actHome = nullptr;
  QAction* actZoomout = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Showing restores the saved place and size; closing saves them and writes the user settings
  // store to its file.
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void ShowHistoryEntry(TRef<ISMTreeData> entry);
  static bool Run(TfrmSnomedSearch& form, TRef<ISMConcept>& concept_);

  TSMBrowseHistory FBrowseHistory;
  bool FHideSearchText = false;
  TRef<ISMQuery> FpassedInQuery;
  TRef<ISMTreeData> FRootNode;
  TsmTopLevelConcept FSearchType = TsmTopLevelConcept::tlNull;
  bool FTopLevelConceptsVisible = false;
  TStringList FTopLevelConcepts;
  QComboBox* FTopLevelComboBox = nullptr;
  QHBoxLayout* FBar = nullptr;
  TSMTreeModel* FModel = nullptr;
  bool FShownOnce = false;
  std::unique_ptr<TTermFormPlacement> FPlacement;
};

}  // namespace halyard
