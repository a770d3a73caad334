/*
 * Lets the user explore SNOMED CT through SMCache(): searches, typed queries and tree commands end
 * in SetRootNode, which shows the result and records it in the browse history. Selecting a row
 * runs ConceptClicked, which loads the concept's attributes into the second tree and copies its ID
 * to the clipboard. Commands work on the selected row, with the ID "-1" standing for no selection.
 * A branch can be exported as an HL7 message, and LookupSnomedCode runs the same form as a picker.
 */
#include "terminology_ui/FSnomedBrowser.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls_ui/ebButtons.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "hl7/IZTVGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7RDTIntf.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "terminology/ebSMQueries.h"
#include "terminology/ebSMTypes.h"
#include "terminology/ebTerminologyParser.h"
#include "terminology_ui/FCompareCodes.h"
#include "terminology_ui/FICD10Search.h"
#include "terminology_ui/FSnomedSearch.h"
#include "terminology_ui/TermSearchForms.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// The function-local static is built on first use, so a runner can be set even from another file's
// static initialiser. An empty runner means the conversion is not available, and UpdateActions
// then disables its action.
THL7ToADLFormRunner& HL7ToADLRunner() {
  static THL7ToADLFormRunner runner;
  return runner;
}

// The chosen text itself is passed to TopLevelConceptCodeFromName and TopLevelConceptFromName, so
// these entries are lookup keys as well as captions. "All Areas" has to stay last, because the
// constructor preselects the last entry.
const char* const kAreas[] = {"Attribute", "Body Structure", "Context-dependant",
                              "Environments and geographic locations", "Event", "Clinical Finding",
                              "Observable Entity", "Organism", "Pharmaceutical/biologic product",
                              "Physical force", "Physical object", "Procedure", "Qualifier value",
                              "Social context", "Specimen", "Staging and scales", "Substance",
                              "Special", "Namespace", "Navigational", "Inactive", "All Areas"};

// Blue marks a primitive concept; a row that is not an ISMConcept is black, like a concept that is
// not primitive. The selection is tested first, so a selected row is white whatever its kind.
QColor BrowserColour(ISMTreeData& data, bool selected) {
  if (selected) return Qt::white;
  TRef<ISMConcept> concept_ = Supports<ISMConcept>(TRef<ISMTreeData>(&data));
  return concept_ && concept_->IsPrimitive() ? Qt::blue : Qt::black;
}

// A concept list of one concept, the browser's way of putting a concept alone at the root.
TRef<ISMTreeData> ListOf(TRef<ISMConcept> concept_) {
  return MakeRef<TConceptHolder>(std::move(concept_));
}

// Writes the branch depth first, a parent before its children, with one ZTV segment per row. For T
// with children A and B, where A has the child A1, the rows are T (level 0), A (1, parent T), A1
// (2, parent A) and B (1, parent T). A concept reached along two paths is written once for each.
// done and stopped are shared by the whole recursion.
void AddBranchRows(THL7ComboBase& combo, const TRef<ISMConcept>& row, const std::string& parentID,
                   std::int32_t level, const TBranchProgress& progress, std::int32_t& done,
                   bool& stopped) {
  if (stopped) return;
  // Asked before the row is written, with the number of rows already done, so the first call gets
  // 0. A refusal sets stopped, which also ends the loops of the callers further up the recursion.
  if (progress && !progress(done)) {
    stopped = true;
    return;
  }
  ++done;
  TRef<IZTV> ztv = Supports<IZTV>(combo.AddSegment("ZTV"));
  ztv->setTreeID(row->ConceptID());
  ztv->setParent_ID(parentID);
  ztv->setLevel(std::to_string(level));
  TRef<IHL7CE> code = ztv->getCode();
  // A row that does not support IHL7CE still gets its segment, with tree ID, parent and level but
  // no code filled in.
  if (TRef<IHL7CE> ce = Supports<IHL7CE>(row)) {
    code->SetIdentifier(ce->GetIdentifier());
    code->SetText(ce->GetText());
    code->SetNameOfCodingSystem(ce->GetNameOfCodingSystem());
  }
  const std::int32_t count = row->isLeaf() ? 0 : row->ChildCount();
  for (std::int32_t i = 0; i < count && !stopped; ++i)
    AddBranchRows(combo, row->GetChildConcept(i), row->ConceptID(), level + 1, progress, done,
                  stopped);
}

