/*
 * Shows history rows in a control grid under a tool bar, and answers questions about the entries
 * by finding the row at a position and passing the call on. A row starts light; adding rows,
 * scrolling, showing, resizing and the end of an update lead to MakeRowsInView, which makes the
 * frames near the viewport. BeginUpdate and EndUpdate must be paired, as that work waits until the
 * outermost update ends. The entries can be read in two ways: Members reads them for saving, while
 * RowsNotWritten and RowsValueAsShown leave the controls as they stand.
 */
#include "history_ui/grid/fraHistoryEntryList.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QRect>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls_ui/ebControlGrid.h"
#include "history/model/ebPastHistory.h"
#include "history_ui/grid/HistoryRowWidgets.h"
#include "history_ui/grid/fraHistoryEntry.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard {

TfrHistoryEntryList::TfrHistoryEntryList(QWidget* parent, const char* formName,
                                         const char* panelClassName,
                                         void (*registerPanelClass)())
    : QWidget(parent),
      pnlMain(new QFrame(this)),
      ebControlGrid1(new TebControlGrid(pnlMain)),
      RzToolbar1(new QToolBar(this)),
      actADD(new QAction(QStringLiteral("Add"), this)),
      actDelete(new QAction(QStringLiteral("Delete"), this)),
      actMoveUp(new QAction(QStringLiteral("Move Up"), this)),
      actMoveDown(new QAction(QStringLiteral("Move Down"), this)),
      actExpandAll(new QAction(QStringLiteral("Expand"), this)),
      actCollapseAll(new QAction(QStringLiteral("Collapse"), this)) {
  setObjectName(QString::fromUtf8(formName));
  PaintWhite(this);
  RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  RzToolbar1->addAction(actADD);
  RzToolbar1->addAction(actDelete);
  RzToolbar1->addAction(actMoveUp);
  RzToolbar1->addAction(actMoveDown);
  RzToolbar1->addSeparator();
  RzToolbar1->addAction(actExpandAll);
  RzToolbar1->addAction(actCollapseAll);

  if (registerPanelClass) registerPanelClass();
  // Rows are held at the viewport's width below, so there is nothing to reach by scrolling
  // sideways.
  ebControlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ebControlGrid1->SetPanelClassName(panelClassName);
  ebControlGrid1->SetRowSelectColour(QApplication::palette().color(QPalette::ToolTipBase));
  ebControlGrid1->onAddPanel = [this](TebControlGrid*, TebControlPanel* panel) {
    PanelAdded(panel);
  };
  KeepRowsAtViewportWidth(ebControlGrid1);
  // Rows are made whole as they come into view.
  FViewportFilter.Install(ebControlGrid1->viewport(), this);
  connect(ebControlGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { MakeRowsInView(); });
  pnlMain->setFrameShape(QFrame::StyledPanel);
  auto* inner = new QVBoxLayout(pnlMain);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(ebControlGrid1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(RzToolbar1);
  layout->addWidget(pnlMain, 1);

  connect(actADD, &QAction::triggered, this, [this] { actADDExecute(); });
  connect(actDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
  connect(actMoveUp, &QAction::triggered, this, [this] { actMoveUpExecute(); });
  connect(actMoveDown, &QAction::triggered, this, [this] { actMoveDownExecute(); });
  connect(actExpandAll, &QAction::triggered, this, [this] { actExpandAllExecute(); });
  connect(actCollapseAll, &QAction::triggered, this, [this] { actCollapseAllExecute(); });
  // After the rows have heard of the move, so that the grid's current row is up to date.
  FFocusConnection = connect(
      qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); }, Qt::QueuedConnection);
  UpdateActions();
}

// Destroying child widgets can move the focus, and the application object outlives the list, so
// the connection is cut before the teardown goes further.
TfrHistoryEntryList::~TfrHistoryEntryList() { disconnect(FFocusConnection); }

// With the base path "p" and two rows present, the new row's identifier is "p.2". The result is
// null when the grid's panel is not an entry row.
TebHistoryEntryPanel* TfrHistoryEntryList::AddRow() {
  const std::string id = FBasePath + "." + std::to_string(ebControlGrid1->Count());
  return dynamic_cast<TebHistoryEntryPanel*>(ebControlGrid1->Add(id, FTag));
}

