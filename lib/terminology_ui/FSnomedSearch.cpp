/*
 * Runs a modal dialog that finds a SNOMED CT concept and hands it back to the caller. The static
 * entry points build a form on the stack, narrow it by concept type, list or ready-made query, and
 * end in Run, which executes it and reads the choice. Searches, Home and Up all end in
 * SetRootNode, which fills the tree and records the view in the browse history; Back and Forward
 * replay recorded views without recording them again. Configuration has to come before Run,
 * because the first showing may start a search by itself.
 */
#include "terminology_ui/FSnomedSearch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls_ui/ebButtons.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "terminology/ebSMObjects.h"
#include "terminology/ebSMQueries.h"
#include "terminology/ebTerminologyParser.h"
#include "terminology_ui/TermSearchForms.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Blue marks a concept whose status is not current and wins over selection, so such a row stays
// blue when selected. Rows that are not concepts fall through to plain white or black.
QColor SnomedColour(ISMTreeData& data, bool selected) {
  TRef<ISMConcept> concept_ = Supports<ISMConcept>(TRef<ISMTreeData>(&data));
  if (concept_ && concept_->ConceptStatus() != TComponentStatus::csCurrent) return Qt::blue;
  return selected ? Qt::white : Qt::black;
}

}  // namespace

// The widgets and model exist before any signal is connected or event filter installed, since the
// handlers use them without null checks.
TfrmSnomedSearch::TfrmSnomedSearch(QWidget* parent)
    : QDialog(parent),
      FPlacement(std::make_unique<TTermFormPlacement>(*this, kSnomedSearchFormName, true)) {
  setWindowTitle(kSnomedSearchCaption);
  resize(594, 335);
  actSearch = new QAction("Search", this);
  actZoomout = new QAction("Up", this);
  actHome = new QAction("Home", this);
  actPrev = new QAction("Back", this);
  actNext = new QAction("Forward", this);
  actOK = new QAction("&OK", this);
  actCancel = new QAction("&Cancel", this);
  actSearch->setToolTip("Perform search");
  actOK->setToolTip("Select this code");
  actNext->setToolTip("Look at next search");
  actPrev->setToolTip("Go back to last search");
  actHome->setToolTip("Look at top level concepts");
  actZoomout->setToolTip("Go to more general level");

  auto* top = new QWidget(this);
  top->setFixedHeight(49);
  FBar = new QHBoxLayout(top);
  edSearch = new QLineEdit(top);
  edSearch->setObjectName("edSearch");
  edSearch->setFixedWidth(249);
  edSearch->setToolTip("Type words to search for");
  FBar->addWidget(edSearch);
  SpeedButton1 = ActionButton(top, actSearch);
  SpeedButton5 = ActionButton(top, actZoomout);
  SpeedButton4 = ActionButton(top, actHome);
  SpeedButton2 = ActionButton(top, actPrev);
  SpeedButton3 = ActionButton(top, actNext);
  for (QToolButton* button : {SpeedButton1, SpeedButton5, SpeedButton4, SpeedButton2, SpeedButton3})
    FBar->addWidget(button);
  cbProcedure = new QCheckBox("Procedure", top);
  cbStructured = new QCheckBox("Structured", top);
  cbStructured->setChecked(true);
  FBar->addWidget(cbProcedure);
  FBar->addWidget(cbStructured);
  FBar->addStretch();

  VST = new QTreeView(this);
  VST->setObjectName("VST");
  FModel = new TSMTreeModel(true, SnomedColour, this);
  SetUpTermTree(VST, FModel);

  ebButtons1 = NewOKCancelBar(this, actOK, actCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(top);
  layout->addWidget(VST, 1);
  layout->addWidget(ebButtons1);

  // Name and code pairs. The combo box is filled from this list in the same order, so its index
  // can be used to look up the code in Search.
  GetTopLevelConcepts(FTopLevelConcepts);

  connect(actSearch, &QAction::triggered, this, [this] { RunTermAction([this] { Search(); }); });
  connect(actHome, &QAction::triggered, this, [this] { RunTermAction([this] { Home(); }); });
  connect(actZoomout, &QAction::triggered, this, [this] { RunTermAction([this] { ZoomOut(); }); });
  connect(actPrev, &QAction::triggered, this, [this] { RunTermAction([this] { Previous(); }); });
  connect(actNext, &QAction::triggered, this, [this] { RunTermAction([this] { Next(); }); });
  connect(actOK, &QAction::triggered, this, [this] {
    if (actOK->isEnabled()) accept();
  });
  connect(actCancel, &QAction::triggered, this, &QDialog::reject);
  connect(edSearch, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  // The selection model belongs to the model set on the view, so this connection has to follow
  // SetUpTermTree; a later setModel would leave it attached to the old one.
  connect(VST->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { UpdateActions(); });
  edSearch->installEventFilter(this);
  VST->installEventFilter(this);
  // Sets the starting state: with no text typed and no row selected, Search and OK are disabled.
  UpdateActions();
}

TfrmSnomedSearch::~TfrmSnomedSearch() = default;

TRef<ISMTreeData> TfrmSnomedSearch::SelectedConcept() const {
  const QModelIndexList rows = VST->selectionModel()->selectedIndexes();
  return rows.isEmpty() ? nullptr : FModel->DataAt(rows.first());
}

// Yields "-1" when no row is selected. The row reporting that nothing matched carries the same id,
// so callers treat both cases alike.
std::string TfrmSnomedSearch::SelectedConceptID() const {
  TRef<ISMTreeData> selected = SelectedConcept();
  return selected ? selected->ConceptID() : "-1";
}

// The stricter form of SelectedConcept: null for no selection, for a node that is not a concept,
// and for a concept with id "-1". OK and Run both rely on it, so a placeholder can't be returned
// as a choice.
TRef<ISMConcept> TfrmSnomedSearch::ChosenConcept() const {
  TRef<ISMConcept> concept_ = Supports<ISMConcept>(SelectedConcept());
  if (!concept_ || concept_->ConceptID() == "-1") return nullptr;
  return concept_;
}

// Shows a new result and records it in the history. A null or childless root empties the tree and
// tells the history that the view was cleared.
void TfrmSnomedSearch::SetRootNode(TRef<ISMTreeData> value) {
  // The model is detached first, so it is not left showing the old tree while FRootNode's
  // reference to it is replaced.
  FModel->SetRoot(nullptr);
  FRootNode = std::move(value);
  if (!FRootNode || FRootNode->ChildCount() < 1) {
    FBrowseHistory.ViewCleared();
    UpdateActions();
    return;
  }
  FModel->SetRoot(FRootNode);
  // Making the first row current also selects it, which the id test below depends on.
  VST->setCurrentIndex(FModel->index(0, 0));
  // A result holding just the "nothing matched" row is displayed but not recorded, so Back never
  // lands on it, and focus stays where it was, ready for another search.
  if (SelectedConceptID() != "-1") {
    FBrowseHistory.AddView(FRootNode);
    VST->setFocus();
  }
  UpdateActions();
}

// Fixes the part of the hierarchy that Search and Home use. An unchanged value returns before the
// checkbox and caption are touched, so callers needing cbProcedure in a certain state set it
// themselves after this call.
void TfrmSnomedSearch::SetSearchType(TsmTopLevelConcept value) {
  if (value == FSearchType) return;
  FSearchType = value;
  cbProcedure->hide();
  setWindowTitle(value == TsmTopLevelConcept::tlNull
                     ? QString(kSearchEntireHierarchy)
                     : QString::fromStdString("Search for: " + TopLevelConceptName(value)));
}

// Hides the controls for typing and for moving through the hierarchy; Back and Forward remain.
// UpdateActions follows because Search is enabled without text while the box is hidden.
void TfrmSnomedSearch::SetHideSearchText(bool value) {
  if (value == FHideSearchText) return;
  FHideSearchText = value;
  for (QWidget* widget : std::initializer_list<QWidget*>{edSearch, SpeedButton1, SpeedButton4,
                                                         SpeedButton5, cbProcedure})
    widget->setVisible(!value);
  UpdateActions();
}

// Swaps the two checkboxes for a list of top-level concepts. The combo box exists just while the
// flag is true, so other code must test FTopLevelConceptsVisible before using the pointer.
void TfrmSnomedSearch::SetTopLevelConceptsVisible(bool value) {
  if (value == FTopLevelConceptsVisible) return;
  FTopLevelConceptsVisible = value;
  if (value) {
    cbProcedure->hide();
    cbStructured->hide();
    FTopLevelComboBox = new QComboBox(edSearch->parentWidget());
    FTopLevelComboBox->setFixedWidth(125);
    for (int i = 0; i < FTopLevelConcepts.Count(); ++i)
      FTopLevelComboBox->addItem(QString::fromStdString(FTopLevelConcepts.Names(i)));
    // Qt selects the first item added to an empty combo box; -1 undoes that, so no restriction
    // applies until the user picks one.
    FTopLevelComboBox->setCurrentIndex(-1);
    FBar->insertWidget(FBar->indexOf(SpeedButton3) + 1, FTopLevelComboBox);
  } else {
    // Deleting the widget also takes it out of the layout. The pointer is cleared so that a later
    // call can create a new one.
    delete FTopLevelComboBox;
    FTopLevelComboBox = nullptr;
    cbProcedure->show();
    cbStructured->show();
  }
}

void TfrmSnomedSearch::SetUpSearchType(TTermSearchType searchType) {
  switch (searchType) {
    case TTermSearchType::icdProcedure:
      SetSearchType(TsmTopLevelConcept::tlProcedure);
      cbProcedure->hide();
      break;
    case TTermSearchType::icdDisease:
      SetSearchType(TsmTopLevelConcept::tlClinicalFinding);
      cbProcedure->hide();
      break;
    case TTermSearchType::icdUnspecified:
      SetSearchType(TsmTopLevelConcept::tlClinicalFinding);
      // Has to follow SetSearchType, which hides the box when the type changes. While shown, the
      // box lets the user switch between procedures and clinical findings.
      cbProcedure->show();
      break;
    default:
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                        kUnknownTermSearchType);
  }
}

// Prepares the form to run a caller's query. With the type null, the procedure box hidden and no
// top-level list, Search leaves the query's own parent concept as the caller set it, even when
// text may be typed.
void TfrmSnomedSearch::SetUpQuery(TRef<ISMQuery> query, bool allowSearchText) {
  SetSearchType(TsmTopLevelConcept::tlNull);
  cbProcedure->hide();
  FpassedInQuery = std::move(query);
  SetHideSearchText(!allowSearchText);
}

// Runs one of two lookups: text made up of digits is taken as a concept id, anything else goes
// into a query. For example, "73211009" is retrieved directly, while "type 2 diabetes" is searched
// for. With the search text hidden, the passed-in query runs even though the box is empty.
void TfrmSnomedSearch::Search() {
  if (!FHideSearchText && edSearch->text().isEmpty()) return;
  TRef<IInterface> cursor = AutoWaitCursor();
  const std::string text = edSearch->text().toStdString();
  if (!FHideSearchText && IsAllDigits(text)) {
    TRef<ISMConcept> found = SMCache()->RetrieveConcept(text);
    // The holder gives the tree a root above the concept, so the concept found appears as a row
    // itself instead of just supplying its children. This path ignores any passed-in query and
    // type restriction.
    SetRootNode(MakeRef<TConceptHolder>(found));
    return;
  }
  TRef<ISMQuery> query = FpassedInQuery ? FpassedInQuery : SMCache()->QueryObject();
  // With the text hidden the query runs exactly as given. Otherwise the text and checkbox settings
  // are written into it, and since a passed-in query is reused, each search overwrites those of
  // the last.
  if (!FHideSearchText) {
    query->SetRetrieveMinimalSet(cbStructured->isChecked());
    query->SetSearchString(text);
    // At most one restriction is applied, in this order: the procedure checkbox if offered, then a
    // top-level concept picked from the list, then the form's search type. If none applies, the
    // query's parent concept is left alone.
    if (!cbProcedure->isHidden()) {
      query->SetParentTopLevelConcept(TopLevelConceptCode(
          cbProcedure->isChecked() ? TsmTopLevelConcept::tlProcedure
                                   : TsmTopLevelConcept::tlClinicalFinding));
    } else if (FTopLevelConceptsVisible && FTopLevelComboBox->currentIndex() >= 0) {
      query->SetParentTopLevelConcept(
          FTopLevelConcepts.ValueFromIndex(FTopLevelComboBox->currentIndex()));
    } else if (FSearchType != TsmTopLevelConcept::tlNull) {
      query->SetParentTopLevelConcept(TopLevelConceptCode(FSearchType));
    }
  }
  SetRootNode(SMCache()->SnomedQuery(query, true));
}

// Goes to the concept of the current search type, or to the SNOMED root when the type is null.
// With tlProcedure, for instance, the view starts at the procedure concept. The procedure checkbox
// and top-level list play no part.
void TfrmSnomedSearch::Home() {
  TRef<IInterface> cursor = AutoWaitCursor();
  const std::string code = FSearchType == TsmTopLevelConcept::tlNull
                               ? std::string(kSnomedRootConcept)
                               : TopLevelConceptCode(FSearchType);
  SetRootNode(SMCache()->RetrieveConcept(code));
}

void TfrmSnomedSearch::ZoomOut() {
  const std::string id = SelectedConceptID();
  // The Up action is enabled whenever the tree has rows, so the missing selection has to be caught
  // here. It occurs after Back or Forward, which clear the selection.
  if (id == "-1") return;
  TRef<IInterface> cursor = AutoWaitCursor();
  SetRootNode(SMCache()->RetrieveImmediateParents(id));
}

// Bypasses SetRootNode on purpose: going through it would add the revisited view to the history as
// a new one. Clearing the selection leaves OK disabled until a row is chosen.
void TfrmSnomedSearch::ShowHistoryEntry(TRef<ISMTreeData> entry) {
  FRootNode = std::move(entry);
  FModel->SetRoot(FRootNode);
  VST->clearSelection();
  UpdateActions();
}

void TfrmSnomedSearch::Previous() {
  if (FBrowseHistory.HavePrevious()) ShowHistoryEntry(FBrowseHistory.Previous());
}

void TfrmSnomedSearch::Next() {
  if (FBrowseHistory.HaveNext()) ShowHistoryEntry(FBrowseHistory.Next());
}

// Derives each action's state from the current text, rows, history and selection, so it must be
// called after a change to any of them.
void TfrmSnomedSearch::UpdateActions() {
  actSearch->setEnabled(FHideSearchText || !edSearch->text().isEmpty());
  actZoomout->setEnabled(FModel->rowCount() > 0);
  actPrev->setEnabled(FBrowseHistory.HavePrevious());
  actNext->setEnabled(FBrowseHistory.HaveNext());
  // The "No matching items found!" row is no concept to choose.
  actOK->setEnabled(ChosenConcept() != nullptr);
}

// Starts the first search when there is something to run: default text that is not blank, or a
// query whose search text is hidden.
void TfrmSnomedSearch::SearchOnShow() {
  if (!FHideSearchText && edSearch->text().trimmed().isEmpty()) return;
  RunTermAction([this] { Search(); });
}

void TfrmSnomedSearch::showEvent(QShowEvent* event) {
  FPlacement->Restore();
  QDialog::showEvent(event);
  // A dialog can receive more than one show event. The placement is restored each time, but the
  // automatic search is tied to the first.
  if (FShownOnce) return;
  FShownOnce = true;
  // A zero timer delays the search until control returns to the event loop, so a slow query
  // doesn't hold up the show event.
  QTimer::singleShot(0, this, [this] { SearchOnShow(); });
}

// Accepting, rejecting and closing the dialog all pass through here, so the placement is saved
// whatever the outcome.
void TfrmSnomedSearch::done(int result) {
  FPlacement->Save();
  QDialog::done(result);
}

bool TfrmSnomedSearch::eventFilter(QObject* watched, QEvent* event) {
  const auto choose = [this] {
    // Refreshes OK before triggering it, because a disabled action ignores trigger(). A selected
    // "nothing matched" row therefore doesn't close the dialog.
    UpdateActions();
    if (SelectedConcept()) actOK->trigger();
  };
  if (HandleTermSearchKey(watched, event, edSearch, VST, actSearch, choose,
                          [this] { SetRootNode(nullptr); }))
    return true;
  return QDialog::eventFilter(watched, event);
}

// Shared ending of the searches. The result is null unless the dialog was accepted with a real
// concept, so true guarantees a non-null reference. The choice is read after exec() while the form
// and its tree are still alive.
bool TfrmSnomedSearch::Run(TfrmSnomedSearch& form, TRef<ISMConcept>& concept_) {
  concept_ = nullptr;
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted) return false;
  concept_ = form.ChosenConcept();
  return concept_ != nullptr;
}