// The query history: dropped down it covers the query box, its list as wide; closed it is narrow
// again and the box shows.
class THistoryCombo : public QComboBox {
 public:
  THistoryCombo(QWidget* parent, QWidget* covered, std::function<int()> openWidth)
      : QComboBox(parent), FCovered(covered), FOpenWidth(std::move(openWidth)) {
    setFixedWidth(kHistoryClosedWidth);
  }

  // The width is measured while the query box is still shown; then the combo takes its space and
  // the layout is activated at once, since QComboBox::showPopup places the list by the combo's
  // current geometry. With a panel of 700 and a label of 80, the combo and its list become 620
  // wide.
  void showPopup() override {
    const int width = FOpenWidth();
    FCovered->hide();
    SetWidth(width);
    view()->setMinimumWidth(width);
    QComboBox::showPopup();
  }

  // The list closes first, and the query box comes back only once the combo is narrow again and
  // has given up its space.
  void hidePopup() override {
    QComboBox::hidePopup();
    view()->setMinimumWidth(0);
    SetWidth(kHistoryClosedWidth);
    FCovered->show();
  }

 private:
  // setFixedWidth alone takes effect at the next layout pass; activate() makes the parent's layout
  // do it now.
  void SetWidth(int width) {
    setFixedWidth(width);
    if (QLayout* layout = parentWidget()->layout()) layout->activate();
  }

  QWidget* FCovered;
  std::function<int()> FOpenWidth;
};

}  // namespace

void SetHL7ToADLFormRunner(THL7ToADLFormRunner runner) { HL7ToADLRunner() = std::move(runner); }

// The top row has level 0 and its own ID as parent. A stopped build returns an empty string, as a
// null top does, so a partial branch never reaches the caller.
std::string BuildBranchMessage(const TRef<ISMConcept>& top, const TBranchProgress& progress) {
  if (!top) return {};
  THL7ComboBase combo;
  combo.AddMSH()->GetMessage_Type()->SetMessageType("ZTV");
  std::int32_t done = 0;
  bool stopped = false;
  AddBranchRows(combo, top, top->ConceptID(), 0, progress, done, stopped);
  return stopped ? std::string() : combo.AsString();
}

