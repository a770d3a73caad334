/*
 * Shows the genetic risks of one family history as grid rows under a small tool bar.
 * SetFamilyHistory empties the grid and builds the rows through AddGeneticRiskPanel, while the
 * grid's onAddPanel callback leads to PanelAdded, which hands a row its top-level concept. Add
 * puts a new risk into the family history first and then gives it a row; Delete removes the grid's
 * current row. Base path, tag and top-level concept are read while a row is made, so they have to
 * be set before the family history. Delete's enabled state follows the grid's current row and is
 * read again after focus changes.
 */
#include "history_ui/family/fraGeneticDiseaseList.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls_ui/ebControlGrid.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history_ui/family/fraGeneticDisease.h"
#include "history_ui/grid/HistoryRowWidgets.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard {

TfrGeneticDiseaseList::TfrGeneticDiseaseList(QWidget* parent)
    : QWidget(parent),
      actADD(new QAction(QStringLiteral("Add"), this)),
      actDelete(new QAction(QStringLiteral("Delete"), this)),
      ebControlGrid1(new TebControlGrid(this)) {
  setObjectName(QStringLiteral("frGeneticDiseaseList"));
  auto* toolbar = new QToolBar(this);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolbar->addAction(actADD);
  toolbar->addAction(actDelete);
  // The class is registered at start-up; a list made before that still finds it.
  RegisterGeneticDiseasePanel();
  ebControlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ebControlGrid1->SetPanelClassName(kGeneticDiseasePanelClass);
  ebControlGrid1->SetRowSelectColour(QApplication::palette().color(QPalette::ToolTipBase));
  // Set before the first row is added, since a row made earlier would miss its top-level concept.
  ebControlGrid1->onAddPanel = [this](TebControlGrid*, TebControlPanel* panel) {
    PanelAdded(panel);
  };
  KeepRowsAtViewportWidth(ebControlGrid1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar);
  layout->addWidget(ebControlGrid1, 1);
  connect(actADD, &QAction::triggered, this, [this] { AddClicked(); });
  connect(actDelete, &QAction::triggered, this, [this] { DeleteClicked(); });
  // After the rows have heard of the move, so that the grid's current row is up to date.
  FFocusConnection = connect(
      qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); }, Qt::QueuedConnection);
  UpdateActions();
}

TfrGeneticDiseaseList::~TfrGeneticDiseaseList() {
  // qApp outlives the list, and taking the rows down can move the focus; with the connection cut
  // first, no further UpdateActions call is queued.
  disconnect(FFocusConnection);
  FFamilyHistory = nullptr;
}

TRef<IFamilyHistory> TfrGeneticDiseaseList::FamilyHistory() {
  if (!FFamilyHistory) FFamilyHistory = MakeRef<TFamilyHistory>();
  return FFamilyHistory;
}

void TfrGeneticDiseaseList::SetFamilyHistory(const TRef<IFamilyHistory>& value) {
  // Shown again, the same family history keeps its risks: the rows let go of them before they go.
  if (value && value == FFamilyHistory)
    for (int i = 0; i < Count(); ++i)
      if (TfrGeneticDisease* frame = Row(i)->Frame()) frame->DetachGeneticRisk();
  // Comes before FFamilyHistory is replaced, so the old rows go while the history they belong to
  // is still held.
  ebControlGrid1->DeleteAllPanels();
  FFamilyHistory = value;
  UpdateActions();
  if (!value) return;
  const TRef<IGeneticRisks> risks = value->GetGeneticRisks();
  // A null risk gets no row: risks a, null, b become row 0 for a and row 1 for b, so a row index
  // is not a risk index.
  for (int i = 0; i < risks->GetCount(); ++i)
    if (const TRef<IGeneticRisk> risk = risks->GetGeneticRisk(i)) AddGeneticRiskPanel(risk);
}