// Both strings are emptied first, so a cancelled search leaves no stale code or description with
// the caller.
bool TfrmSnomedSearch::SearchForSnomed(std::string& snomedCode, std::string& description,
                                       bool showTopLevelConcepts) {
  snomedCode.clear();
  description.clear();
  TRef<ISMConcept> concept_;
  if (!SearchForSnomed(concept_, showTopLevelConcepts)) return false;
  snomedCode = concept_->ConceptID();
  description = concept_->FullySpecifiedName();
  return true;
}

bool TfrmSnomedSearch::SearchForSnomed(TRef<ISMConcept>& snomedCode, bool showTopLevelConcepts) {
  TfrmSnomedSearch form(QApplication::activeWindow());
  if (showTopLevelConcepts) form.SetTopLevelConceptsVisible(true);
  return Run(form, snomedCode);
}

bool TfrmSnomedSearch::SearchForSnomedConcept(TsmTopLevelConcept topLevelConcept,
                                              TRef<ISMConcept>& snomedConcept,
                                              const std::string& defaultSearchText) {
  TfrmSnomedSearch form(QApplication::activeWindow());
  form.SetSearchType(topLevelConcept);
  // Text set before Run makes the dialog search as soon as it is shown; blank text opens it idle.
  form.edSearch->setText(QString::fromStdString(defaultSearchText));
  return Run(form, snomedConcept);
}