// The order matters: SetQueryError needs edQuery and sbMain, the attribute names must be listed
// before SelectAllAttributes ticks them, and the saved placement is restored last so that it
// overrides the default size.
TfrmSnomed::TfrmSnomed(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kSnomedExplorerCaption);
  resize(900, 620);
  auto action = [this](const char* text, const char* hint) {
    auto* result = new QAction(text, this);
    if (hint) result->setToolTip(AsPlainText(hint));
    return result;
  };
  actClose = action("Close", nullptr);
  actSearch = action("Search", "Google search for a concept");
  actConcepts = action("Concepts", "View Top Level Concepts");
  actClearCache = action("Clear cache", "Clear viewer and cache");
  actBuildTree = action("Build Tree For This Concept", "Build inheritance tree for this concept");
  actShowChildren = action("Show children of this concept", "Show this concept at root of the tree");
  actLoincToSnomed = action("Loinc to Snomed", nullptr);
  actAllParents = action("All parents", "Retrieve nodes immediate parents");
  actSynonym = action("Synonym", "View Synonyms for this concept");
  actSnomedToICD10 = action("Snomed to ICD10", "Lookup equivalent ICD 10 code");
  actICD10Search = action("ICD 10 Search", "Search for ICD 10 AM code");
  actWordEquivalents = action("Word Equivalents", "Word Equivalents");
  actShortCanonical = action("Short Canonical form", "Display Short Canonical Form");
  actHL7ToADL = action("HL7 to ADL", "Convert HL7 to ADL with snomed codes");
  actBack = action("Back", "Previous View");
  actNext = action("Next", "Next View");
  actExportBranch = action("Export", "Export this branch to HL7 File");
  actCanonical = action("Canonical", nullptr);
  actOK = action("&OK", nullptr);
  actCancel = action("&Cancel", nullptr);

  // Two rows, so that every caption shows: the searches and trees, then the rest.
  auto* toolbarTop = new QToolBar(this);
  toolbarTop->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* item : {actClose, actSearch, actConcepts, actClearCache, actBuildTree,
                        actShowChildren, actLoincToSnomed, actAllParents})
    toolbarTop->addAction(item);
  auto* toolbar = new QToolBar(this);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* item : {actSynonym, actSnomedToICD10, actICD10Search, actWordEquivalents,
                        actShortCanonical, actHL7ToADL})
    toolbar->addAction(item);
  toolbar->addSeparator();
  toolbar->addAction(actBack);
  toolbar->addAction(actNext);
  toolbar->addSeparator();
  toolbar->addAction(actExportBranch);
  toolbar->addAction(actCanonical);

  auto* filter = new QWidget(this);
  auto* filterRow = new QHBoxLayout(filter);
  filterRow->setContentsMargins(4, 0, 4, 0);
  filterRow->addWidget(NewPlainLabel("Filter on:", filter));
  cbArea = new QComboBox(filter);
  for (const char* area : kAreas) cbArea->addItem(area);
  cbArea->setCurrentIndex(cbArea->count() - 1);
  filterRow->addWidget(cbArea);
  cbDefining = new QCheckBox("Defining", filter);
  cbConceptAtRoot = new QCheckBox("Concept at Root", filter);
  cbcanonical = new QCheckBox("Canonical", filter);
  cbRecursiveAttributes = new QCheckBox("Recursive Attributes", filter);
  cbMinimal = new QCheckBox("Minimal Set", filter);
  for (QCheckBox* box : {cbDefining, cbConceptAtRoot, cbcanonical, cbRecursiveAttributes, cbMinimal})
    filterRow->addWidget(box);
  filterRow->addStretch();

  auto* spMain = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(spMain);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto* spInner = new QSplitter(Qt::Vertical, left);
  VST = new QTreeView(spInner);
  VST->setObjectName("VST");
  FModel = new TTermTreeModel<ISMTreeData>(false, BrowserColour, this);
  SetUpTermTree(VST, FModel);
  auto* spBottom = new QSplitter(Qt::Horizontal, spInner);
  vstProperties = new QTreeView(spBottom);
  FPropertiesModel = new TTermTreeModel<ISMTreeData>(false, BrowserColour, this);
  SetUpTermTree(vstProperties, FPropertiesModel);
  lbChoices = new QListWidget(spBottom);
  spBottom->setSizes({300, 100});
  spInner->setSizes({270, 130});
  leftLayout->addWidget(spInner, 1);
  pnlSearch = new QWidget(left);
  pnlSearch->setObjectName("pnlSearch");
  auto* searchRow = new QHBoxLayout(pnlSearch);
  searchRow->setContentsMargins(0, 0, 0, 0);
  searchRow->setSpacing(0);
  pnlSnomed = NewPlainLabel("Snomed: >", pnlSearch);
  pnlSnomed->setObjectName("pnlSnomed");
  pnlSnomed->setContentsMargins(4, 0, 4, 0);
  searchRow->addWidget(pnlSnomed);
  edQuery = new QLineEdit(pnlSearch);
  edQuery->setObjectName("edQuery");
  searchRow->addWidget(edQuery, 1);
  cbHistory = new THistoryCombo(pnlSearch, edQuery,
                                [this] { return pnlSearch->width() - pnlSnomed->width(); });
  cbHistory->setObjectName("cbHistory");
  cbHistory->setMaxVisibleItems(15);
  searchRow->addWidget(cbHistory);
  leftLayout->addWidget(pnlSearch);
  clOptions = new QListWidget(spMain);
  spMain->setSizes({700, 200});

  sbMain = new QStatusBar(this);
  sbMain->setSizeGripEnabled(false);
  ebButtons1 = NewOKCancelBar(this, actOK, actCancel);
  ebButtons1->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(toolbarTop);
  layout->addWidget(toolbar);
  layout->addWidget(filter);
  layout->addWidget(spMain, 1);
  layout->addWidget(sbMain);
  layout->addWidget(ebButtons1);
  SetQueryError({});

  TStringList names;
  GetRelationshipNames(names);
  names.Sort();
  for (int i = 0; i < names.Count(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(names[i]), clOptions);
    item->setCheckState(Qt::Unchecked);
  }
  SelectAllAttributes();

  // The body is moved into the connection, and the actions that use ask copy it, because both
  // lambdas are locals that are gone by the time an action fires.
  auto run = [this](QAction* item, std::function<void()> body) {
    connect(item, &QAction::triggered, this, [body = std::move(body)] { RunTermAction(body); });
  };
  auto ask = [this](const char* caption, const char* prompt, std::string& text) {
    bool ok = false;
    text = QInputDialog::getText(this, caption, AsPlainText(prompt), QLineEdit::Normal, {}, &ok)
               .toStdString();
    return ok && !text.empty();
  };
  connect(actClose, &QAction::triggered, this, &QDialog::accept);
  connect(actOK, &QAction::triggered, this, &QDialog::accept);
  connect(actCancel, &QAction::triggered, this, &QDialog::reject);
  run(actSearch, [this, ask] {
    std::string text;
    if (ask("Search for", "Google search:", text)) Search(text);
  });
  run(actConcepts, [this] { TopLevelConcepts(); });
  run(actClearCache, [this] { ClearCache(); });
  run(actBuildTree, [this] { BuildTree(); });
  run(actShowChildren, [this] { ShowChildren(); });
  run(actLoincToSnomed, [this, ask] {
    std::string text;
    if (ask("LOINC to Snomed", "LOINC:", text)) LoincToSnomed(text);
  });
  run(actAllParents, [this] { AllParents(); });
  run(actSynonym, [this] { ShowMessageBox(TMsgDlgType::mtInformation, SynonymText()); });
  run(actSnomedToICD10,
      [this] { ShowMessageBox(TMsgDlgType::mtInformation, SnomedToICD10Text()); });
  run(actICD10Search, [] {
    std::string code, description;
    TfrmICD10Search::SearchForICD10(code, description);
  });
  run(actWordEquivalents, [this, ask] {
    std::string word;
    if (!ask("Word Equivalents", "WORD:", word)) return;
    const std::string text = WordEquivalentsText(word);
    if (!text.empty()) ShowMessageBox(TMsgDlgType::mtInformation, text);
  });
  run(actShortCanonical, [this] { ShortCanonicalForm(); });
  run(actHL7ToADL, [this] {
    if (HL7ToADLRunner()) HL7ToADLRunner()(this);
  });
  run(actBack, [this] { Previous(); });
  run(actNext, [this] { Next(); });
  run(actExportBranch, [this] { ExportBranch(); });
  run(actCanonical, [] { TfrmCompareCodes::Execute(); });
  // The old attributes and canonical form are cleared before the new ones are fetched, so a failed
  // fetch does not leave another concept's data beside the selected row.
  connect(VST->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    ClearChildWindows();
    RunTermAction([this] { ConceptClicked(); });
    UpdateActions();
  });
  connect(cbDefining, &QCheckBox::toggled, this, [this] { RunTermAction([this] { ConceptClicked(); }); });
  // The status bar shows how the selected concept relates to the attribute row. Text the row
  // already holds under StatusTipRole is used as it is; otherwise the cache is asked with both
  // concept IDs.
  connect(vstProperties->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            RunTermAction([this, current] {
              TRef<ISMTreeData> row = FPropertiesModel->DataAt(current);
              if (!row || SelectedConceptID() == "-1") return;
              const QString cached = current.data(Qt::StatusTipRole).toString();
              sbMain->showMessage(
                  cached.isEmpty() ? QString::fromStdString(SMCache()->SnomedRelationShipType(
                                         SelectedConceptID(), row->ConceptID()))
                                   : cached);
            });
          });
  connect(cbArea, &QComboBox::activated, this, [this] { RunTermAction([this] { AreaChanged(); }); });
  connect(edQuery, &QLineEdit::textEdited, this, [this] { SetQueryError({}); });
  connect(cbHistory, &QComboBox::activated, this,
          [this](int index) { edQuery->setText(cbHistory->itemText(index)); });
  edQuery->installEventFilter(this);
  RunTermAction([this] { LoadSearchHistoryFile(); });
  UpdateActions();
  FPlacement = std::make_unique<TTermFormPlacement>(*this, kSnomedExplorerFormName);
  FPlacement->Restore();
}

