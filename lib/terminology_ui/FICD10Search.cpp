/*
 * Runs a modal ICD-10-AM lookup: a search or Home fetches a result tree from ICDCache(), and
 * SetRootNode puts it in the view, selects the first row and adds it to the browse history.
 * Previous and Next show trees from that history again without adding to it. UpdateActions derives
 * which actions are enabled from the search text, the history and the selected row, so it has to
 * run after a change to one of these. The static functions build a form on the stack, run it and
 * read the selection before it is destroyed.
 */
#include "terminology_ui/FICD10Search.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls_ui/ebButtons.h"
#include "core/Exception.h"
#include "terminology/ebSMQueries.h"
#include "terminology_ui/TermSearchForms.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// RareDiagnosis() outranks Valid(): a rare code that is not valid is still red, or yellow when
// selected. A row that is not an IICDConcept counts as neither and is blue in both states.
QColor ICDColour(IICDTreeData& data, bool selected) {
  TRef<IICDConcept> code = Supports<IICDConcept>(TRef<IICDTreeData>(&data));
  const bool rare = code && code->RareDiagnosis();
  const bool valid = code && code->Valid();
  if (selected) return rare ? QColor(Qt::yellow) : valid ? QColor(Qt::white) : QColor(Qt::blue);
  return rare ? QColor(Qt::red) : valid ? QColor(Qt::black) : QColor(Qt::blue);
}

}  // namespace

