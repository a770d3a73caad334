// The ICD-10-AM search dialog: a search box, a tree of the codes found whose codes open lazily
// onto their sub-codes, home, back and forward over the result trees viewed, and OK and Cancel.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "terminology/ebICDObjects.h"
#include "terminology_ui/BrowseHistory.h"
#include "terminology_ui/TermTreeModel.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QTreeView;

namespace halyard {

class TebButtons;
class TTermFormPlacement;

inline constexpr const char* kICDSearchCaption = "Search for a ICD 10 Code";
inline constexpr const char* kICDProcedureCaption = "Search for ICD-10-AM procedure code";
inline constexpr const char* kICDDiseaseCaption = "Search for ICD-10-AM disease code";
inline constexpr const char* kUnknownICDSearchType = "Unknown ICD search type";
inline constexpr const char* kUnknownSearchType = "Unknown search type";
// The settings section of the dialog's place and size.
inline constexpr const char* kICDSearchFormName = "frmICD10Search";

using TICDBrowsehistory = TBrowseHistory<TRef<IICDTreeData>, true>;
using TICDTreeModel = TTermTreeModel<IICDTreeData>;

class TfrmICD10Search : public QDialog {
 public:
  explicit TfrmICD10Search(QWidget* parent = nullptr);
  ~TfrmICD10Search() override;

  // True when closed with OK and a code selected; then its code and description. Otherwise both
  // empty.
  static bool SearchForICD10(std::string& icd10Code, std::string& description);
  static bool SearchForICDConcept(TTermSearchType searchType, TRef<IICDConcept>& icd10Concept);

  // The data of the selected row; null when none (or when it is not a code).
  TRef<IICDConcept> SelectedConcept() const;
  const TRef<IICDTreeData>& RootNode() const { return FRootNode; }
  void SetRootNode(TRef<IICDTreeData> value);
  TTermSearchType SearchType() const { return FSearchType; }
  // An unknown value raises "Unknown search type".
  void SetSearchType(TTermSearchType value);

  void Search();
  // Raises "Unknown ICD search type" for an unknown search type.
  void Home();
  void Previous();
  void Next();
  void UpdateActions();

  const TICDBrowsehistory& BrowseHistory() const { return FBrowseHistory; }
  QLineEdit* edSearch = nullptr;
  QCheckBox* cbProcedure = nullptr;
  QTreeView* VST = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QAction* actSearch = nullptr;
  QAction* actOK = nullptr;
  QAction* actCancel = nullptr;
  QAction* actNext = nullptr;
  QAction* actPrev = nullptr;
  QAction* actHome = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Showing restores the saved place and size; closing saves them.
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void ShowHistoryEntry(TRef<IICDTreeData> entry);

  TICDBrowsehistory FBrowseHistory;
  TRef<IICDTreeData> FRootNode;
  TTermSearchType FSearchType = TTermSearchType::icdUnspecified;
  TICDTreeModel* FModel = nullptr;
  std::unique_ptr<TTermFormPlacement> FPlacement;
};

}  // namespace halyard