void TfrmSnomed::done(int result) {
  FPlacement->Save();
  QDialog::done(result);
}

// The child widgets and models are still alive here, as Qt deletes them in the base destructor
// after this body. ClearCache also empties the cache behind SMCache(), so closing the browser
// drops what was cached.
TfrmSnomed::~TfrmSnomed() {
  RunTermAction([this] { ClearCache(); });
}

std::string TfrmSnomed::SearchHistoryFileName() {
  return (std::filesystem::path(DataHome()) / kSearchHistoryFileName).string();
}

// A missing file leaves the history empty. The file is read in binary, so a line that ends in CR
// LF keeps its CR, which is removed here; blank lines are skipped.
void TfrmSnomed::LoadSearchHistoryFile() {
  cbHistory->clear();
  std::ifstream file(SearchHistoryFileName(), std::ios::binary);
  if (!file) return;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) cbHistory->addItem(QString::fromStdString(line));
  }
}

// A query already listed keeps its place and nothing is written. A new one goes to the end, and
// the whole file is rewritten from the combo's items through TAtomicFileWriter.
void TfrmSnomed::AddToHistory(const std::string& text) {
  const QString item = QString::fromStdString(text);
  if (cbHistory->findText(item, Qt::MatchExactly) >= 0) return;
  cbHistory->addItem(item);
  std::string content;
  for (int i = 0; i < cbHistory->count(); ++i) content += cbHistory->itemText(i).toStdString() + "\n";
  std::filesystem::create_directories(std::filesystem::path(SearchHistoryFileName()).parent_path());
  TAtomicFileWriter writer(SearchHistoryFileName());
  writer.Write(content.data(), static_cast<std::int64_t>(content.size()));
  writer.Commit();
}