TebGeneticDiseasePanel* TfrGeneticDiseaseList::AddGeneticRiskPanel(const TRef<IGeneticRisk>& risk) {
  // Taken before Add, so the id ends in the new row's index: base path "risks" with two rows
  // present gives "risks.2".
  const std::string id = FBasePath + "." + std::to_string(ebControlGrid1->Count());
  auto* panel = dynamic_cast<TebGeneticDiseasePanel*>(ebControlGrid1->Add(id, FTag));
  if (!panel) return nullptr;
  panel->resize(ebControlGrid1->viewport()->width(), panel->height());
  panel->SetGeneticRisk(risk);
  ebControlGrid1->ensureWidgetVisible(panel, 0, 0);
  return panel;
}

void TfrGeneticDiseaseList::PanelAdded(TebControlPanel* panel) {
  if (auto* row = dynamic_cast<TebGeneticDiseasePanel*>(panel))
    if (row->Frame()) row->Frame()->edSMCode->SetTopLevelConcept(FTopLevelConcept);
  panel->resize(ebControlGrid1->viewport()->width(), panel->height());
}

int TfrGeneticDiseaseList::Count() const { return ebControlGrid1->Count(); }

TebGeneticDiseasePanel* TfrGeneticDiseaseList::Row(int index) const {
  return dynamic_cast<TebGeneticDiseasePanel*>(ebControlGrid1->GetPanel(index));
}

void TfrGeneticDiseaseList::CleanupInvalidEntries() {
  // Runs downwards because a deletion moves the later rows up: going upwards, deleting row 1 would
  // bring row 2 into its place and skip it.
  for (int i = Count() - 1; i >= 0; --i) {
    TebGeneticDiseasePanel* row = Row(i);
    if (row && !row->isValid() && !(row->Frame() && row->Frame()->HasEntry()))
      ebControlGrid1->DeletePanel(i, true);
  }
  UpdateActions();
}

// Reports rows without an entry too, which FirstInvalidEntry passes over; a row without a frame
// reads "1: no risk".
std::string TfrGeneticDiseaseList::RowsNotWritten() const {
  std::string rows;
  for (int i = 0; i < Count(); ++i) {
    TebGeneticDiseasePanel* row = Row(i);
    const std::string problem = row && row->Frame() ? row->Frame()->Problem() : "no risk";
    if (!problem.empty()) rows += std::to_string(i) + ": " + problem + "\n";
  }
  return rows;
}

// `problem` is written when a row is found; with -1 it keeps what it held. ShowRow ignores -1, so
// the result can be handed straight to it.
int TfrGeneticDiseaseList::FirstInvalidEntry(std::string* problem) const {
  for (int i = 0; i < Count(); ++i) {
    TebGeneticDiseasePanel* row = Row(i);
    if (!row || !row->Frame() || !row->Frame()->HasEntry()) continue;
    if (std::string found = row->Frame()->Problem(); !found.empty()) {
      if (problem) *problem = std::move(found);
      return i;
    }
  }
  return -1;
}

void TfrGeneticDiseaseList::ShowRow(int index) {
  if (index < 0 || index >= Count()) return;
  TebGeneticDiseasePanel* row = Row(index);
  ebControlGrid1->ensureWidgetVisible(row, 0, 0);
  ebControlGrid1->PanelEntered(row, true);
  row->ManualFocus();
}

void TfrGeneticDiseaseList::AddClicked() {
  const TRef<IGeneticRisk> risk = FamilyHistory()->GetGeneticRisks()->AddNewGeneticRisk();
  if (TebGeneticDiseasePanel* row = AddGeneticRiskPanel(risk)) {
    ebControlGrid1->PanelEntered(row, true);
    row->ManualFocus();
  }
  UpdateActions();
}

void TfrGeneticDiseaseList::DeleteClicked() {
  const int index = ebControlGrid1->ItemIndex();
  if (index < 0 || index >= Count()) return;
  ebControlGrid1->DeletePanel(index, true);
  // The row after the deleted one has moved into its index; without this a second Delete would
  // take a row the user did not choose.
  ebControlGrid1->SetItemIndex(-1);
  UpdateActions();
}

void TfrGeneticDiseaseList::UpdateActions() {
  const int index = ebControlGrid1->ItemIndex();
  // With an empty grid no index is below Count(), so Delete is disabled whatever the grid holds as
  // its index.
  actDelete->setEnabled(index >= 0 && index < Count());
}

}  // namespace halyard
