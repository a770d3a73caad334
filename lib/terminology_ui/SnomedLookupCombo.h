// The SNOMED CT look-up combo: an edit with a drop-down button in which the user types a term or
// a concept id; two seconds after typing pauses the concept cache counts the matches on a worker
// thread, and 1 to 100 of them drop down a tree of concepts (each expandable into its children)
// in a resizable popup. Bound to a CE field of an editing model, it loads, saves and validates it.
#pragma once

#include <QAbstractItemModel>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls_ui/HL7EditControls.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "terminology/ebSMTypes.h"

class QAction;

namespace halyard {


class TebSizeGrip;

inline constexpr int kSnomedLookupDelay = 2000;
inline constexpr int kSnomedLookupMaxResults = 100;
inline constexpr int kSnomedLookupDropDownWidth = 400;
inline constexpr int kSnomedLookupDropDownHeight = 300;
inline constexpr const char* kSearchReturnedResults = "Search returned %s results";
inline constexpr const char* kSnomedFieldUnassigned = "HL7 field unassigned";
inline constexpr const char* kTypeToSearchSnomed = "Type to search snomed";
inline constexpr const char* kSnomedIdentError = "SNOMED ident error ";
inline constexpr const char* kSnomedFieldRequiresValue = "SNOMED field requires value";

enum class TsncSearchMode { smFragment, smSearch };

// Concepts as rows: the top rows are the children of a root list, every row's children are
// fetched from its concept when the view first asks for them.
class TSnomedTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TSnomedTreeModel(QObject* parent = nullptr);
  ~TSnomedTreeModel() override;
  // Replaces every row; null empties the tree.
  void SetRoot(TRef<ISMTreeData> root);
  TRef<ISMConcept> ConceptAt(const QModelIndex& index) const;
  // The first loaded row whose concept has this id (no branch is fetched to find it).
  QModelIndex FindLoaded(const std::string& conceptID) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override { return 1; }
  QVariant data(const QModelIndex& index, int role) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct TNode;
  TNode* NodeOf(const QModelIndex& index) const;
  std::unique_ptr<TNode> FRoot;
};

// The tree of concepts a query finds.
class TSnomedVT : public QTreeView {
  Q_OBJECT
 public:
  explicit TSnomedVT(QWidget* parent = nullptr);
  // Created from the concept cache on first use.
  TRef<ISMQuery> SnomedQuery();
  void SetSnomedQuery(TRef<ISMQuery> query) { FSnomedQuery = std::move(query); }
  TsmTopLevelConcept TopLevelConcept();
  void SetTopLevelConcept(TsmTopLevelConcept value);
  std::string SearchTermOrID();
  void SetSearchTermOrID(const std::string& value);
  // An all-digit search string: that concept alone (an unknown id, on the server's error, an
  // empty tree); otherwise the search, with a placeholder row when nothing matches.
  void ExecuteSearch();
  TRef<ISMConcept> SelectedConcept() const;
  // "-1" when no row is selected.
  std::string SelectedConceptId() const;
  TSnomedTreeModel& Model() const { return *FModel; }

 private:
  TSnomedTreeModel* FModel;
  TRef<ISMQuery> FSnomedQuery;
};

class TSnomedLookupCombo;

// The drop-down: a frameless popup that keeps the keyboard focus in the combo, hands it the keys
// and closes on Escape, Backspace, a press outside, or when the application is deactivated.
class TSnomedTreePopup : public QFrame {
  Q_OBJECT
 public:
  TSnomedTreePopup(TSnomedLookupCombo& combo, TSnomedVT& tree);
  // Below the combo, or above it where the screen ends; kept on the screen.
  void PopupUnder(QWidget& control, QSize size);
  TebSizeGrip* SizeGrip() const { return FSizeGrip; }
  std::function<void()> OnClosed;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  TSnomedLookupCombo& FCombo;
  TebSizeGrip* FSizeGrip;
};

class TSnomedLookupCombo : public QLineEdit, public THL7ControlBinding {
  Q_OBJECT
 public:
  explicit TSnomedLookupCombo(QWidget* parent = nullptr);
  ~TSnomedLookupCombo() override;

  // Searches and drops the tree down.
  void DisplayLookup();
  // Keeps the popup's width for the next time and closes it (queued).
  void CloseLookup();
  bool IsOpen() const;
  // Shows a concept chosen elsewhere; no event.
  void SetNewCE(const TRef<IHL7CE>& ce);
  // Never null.
  const TRef<IHL7CE>& SelectedConcept() const { return FSelectedConcept; }
  // The tree's selected row becomes the concept (an empty one when there is none).
  void SelectConceptFromTree();

  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int value) { FDropDownWidth = value; }
  TsncSearchMode SearchMode() const { return FSearchMode; }
  void SetSearchMode(TsncSearchMode value) { FSearchMode = value; }
  bool NullAllowed() const { return FNullAllowed; }
  void SetNullAllowed(bool value) { FNullAllowed = value; }
  TsmTopLevelConcept TopLevelConcept() { return FVT->TopLevelConcept(); }
  void SetTopLevelConcept(TsmTopLevelConcept value) { FVT->SetTopLevelConcept(value); }
  std::string SearchTermOrID() { return FVT->SearchTermOrID(); }
  void SetSearchTermOrID(const std::string& value) { FVT->SetSearchTermOrID(value); }
  TRef<ISMQuery> SnomedQuery() { return FVT->SnomedQuery(); }
  void SetSnomedQuery(TRef<ISMQuery> query) { FVT->SetSnomedQuery(std::move(query)); }
  TSnomedVT& Tree() const { return *FVT; }
  TSnomedTreePopup* PopupWindow() const { return FPopup; }
  QTimer& AutoLookupTimer() { return FAutoLookupDelay; }
  // The typing pause (tests shorten it).
  void SetDelay(int milliseconds) { FAutoLookupDelay.setInterval(milliseconds); }
  // What the timer does: asks for a count of a changed text of more than three characters.
  void AutoLookupTick();
  // The count of the background search, on the main thread.
  void SearchCounted(std::int32_t count);

  void DoHL7Load() override;
  void DoHL7Save() override;
  void DoHL7Validation() override;

  std::function<void(QObject* sender)> OnNewConcept;
  std::function<void(QObject* sender)> OnButtonClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class TCountReceiver;
  friend class TSnomedTreePopup;
  void PopupClosed();
  void ClearConcept();

  TSnomedVT* FVT;
  TSnomedTreePopup* FPopup = nullptr;
  QAction* FButton;
  int FDropDownWidth = kSnomedLookupDropDownWidth;
  QTimer FAutoLookupDelay;
  TRef<IHL7CE> FSelectedConcept;
  TsncSearchMode FSearchMode = TsncSearchMode::smSearch;
  std::string FLastSearchText;
  bool FNullAllowed = false;
  std::shared_ptr<TCountReceiver> FCountReceiver;
};

}  // namespace halyard
