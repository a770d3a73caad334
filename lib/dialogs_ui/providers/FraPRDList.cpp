#include "dialogs_ui/providers/FraPRDList.h"

#include <QAction>
#include <QApplication>
#include <QResizeEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls_ui/ebControlGrid.h"
#include "core/Exception.h"
#include "dialogs_ui/DialogActions.h"
#include "dialogs_ui/providers/FraPRDSegment.h"
#include "hl7/IPRDGen.h"

namespace halyard {

TfrPRDList::TfrPRDList(QWidget* parent) : QFrame(parent) {
  setObjectName("frPRDList");
  RegisterPRDSegmentPanel();
  pnlMain = new QFrame(this);
  pnlMain->setObjectName("pnlMain");
  ebControlGrid1 = new TebControlGrid(pnlMain);
  ebControlGrid1->setObjectName("ebControlGrid1");
  ebControlGrid1->SetPanelClassName(kPRDSegmentPanelClass);
  ebControlGrid1->onAddPanel = [](TebControlGrid* grid, TebControlPanel* panel) {
    panel->resize(grid->viewport()->width(), panel->height());
  };
  auto* mainLayout = new QVBoxLayout(pnlMain);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->addWidget(ebControlGrid1);

  actADD = new QAction("Add", this);
  actADD->setObjectName("actADD");
  actDelete = new QAction("Delete", this);
  actDelete->setObjectName("actDelete");
  connect(actADD, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actADDExecute(); }); });
  connect(actDelete, &QAction::triggered, this,
          [this] { ReportedDialogAction([this] { actDeleteExecute(); }); });
  RzToolbar1 = new QToolBar(this);
  RzToolbar1->setObjectName("RzToolbar1");
  RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  RzToolbar1->addAction(actADD);
  RzToolbar1->addAction(actDelete);
  // The chosen row follows the focus; the actions are brought up to date once it has moved.
  connect(
      qApp, &QApplication::focusChanged, this, [this] { actDeleteUpdate(); }, Qt::QueuedConnection);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(RzToolbar1);
  layout->addWidget(pnlMain, 1);
  actDeleteUpdate();
}

void TfrPRDList::SetBasePath(const std::string& value) {
  if (value != FBasePath) FBasePath = value;
}

void TfrPRDList::AddItem() {
  actADD->trigger();
}

void TfrPRDList::actADDExecute() {
  TebControlPanel* row =
      ebControlGrid1->Add(FBasePath + "." + std::to_string(ebControlGrid1->Count()), FTag);
  row->ManualFocus();
  actDeleteUpdate();
}

void TfrPRDList::AddPanel(const TRef<IPRD>& aPRD) {
  auto* row = new TebPRDSegmentPanel(ebControlGrid1->Content());
  row->SetTag(FTag);
  ebControlGrid1->AddPanel("", row);
  row->Frame()->SetPRD(aPRD);
  row->Frame()->resize(ebControlGrid1->viewport()->width(), row->Frame()->height());
  actDeleteUpdate();
}

int TfrPRDList::ChosenRow() const {
  const int index = ebControlGrid1->ItemIndex();
  return index >= 0 && index < ebControlGrid1->Count() ? index : -1;
}

void TfrPRDList::actDeleteExecute() {
  const int index = ChosenRow();
  if (index < 0) return;
  ebControlGrid1->DeletePanel(index, true);
  // The grid keeps its choice when the last row goes; no row is chosen then.
  if (ebControlGrid1->ItemIndex() >= ebControlGrid1->Count())
    ebControlGrid1->SetItemIndex(ebControlGrid1->Count() - 1);
  actDeleteUpdate();
}

void TfrPRDList::actDeleteUpdate() {
  actDelete->setEnabled(ChosenRow() != -1);
}

void TfrPRDList::BeginUpdate() {
  ebControlGrid1->BeginUpdate();
}

void TfrPRDList::EndUpdate() {
  ebControlGrid1->EndUpdate();
}

int TfrPRDList::Count() const {
  return ebControlGrid1->Count();
}

TfrPRDSegment* TfrPRDList::GetFrame(int index) const {
  auto* row = dynamic_cast<TebPRDSegmentPanel*>(ebControlGrid1->GetPanel(index));
  HALYARD_ASSERT(row != nullptr, "Row is not a PRD segment row");
  return row->Frame();
}

TRef<IPRD> TfrPRDList::RetrievePRD(int index) const {
  return GetFrame(index)->PRD();
}

TRef<IPRD> TfrPRDList::PRDAsShown(int index) const {
  return GetFrame(index)->PRDAsShown();
}

void TfrPRDList::TakeTypedProviders() {
  for (int index = 0; index < Count(); ++index) {
    TfrPRDSegment* row = GetFrame(index);
    row->edXCN->TakeTypedProvider(row->ProviderByNumber, false);
  }
}

std::string TfrPRDList::UnknownTypedNumber() const {
  for (int index = 0; index < Count(); ++index)
    if (std::string number = GetFrame(index)->edXCN->UnknownTypedNumber(); !number.empty())
      return number;
  return {};
}

void TfrPRDList::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  ebControlGrid1->UpdatepanelWidths();
}

}  // namespace halyard