TebHistoryEntryPanel* TfrHistoryEntryList::AddItem(const TRef<ISnomedContextObject>& contextObject) {
  TebHistoryEntryPanel* row = AddRow();
  if (row && contextObject) row->ReadExistingdata(contextObject);
  UpdateActions();
  return row;
}

// The hierarchy is set before MakeRowsInView, which may make the row's frame at once. That can
// happen before AddItem hands over the entry; ReadExistingdata takes either a light row or a made
// one.
void TfrHistoryEntryList::PanelAdded(TebControlPanel* panel) {
  if (auto* row = dynamic_cast<TebHistoryEntryPanel*>(panel))
    row->SetTopLevelConcept(FTopLevelConcept);
  panel->resize(ebControlGrid1->viewport()->width(), panel->height());
  if (!FUpdating) MakeRowsInView();
}

// Updates nest: after two calls here, only the second EndUpdate makes the rows in view.
void TfrHistoryEntryList::BeginUpdate() {
  ++FUpdating;
  ebControlGrid1->BeginUpdate();
}

void TfrHistoryEntryList::EndUpdate() {
  // The grid finishes its own update first, so that MakeRowsInView reads the rows' places
  // afterwards.
  ebControlGrid1->EndUpdate();
  if (FUpdating > 0 && --FUpdating == 0) MakeRowsInView();
}

// A resize can uncover rows without moving the scroll bar, and MakeRowsInView does nothing while
// the viewport is hidden, so both events need a new pass. The event itself still goes on to its
// receiver.
bool TfrHistoryEntryList::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) &&
      FViewportFilter.Watches(watched))
    MakeRowsInView();
  return QWidget::eventFilter(watched, event);
}

void TfrHistoryEntryList::MakeRowsInView() {
  if (FUpdating > 0 || !ebControlGrid1->viewport()->isVisible()) return;
  // A screen's worth beyond either edge as well, so that scrolling a little finds rows made.
  const int height = ebControlGrid1->viewport()->height();
  // With a viewport 400 high scrolled to 1000, the band runs from 600 to 1800: the visible 1000 to
  // 1400 and 400 on either side.
  const int top = ebControlGrid1->verticalScrollBar()->value() - height;
  const int bottom = top + 3 * height;
  for (int i = 0; i < Count(); ++i) {
    TebHistoryEntryPanel* row = Row(i);
    if (!row || row->HasEntryFrame()) continue;
    const QRect place = row->geometry();
    if (place.bottom() < top) continue;
    // Rows lie from top to bottom in index order, so no later row can reach the band once one
    // starts below it.
    if (place.top() > bottom) break;
    // Called for its effect: asking for the frame makes it.
    row->EntryFrame();
  }
}

void TfrHistoryEntryList::CleanupInvalidEntries() {
  ebControlGrid1->DeleteInvalidPanels();
  UpdateActions();
}

std::string TfrHistoryEntryList::RowsNotWritten() const {
  std::string rows;
  for (int i = 0; i < Count(); ++i) {
    TebHistoryEntryPanel* row = Row(i);
    const std::string problem = row ? row->ProblemAsShown() : std::string();
    // A panel that is not an entry row is listed too, with nothing after its number, as in "2: ".
    // RowsValueAsShown must build the same lines.
    if (!row || !problem.empty()) rows += std::to_string(i) + ": " + problem + "\n";
  }
  return rows;
}

int TfrHistoryEntryList::Count() const { return ebControlGrid1->Count(); }

TebHistoryEntryPanel* TfrHistoryEntryList::Row(int index) const {
  return dynamic_cast<TebHistoryEntryPanel*>(ebControlGrid1->GetPanel(index));
}

// `index` must be the place of an entry row; the same holds for the three calls below.
TRef<ISnomedContextObject> TfrHistoryEntryList::RetrieveItem(int index) {
  return Row(index)->RetrieveEditedData();
}

void TfrHistoryEntryList::DiagnosisCode(int index, TRef<IHL7CE>& diagnosis) {
  diagnosis = Row(index)->DiagnosisCode();
}

bool TfrHistoryEntryList::HaveNotes(int index, std::string& notesText) {
  return Row(index)->HaveNotes(notesText);
}

void TfrHistoryEntryList::CompleteValueOBX(int index, const TRef<IOBX>& obx) {
  Row(index)->CompleteValueOBX(obx);
}