// Gives "-1" when no row is selected; commands such as BuildTree test for it before they call the
// cache.
std::string TfrmSnomed::SelectedConceptID() const {
  const QModelIndexList rows = VST->selectionModel()->selectedIndexes();
  TRef<ISMTreeData> row = rows.isEmpty() ? nullptr : FModel->DataAt(rows.first());
  return row ? row->ConceptID() : "-1";
}

// Null both for no selection and for a selected row that is not an ISMConcept, while
// SelectedConceptID still gives such a row's ID.
TRef<ISMConcept> TfrmSnomed::SelectedConcept() const {
  const QModelIndexList rows = VST->selectionModel()->selectedIndexes();
  return rows.isEmpty() ? nullptr : Supports<ISMConcept>(FModel->DataAt(rows.first()));
}

// The model is detached from the old tree before FRootNode releases it. Null just empties the view
// and adds nothing to the history. Making the first row current also selects it, which runs
// ConceptClicked through the selection signal, so a new result replaces the clipboard text unless
// that row's ID is "-1".
void TfrmSnomed::SetRootNode(TRef<ISMTreeData> value) {
  ClearChildWindows();
  FModel->SetRoot(nullptr);
  FRootNode = std::move(value);
  if (FRootNode) {
    FModel->SetRoot(FRootNode);
    FBrowseHistory.AddView(FRootNode);
    if (FRootNode->ChildCount() > 0) VST->setCurrentIndex(FModel->index(0, 0));
  }
  UpdateActions();
}