bool TfrmSnomedSearch::SearchForSnomedConcept(TTermSearchType searchType,
                                              TRef<ISMConcept>& snomedConcept,
                                              const std::string& defaultSearchText) {
  // Cleared before SetUpSearchType, which raises an exception for an unknown type, so the caller
  // doesn't keep an old concept in that case.
  snomedConcept = nullptr;
  TfrmSnomedSearch form(QApplication::activeWindow());
  form.SetUpSearchType(searchType);
  form.edSearch->setText(QString::fromStdString(defaultSearchText));
  return Run(form, snomedConcept);
}

bool TfrmSnomedSearch::SearchForSnomedConcept(TRef<ISMQuery> query,
                                              TRef<ISMConcept>& snomedConcept,
                                              bool allowSearchText) {
  TfrmSnomedSearch form(QApplication::activeWindow());
  form.SetUpQuery(std::move(query), allowSearchText);
  return Run(form, snomedConcept);
}

// Turns the query text into a query object and passes it to the overload above. The result is
// cleared before parsing, so it is already null if parsing fails with an exception.
bool TfrmSnomedSearch::SearchForSnomedCodes(const std::string& terminologyQuery,
                                            TRef<ISMConcept>& concept_, bool allowTextSearch,
                                            bool minimalSet) {
  concept_ = nullptr;
  TRef<ISMQuery> query = TerminologyReader()->ParseTerminologyQuery(terminologyQuery);
  query->SetRetrieveMinimalSet(minimalSet);
  return SearchForSnomedConcept(query, concept_, allowTextSearch);
}

}  // namespace halyard