// This is the reading for saving, through isValid and RetrieveEditedData. Use RowsValueAsShown
// where the controls must stay untouched.
TRef<ICENSnomedContextList> TfrHistoryEntryList::Members() {
  TRef<ICENSnomedContextList> members = MakeRef<TCENSnomedContextList>();
  for (int i = 0; i < Count(); ++i)
    if (TebHistoryEntryPanel* row = Row(i); row && row->isValid())
      members->Add(row->RetrieveEditedData());
  return members;
}

TfrHistoryEntryList::TRowsValue TfrHistoryEntryList::RowsValueAsShown(
    const std::function<std::string(const TRef<ISnomedContextObject>&)>& write,
    const TRowTouches& touches) const {
  TRowsValue rows;
  for (int i = 0; i < Count(); ++i) {
    const TebHistoryEntryPanel* row = Row(i);
    if (!row) {
      rows.NotWritten += std::to_string(i) + ": \n";
      continue;
    }
    TebHistoryEntryPanel::TValue now;
    if (!touches) now = row->ValueAsShown(write);
    // `value` refers to `now` or to the value the row keeps, so a kept value is not copied. `now`
    // is declared outside the choice so that it outlives the reference's use.
    const TebHistoryEntryPanel::TValue& value =
        touches ? row->KeptValueAsShown(touches(*row), write) : now;
    if (!value.Problem.empty())
      rows.NotWritten += std::to_string(i) + ": " + value.Problem + "\n";
    else
      rows.Written += std::to_string(value.Written.size()) + ":" + value.Written;
  }
  return rows;
}

// In a list of three, the first row can only move down and the last only up; a single row can only
// be deleted. With no current row all three actions are off.
void TfrHistoryEntryList::UpdateActions() {
  const int index = ebControlGrid1->ItemIndex();
  const bool selected = index >= 0 && index < Count();
  actDelete->setEnabled(selected);
  actMoveUp->setEnabled(selected && index > 0);
  actMoveDown->setEnabled(selected && index < Count() - 1);
}

void TfrHistoryEntryList::actADDExecute() {
  AddRow();
  if (Count() > 0) {
    TebHistoryEntryPanel* last = Row(Count() - 1);
    // The new row is brought into view and made the current one before it takes the focus.
    ebControlGrid1->ensureWidgetVisible(last, 0, 0);
    ebControlGrid1->PanelEntered(last, true);
    last->ManualFocus();
  }
  UpdateActions();
}

void TfrHistoryEntryList::actDeleteExecute() {
  const int index = ebControlGrid1->ItemIndex();
  // The method is public and can run while its action is disabled, so it checks the index itself.
  if (index < 0 || index >= Count()) return;
  ebControlGrid1->DeletePanel(index, true);
  // No row is current after a deletion, so a second Delete does nothing until a row is chosen.
  ebControlGrid1->SetItemIndex(-1);
  UpdateActions();
}

void TfrHistoryEntryList::MoveSelected(int step) {
  const int index = ebControlGrid1->ItemIndex();
  const int target = index + step;
  // Both ends need checking: with no current row, -1 and a step of 1 give the target 0, which
  // looks valid on its own.
  if (index < 0 || index >= Count() || target < 0 || target >= Count()) return;
  ebControlGrid1->SwapPanels(index, target);
  // After the swap the moved row is found at `target`; it stays current, so repeated moves carry
  // the same row along.
  TebHistoryEntryPanel* moved = Row(target);
  ebControlGrid1->PanelEntered(moved, true);
  moved->ManualFocus();
  UpdateActions();
}

void TfrHistoryEntryList::actMoveUpExecute() { MoveSelected(-1); }

void TfrHistoryEntryList::actMoveDownExecute() { MoveSelected(1); }

// The view goes to the top first, since the rows' heights change and the old scroll position would
// no longer match the same rows.
void TfrHistoryEntryList::ExpandAll(bool expanded) {
  ebControlGrid1->verticalScrollBar()->setValue(0);
  for (int i = 0; i < Count(); ++i) Row(i)->SetExpanded(expanded);
}

void TfrHistoryEntryList::actExpandAllExecute() { ExpandAll(true); }

void TfrHistoryEntryList::actCollapseAllExecute() { ExpandAll(false); }

}  // namespace halyard