void TfrmSnomed::SetPropertiesRootNode(TRef<ISMTreeData> value) {
  if (value == FPropertiesRootNode) return;
  FPropertiesRootNode = std::move(value);
  FPropertiesModel->SetRoot(FPropertiesRootNode);
}

void TfrmSnomed::DisplayConcept(TRef<ISMConcept> concept_) { SetRootNode(ListOf(std::move(concept_))); }

void TfrmSnomed::ClearChildWindows() {
  SetPropertiesRootNode(nullptr);
  lbChoices->clear();
}

// Reads the check boxes at each call: toggling cbDefining calls it again, while
// cbRecursiveAttributes and cbcanonical take effect at the next call. The ID goes to the clipboard
// after the attribute query, so a query that throws leaves the clipboard alone.
void TfrmSnomed::ConceptClicked() {
  SetPropertiesRootNode(nullptr);
  const std::string id = SelectedConceptID();
  if (id == "-1") return;
  TRef<ISMAttributeQuery> query = SMCache()->AttributesQueryObject(id);
  query->SetDefiningRelationShip(cbDefining->isChecked());
  query->SetRecursive(cbRecursiveAttributes->isChecked());
  SetPropertiesRootNode(SMCache()->SnomedAttributeQuery(query));
  QApplication::clipboard()->setText(QString::fromStdString(id));
  if (cbcanonical->isChecked()) ShortCanonicalForm();
}

void TfrmSnomed::Search(const std::string& text) {
  if (text.empty()) return;
  TRef<IInterface> cursor = AutoWaitCursor();
  // Digits alone are taken as a concept ID: "12345" is retrieved directly, without the area and
  // minimal-set filters, while "12345a" becomes a text search that applies them.
  if (IsAllDigits(text)) {
    DisplayConcept(SMCache()->RetrieveConcept(text));
    return;
  }
  TRef<ISMQuery> query = SMCache()->QueryObject();
  query->SetSearchString(text);
  query->SetRetrieveMinimalSet(cbMinimal->isChecked());
  query->SetParentTopLevelConcept(TopLevelConceptCodeFromName(cbArea->currentText().toStdString()));
  SetRootNode(SMCache()->SnomedQuery(query, true));
}

void TfrmSnomed::TopLevelConcepts() { SetRootNode(SMCache()->TopLevelConcepts()); }

// The view, FRootNode and the child windows give up their data before the cache is cleared, so
// nothing on screen refers to a tree the cache has dropped.
void TfrmSnomed::ClearCache() {
  FModel->SetRoot(nullptr);
  FRootNode = nullptr;
  ClearChildWindows();
  SMCache()->Clear();
  UpdateActions();
}

void TfrmSnomed::BuildTree() {
  const std::string id = SelectedConceptID();
  if (id == "-1") return;
  TRef<IInterface> cursor = AutoWaitCursor();
  SetRootNode(SMCache()->BuildTreeForConcept(id, cbConceptAtRoot->isChecked()));
}

void TfrmSnomed::ShowChildren() {
  const std::string id = SelectedConceptID();
  if (id == "-1") return;
  TRef<IInterface> cursor = AutoWaitCursor();
  DisplayConcept(SMCache()->RetrieveConcept(id));
}