TfrmICD10Search::TfrmICD10Search(QWidget* parent)
    : QDialog(parent), FPlacement(std::make_unique<TTermFormPlacement>(*this, kICDSearchFormName)) {
  setWindowTitle(kICDSearchCaption);
  resize(594, 335);
  actSearch = new QAction("Search", this);
  actHome = new QAction("Home", this);
  actPrev = new QAction("Back", this);
  actNext = new QAction("Forward", this);
  actOK = new QAction("&OK", this);
  actCancel = new QAction("&Cancel", this);
  actHome->setToolTip("Look at top level codes");
  actPrev->setToolTip("Go back to last search");
  actNext->setToolTip("Look at next search");
  actOK->setToolTip("Select this code");

  auto* top = new QWidget(this);
  top->setFixedHeight(49);
  auto* bar = new QHBoxLayout(top);
  edSearch = new QLineEdit(top);
  edSearch->setObjectName("edSearch");
  edSearch->setFixedWidth(257);
  bar->addWidget(edSearch);
  bar->addWidget(ActionButton(top, actSearch));
  bar->addWidget(ActionButton(top, actHome));
  bar->addWidget(ActionButton(top, actPrev));
  bar->addWidget(ActionButton(top, actNext));
  cbProcedure = new QCheckBox("Procedure", top);
  bar->addWidget(cbProcedure);
  bar->addStretch();

  VST = new QTreeView(this);
  VST->setObjectName("VST");
  FModel = new TICDTreeModel(false, ICDColour, this);
  SetUpTermTree(VST, FModel);

  ebButtons1 = NewOKCancelBar(this, actOK, actCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(top);
  layout->addWidget(VST, 1);
  layout->addWidget(ebButtons1);

  connect(actSearch, &QAction::triggered, this, [this] { RunTermAction([this] { Search(); }); });
  connect(actHome, &QAction::triggered, this, [this] { RunTermAction([this] { Home(); }); });
  connect(actPrev, &QAction::triggered, this, [this] { RunTermAction([this] { Previous(); }); });
  connect(actNext, &QAction::triggered, this, [this] { RunTermAction([this] { Next(); }); });
  connect(actOK, &QAction::triggered, this, [this] {
    if (actOK->isEnabled()) accept();
  });
  connect(actCancel, &QAction::triggered, this, &QDialog::reject);
  connect(edSearch, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  // Setting a model gives a view a new selection model, so this connection has to come after
  // SetUpTermTree.
  connect(VST->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { UpdateActions(); });
  edSearch->installEventFilter(this);
  VST->installEventFilter(this);
  UpdateActions();
}

// Defined here because the header only forward-declares TTermFormPlacement, and the unique_ptr
// needs the complete type to delete it.
TfrmICD10Search::~TfrmICD10Search() = default;

void TfrmICD10Search::showEvent(QShowEvent* event) {
  FPlacement->Restore();
  QDialog::showEvent(event);
}

// accept() and reject() both end here, so the place and size are saved on Cancel too.
void TfrmICD10Search::done(int result) {
  FPlacement->Save();
  QDialog::done(result);
}

TRef<IICDConcept> TfrmICD10Search::SelectedConcept() const {
  const QModelIndexList rows = VST->selectionModel()->selectedIndexes();
  if (rows.isEmpty()) return nullptr;
  return Supports<IICDConcept>(FModel->DataAt(rows.first()));
}

// Takes null or a tree without children as an empty result: the view stays empty and the history
// is told so through ViewCleared. The model is detached from the old tree before FRootNode lets go
// of it.
void TfrmICD10Search::SetRootNode(TRef<IICDTreeData> value) {
  FModel->SetRoot(nullptr);
  FRootNode = std::move(value);
  if (!FRootNode || FRootNode->ChildCount() < 1) {
    FBrowseHistory.ViewCleared();
    UpdateActions();
    return;
  }
  FModel->SetRoot(FRootNode);
  VST->setCurrentIndex(FModel->index(0, 0));
  TRef<IICDConcept> first = SelectedConcept();
  // A first row with the ID "-1" is shown but not recorded in the history, and the focus stays
  // where it was.
  if (first && first->ConceptID() != "-1") {
    FBrowseHistory.AddView(FRootNode);
    VST->setFocus();
  }
  UpdateActions();
}

// For a fixed type the check box is hidden, as Search and Home then choose by the type and do not
// read it. An unknown value throws before FSearchType is assigned, so the old type stays in force.
void TfrmICD10Search::SetSearchType(TTermSearchType value) {
  if (value == FSearchType) return;
  switch (value) {
    case TTermSearchType::icdProcedure:
      setWindowTitle(kICDProcedureCaption);
      cbProcedure->hide();
      break;
    case TTermSearchType::icdDisease:
      setWindowTitle(kICDDiseaseCaption);
      cbProcedure->hide();
      break;
    case TTermSearchType::icdUnspecified:
      cbProcedure->show();
      break;
    default:
      throw Exception(kUnknownSearchType);
  }
  FSearchType = value;
}

void TfrmICD10Search::Search() {
  if (edSearch->text().isEmpty()) return;
  TRef<IInterface> cursor = AutoWaitCursor();
  TRef<ISMQuery> query = ICDCache()->QueryObject();
  query->SetSearchString(edSearch->text().toStdString());
  // With the type unspecified and the box ticked, the search is limited to procedures just as for
  // icdProcedure; in the other cases the query gets no top-level concept.
  if (FSearchType == TTermSearchType::icdProcedure ||
      (FSearchType == TTermSearchType::icdUnspecified && cbProcedure->isChecked()))
    query->SetParentTopLevelConcept("PROCEDURE");
  SetRootNode(ICDCache()->ICDQuery(query));
}

void TfrmICD10Search::Home() {
  TRef<IICDConceptList> list;
  switch (FSearchType) {
    case TTermSearchType::icdUnspecified:
      list = cbProcedure->isChecked() ? ICDCache()->TopLevelProcedures()
                                      : ICDCache()->TopLevelConcepts();
      break;
    case TTermSearchType::icdProcedure:
      list = ICDCache()->TopLevelProcedures();
      break;
    case TTermSearchType::icdDisease:
      list = ICDCache()->TopLevelConcepts();
      break;
    default:
      throw Exception(kUnknownICDSearchType);
  }
  SetRootNode(list);
}

// Sets the root directly, since SetRootNode would record the tree as a new view. Clearing the
// selection does not emit currentChanged, so UpdateActions is called here; OK is then disabled
// until a row is picked.
void TfrmICD10Search::ShowHistoryEntry(TRef<IICDTreeData> entry) {
  FRootNode = std::move(entry);
  FModel->SetRoot(FRootNode);
  VST->clearSelection();
  UpdateActions();
}

void TfrmICD10Search::Previous() {
  if (FBrowseHistory.HavePrevious()) ShowHistoryEntry(FBrowseHistory.Previous());
}

void TfrmICD10Search::Next() {
  if (FBrowseHistory.HaveNext()) ShowHistoryEntry(FBrowseHistory.Next());
}

void TfrmICD10Search::UpdateActions() {
  actSearch->setEnabled(!edSearch->text().isEmpty());
  actPrev->setEnabled(FBrowseHistory.HavePrevious());
  actNext->setEnabled(FBrowseHistory.HaveNext());
  TRef<IICDConcept> selected = SelectedConcept();
  actOK->setEnabled(selected && selected->Valid());
}

bool TfrmICD10Search::eventFilter(QObject* watched, QEvent* event) {
  // Triggering actOK instead of calling accept() keeps its Valid() rule: choosing a row whose code
  // is not valid leaves the dialog open.
  const auto choose = [this] {
    UpdateActions();
    if (SelectedConcept()) actOK->trigger();
  };
  if (HandleTermSearchKey(watched, event, edSearch, VST, actSearch, choose,
                          [this] { SetRootNode(nullptr); }))
    return true;
  return QDialog::eventFilter(watched, event);
}

// Leaves the search type unspecified, so the Procedure box is there for the user to tick.
bool TfrmICD10Search::SearchForICD10(std::string& icd10Code, std::string& description) {
  icd10Code.clear();
  description.clear();
  TfrmICD10Search form(QApplication::activeWindow());
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted) return false;
  TRef<IICDConcept> code = form.SelectedConcept();
  if (!code) return false;
  icd10Code = code->ConceptID();
  description = code->FullySpecifiedName();
  return true;
}

bool TfrmICD10Search::SearchForICDConcept(TTermSearchType searchType,
                                          TRef<IICDConcept>& icd10Concept) {
  icd10Concept = nullptr;
  TfrmICD10Search form(QApplication::activeWindow());
  form.SetSearchType(searchType);
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted) return false;
  icd10Concept = form.SelectedConcept();
  return icd10Concept != nullptr;
}

}  // namespace halyard