void TfrmSnomed::LoincToSnomed(const std::string& loinc) {
  SetRootNode(SMCache()->LOINCtoSnomed(loinc));
}

void TfrmSnomed::AllParents() {
  const std::string id = SelectedConceptID();
  if (id == "-1") return;
  TRef<IInterface> cursor = AutoWaitCursor();
  SetRootNode(SMCache()->RetrieveImmediateParents(id));
}

// Line breaks go between entries only: three synonyms give two breaks and none at the end.
std::string TfrmSnomed::SynonymText() {
  TStringList list;
  SMCache()->SynonymOf(SelectedConceptID(), list);
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += (i ? "\n" : "") + list[i];
  return text;
}

// A null list and an empty one both read as no match. Each row becomes a block of its fields 1 to
// 3, closed by a dashed line.
std::string TfrmSnomed::SnomedToICD10Text() {
  TRef<ISMRDTList> rows = SMCache()->SnomedToICD10(SelectedConceptID());
  if (!rows || rows->Count() == 0) return "No match found";
  std::string text;
  for (std::int32_t i = 0; i < rows->Count(); ++i) {
    TRef<IRDT> row = rows->GetRDT(i);
    text += "ICD 10 Code(s):" + row->GetField_Value(1) + "\n";
    text += "Target Rule:   " + row->GetField_Value(2) + "\n";
    text += "Target Advice: " + row->GetField_Value(3) + "\n";
    text += "------------------\n";
  }
  return text;
}

std::string TfrmSnomed::WordEquivalentsText(const std::string& word) {
  TStringList list;
  if (SMCache()->WordEquivalents(word, list) <= 0) return {};
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += (i ? "\n" : "") + list[i];
  return text;
}

// The list is cleared before the selection is tested, so with no selection or no form it ends up
// empty instead of showing the previous concept's form.
void TfrmSnomed::ShortCanonicalForm() {
  lbChoices->clear();
  const std::string id = SelectedConceptID();
  if (id == "-1") return;
  TRef<IsmCanonicalList> form = SMCache()->ShortCanonicalForm(id, true);
  if (!form) return;
  for (std::int32_t i = 0; i < form->GetCount(); ++i)
    lbChoices->addItem(QString::fromStdString(form->GetItems(i)->DisplayString(false)));
}

// Used by Back and Next in place of SetRootNode, which would add the old view to the history as a
// new one. No row is selected afterwards, so the commands that need a concept are disabled until
// the user picks one.
void TfrmSnomed::ShowView(TRef<ISMTreeData> view) {
  ClearChildWindows();
  FRootNode = std::move(view);
  FModel->SetRoot(FRootNode);
  VST->clearSelection();
  UpdateActions();
}

void TfrmSnomed::Previous() {
  if (FBrowseHistory.HavePrevious()) ShowView(FBrowseHistory.Previous());
}

void TfrmSnomed::Next() {
  if (FBrowseHistory.HaveNext()) ShowView(FBrowseHistory.Next());
}

// The queryError property mirrors the colour, so the state can be read without parsing the style
// sheet. An empty message also clears whatever else the status bar was showing, such as a
// relationship text.
void TfrmSnomed::SetQueryError(const QString& message) {
  edQuery->setStyleSheet(message.isEmpty() ? "QLineEdit { background: black; color: white; }"
                                           : "QLineEdit { background: red; color: white; }");
  edQuery->setProperty("queryError", !message.isEmpty());
  if (message.isEmpty())
    sbMain->clearMessage();
  else
    sbMain->showMessage(message);
}

// A query is added to the history only after it parses, so text that fails to parse is not kept.
// Parse errors colour the box and show in the status bar; the search itself runs outside the try,
// through RunTermAction, so its failures do not mark the query text as wrong.
void TfrmSnomed::RunQuery() {
  const std::string text = edQuery->text().toStdString();
  if (text.empty()) return;
  TRef<ISMQuery> query;
  try {
    query = TerminologyReader()->ParseTerminologyQuery(text);
    query->SetRetrieveMinimalSet(cbMinimal->isChecked());
    AddToHistory(text);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    SetQueryError(QString::fromStdString(e.what()));
    return;
  }
  RunTermAction([this, query] { SetRootNode(SMCache()->SnomedQuery(query, true)); });
}

// The message is complete before the writer is created, so a cancelled export or a missing
// selection returns false and leaves an existing file untouched.
bool TfrmSnomed::ExportBranchTo(const std::string& fileName, const TBranchProgress& progress) {
  const std::string message = BuildBranchMessage(SelectedConcept(), progress);
  if (message.empty()) return false;
  TAtomicFileWriter writer(fileName);
  writer.Write(message.data(), static_cast<std::int64_t>(message.size()));
  writer.Commit();
  return true;
}

void TfrmSnomed::ExportBranch() {
  if (!SelectedConcept()) return;
  const QString fileName =
      QFileDialog::getSaveFileName(this, "Export this branch to HL7 File", {}, "HL7 files (*.hl7)");
  if (fileName.isEmpty()) return;
  // The range 0 to 0 gives a busy bar, as the size of the branch is not known in advance.
  QProgressDialog progress("Exporting the branch...", "Cancel", 0, 0, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  ExportBranchTo(fileName.toStdString(), [&progress](std::int32_t done) {
    progress.setLabelText(AsPlainText(QString("Exporting the branch: %1 concepts").arg(done)));
    // Lets the dialog repaint and receive a click on Cancel, since the export runs on this same
    // thread; without it wasCanceled() would not change.
    QApplication::processEvents();
    return !progress.wasCanceled();
  });
}

// Empties the view and the cache, then lists, ticked, the relationships allowed for the chosen
// area. They arrive as codes, so they are sorted by name only after the names have been looked up.
void TfrmSnomed::AreaChanged() {
  ClearCache();
  clOptions->clear();
  TStringList codes;
  GetAllowedRelationships(TopLevelConceptFromName(cbArea->currentText().toStdString()), codes,
                          nullptr);
  for (int i = 0; i < codes.Count(); ++i) {
    auto* item =
        new QListWidgetItem(QString::fromStdString(RelationshipNameFromCode(codes[i])), clOptions);
    item->setCheckState(Qt::Checked);
  }
  clOptions->sortItems();
}

// The "Is a" entry is recognised by the name shown in the list, and it is the only one left
// unticked.
void TfrmSnomed::SelectAllAttributes() {
  for (int i = 0; i < clOptions->count(); ++i)
    clOptions->item(i)->setCheckState(clOptions->item(i)->text() == "Is a" ? Qt::Unchecked
                                                                           : Qt::Checked);
}

void TfrmSnomed::UpdateActions() {
  const bool selected = SelectedConceptID() != "-1";
  for (QAction* item : {actBuildTree, actShowChildren, actAllParents, actSynonym, actSnomedToICD10,
                        actShortCanonical, actExportBranch})
    item->setEnabled(selected);
  actBack->setEnabled(FBrowseHistory.HavePrevious());
  actNext->setEnabled(FBrowseHistory.HaveNext());
  actHL7ToADL->setEnabled(static_cast<bool>(HL7ToADLRunner()));
}

// Enter in the query box is consumed; otherwise QDialog would go on to press its default button.
bool TfrmSnomed::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edQuery && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      RunQuery();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// conceptID is cleared first, so it is empty whenever the result is false.
bool TfrmSnomed::LookupSnomedCode(std::string& conceptID) {
  conceptID.clear();
  TfrmSnomed form(QApplication::activeWindow());
  form.ebButtons1->show();
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted) return false;
  // Closing with OK on no row is no choice.
  const std::string id = form.SelectedConceptID();
  if (id == "-1") return false;
  conceptID = id;
  return true;
}

}  // namespace halyard
