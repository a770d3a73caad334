/*
 * Stacks row panels from top to bottom in a scrolled content widget and tracks which row is
 * current. FIds and FPanels run in parallel, so each insertion, removal or move has to change both
 * at the same index. Panels find their grid through the parent chain and report focus, drops and
 * height changes to it; the grid answers by setting the item index, recolouring or restacking.
 * Apart from appending, changes to the order end in RepositionPanels, which does nothing between
 * BeginUpdate and EndUpdate.
 */
#include "controls_ui/ebControlGrid.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <map>
#include <mutex>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebFrame.h"
#include "core/ebStatusIntf.h"

namespace halyard {
namespace {

constexpr const char* kPanelMime = "application/x-halyard-control-panel";

// A function-local static is built on first use, so panel classes can be registered even during
// static initialisation. Keys are upper-cased names, which makes lookups ignore case; registering
// a name again replaces its factory.
std::map<std::string, TebControlPanelFactory>& PanelClasses() {
  static std::map<std::string, TebControlPanelFactory> classes;
  return classes;
}

void SetPanelColour(QWidget* panel, const QColor& colour) {
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colour);
  panel->setPalette(palette);
  // A child widget does not paint its own background by default, so without this the palette
  // colour would not show.
  panel->setAutoFillBackground(true);
}

}  // namespace

// ----------------------------------------------------------------------------
// Panel

TebControlPanel::TebControlPanel(QWidget* parent) : QFrame(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  resize(width(), 41);
}

TebControlGrid* TebControlPanel::Grid() const {
  // A row's direct parent is the content widget, not the grid, so the search climbs until a grid
  // turns up; it gives null for a panel not yet placed in one.
  for (QWidget* up = parentWidget(); up; up = up->parentWidget())
    if (auto* grid = qobject_cast<TebControlGrid*>(up)) return grid;
  return nullptr;
}

void TebControlPanel::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  if (TebControlGrid* grid = Grid()) grid->PanelEntered(this, false);
}

void TebControlPanel::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  if (TebControlGrid* grid = Grid()) grid->PanelExited(this);
}

void TebControlPanel::mousePressEvent(QMouseEvent* event) {
  QFrame::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  FPressed = event->button() == Qt::LeftButton;
  FPressPoint = event->position().toPoint();
}

void TebControlPanel::mouseMoveEvent(QMouseEvent* event) {
  QFrame::mouseMoveEvent(event);
  if (!FPressed || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - FPressPoint).manhattanLength() <
      TebControlGrid::kDragThreshold)
    return;
  // exec below runs until the drag ends, so the press is cleared first to keep later mouse moves
  // from starting a second drag.
  FPressed = false;
  auto* data = new QMimeData;
  // The format marks the drag as a row. The drop takes the panel from event->source(), which Qt
  // leaves null for drags from another application, and not from this number.
  data->setData(kPanelMime, QByteArray::number(reinterpret_cast<quintptr>(this)));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->exec(Qt::MoveAction);
}

void TebControlPanel::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(kPanelMime) && qobject_cast<TebControlPanel*>(event->source()))
    event->acceptProposedAction();
}

void TebControlPanel::dropEvent(QDropEvent* event) {
  auto* dragged = qobject_cast<TebControlPanel*>(event->source());
  TebControlGrid* grid = Grid();
  if (!dragged || !grid) return;
  grid->DropPanel(dragged, this, event->position().toPoint().y());
  event->acceptProposedAction();
}

void TebControlPanel::resizeEvent(QResizeEvent* event) {
  const int oldHeight = event->oldSize().height();
  QFrame::resizeEvent(event);
  // Width changes are ignored, which also keeps RepositionPanels from calling itself through its
  // own setGeometry, since that leaves the height alone. A negative old height marks a first event
  // with no earlier size.
  if (oldHeight >= 0 && oldHeight != height())
    if (TebControlGrid* grid = Grid()) grid->RepositionPanels(0);
}

// ----------------------------------------------------------------------------
// Grid

TebControlGrid::TebControlGrid(QWidget* parent) : QScrollArea(parent) {
  FContent = new QWidget;
  setWidget(FContent);
  // The grid sizes the content widget itself to the height of the stacked rows, so the scroll area
  // must not stretch it.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SetPanelColour(FContent, QApplication::palette().color(QPalette::Base));
  FRowSelectColour = QApplication::palette().color(QPalette::Highlight);
  resize(width(), 150);
}

TebControlGrid::~TebControlGrid() = default;

void TebControlGrid::RegisterControlPanelClass(const std::string& name,
                                               TebControlPanelFactory factory) {
  PanelClasses()[UpperCase(name)] = std::move(factory);
}

void TebControlGrid::SetPanelClassName(const std::string& name) {
  if (name == FPanelClassName) return;
  FPanelClassName = name;
  const auto found = PanelClasses().find(UpperCase(name));
  if (found == PanelClasses().end()) throw EQDException("Class %s not found", {name});
  FDefaultPanelClass = found->second;
}

void TebControlGrid::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TebControlGrid::ResetColour(TebControlPanel* panel) {
  // The normal row colour is the content widget's background, which the constructor took from the
  // palette's Base.
  SetPanelColour(panel, FContent->palette().color(QPalette::Window));
}

void TebControlGrid::SetItemIndex(int value) {
  FItemIndex = value;
  // During an update FOldItemIndex keeps the row that was current at BeginUpdate, so focus changes
  // while rows come and go do not lose it; RepositionPanels goes back to it.
  if (FUpdateCount == 0) FOldItemIndex = value;
}

TebControlPanel* TebControlGrid::Add(const std::string& id, int eventID) {
  HALYARD_ASSERT(static_cast<bool>(FDefaultPanelClass), "No default panel Class Defined");
  TebControlPanel* panel = FDefaultPanelClass(FContent);
  // The tag is set before AddPanel so that Initialise and the onAddPanel handler already find it.
  panel->SetTag(eventID);
  AddPanel(id, panel);
  return panel;
}

void TebControlGrid::AddPanel(const std::string& id, TebControlPanel* panel) {
  // The row is listed before Initialise and onAddPanel run, so both can look it up by id or index.
  // Ids are not checked for duplicates.
  FIds.push_back(id);
  FPanels.push_back(panel);
  panel->setParent(FContent);
  panel->resize(viewport()->width(), panel->height());
  panel->Initialise();
  // QRect::bottom() is y + height - 1, hence the + 1: a row at 41 with height 41 has bottom 81,
  // and the next starts at 82.
  const int top = FPanels.size() > 1 ? FPanels[FPanels.size() - 2]->geometry().bottom() + 1 : 0;
  panel->move(0, top);
  // setParent hides a widget, so it has to be shown again.
  panel->show();
  DoAddPanel(panel);
  ResetColour(panel);
  FContent->resize(viewport()->width(), top + panel->height());
}

void TebControlGrid::DoAddPanel(TebControlPanel* panel) {
  if (onAddPanel) onAddPanel(this, panel);
}

// The index is not checked and has to lie in 0 .. Count(), where Count() appends. Unlike AddPanel,
// this does not call Initialise or onAddPanel.
void TebControlGrid::InsertPanel(const std::string& id, int index, TebControlPanel* panel) {
  FIds.insert(FIds.begin() + index, id);
  FPanels.insert(FPanels.begin() + index, panel);
  panel->setParent(FContent);
  panel->move(0, panel->y());
  panel->show();
  RepositionPanels(index);
}

TebControlPanel* TebControlGrid::DeletePanel(int index, bool freePanel) {
  CheckIndex(index);
  TebControlPanel* panel = FPanels[static_cast<std::size_t>(index)];
  // Hiding can take the focus away, so it happens while the row is still listed and PanelExited
  // can find its index.
  panel->hide();
  FIds.erase(FIds.begin() + index);
  FPanels.erase(FPanels.begin() + index);
  // A panel that is not freed comes back hidden and still a child of the content widget, which
  // deletes it in the end unless the caller gives it another parent.
  if (freePanel) {
    delete panel;
    panel = nullptr;
  }
  RepositionPanels(index);
  return panel;
}

void TebControlGrid::DeleteAllPanels() {
  // Going from the end keeps the remaining indices valid and spares the restacking, as each
  // removed index then equals Count() and RepositionPanels returns at once.
  for (int i = Count() - 1; i >= 0; --i) DeletePanel(i, true);
}

void TebControlGrid::DeleteInvalidPanels() {
  for (int i = Count() - 1; i >= 0; --i)
    if (!FPanels[static_cast<std::size_t>(i)]->isValid()) DeletePanel(i, true);
}

void TebControlGrid::MovePanel(TebControlPanel* from, TebControlPanel* target, bool before) {
  const int fromIndex = IndexOfPanel(from);
  const int targetIndex = IndexOfPanel(target);
  if (fromIndex < 0 || targetIndex < 0) return;
  const std::string id = FIds[static_cast<std::size_t>(fromIndex)];
  FIds.erase(FIds.begin() + fromIndex);
  FPanels.erase(FPanels.begin() + fromIndex);
  int insertAt;
  // Removing the row first shifts a target further down by one. With A B C D, moving A (0) before
  // C (2) inserts at 1 and gives B A C D; after C it inserts at 2 and gives B C A D.
  if (fromIndex < targetIndex)
    insertAt = before ? targetIndex - 1 : targetIndex;
  else
    insertAt = before ? targetIndex : targetIndex + 1;
  FIds.insert(FIds.begin() + insertAt, id);
  FPanels.insert(FPanels.begin() + insertAt, from);
  RepositionPanels(std::min(fromIndex, targetIndex));
}

void TebControlGrid::SwapPanels(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FIds[static_cast<std::size_t>(index1)], FIds[static_cast<std::size_t>(index2)]);
  std::swap(FPanels[static_cast<std::size_t>(index1)], FPanels[static_cast<std::size_t>(index2)]);
  RepositionPanels(std::min(index1, index2));
}

// Compares ids without regard to case; among duplicates the first row wins, and -1 means not
// found.
int TebControlGrid::IndexOf(const std::string& id) const {
  for (std::size_t i = 0; i < FIds.size(); ++i)
    if (SameText(FIds[i], id)) return static_cast<int>(i);
  return -1;
}

int TebControlGrid::IndexOfPanel(const TebControlPanel* panel) const {
  for (std::size_t i = 0; i < FPanels.size(); ++i)
    if (FPanels[i] == panel) return static_cast<int>(i);
  return -1;
}

TebControlPanel* TebControlGrid::GetPanel(int index) const {
  CheckIndex(index);
  return FPanels[static_cast<std::size_t>(index)];
}

void TebControlGrid::BeginUpdate() {
  ++FUpdateCount;
  FOldItemIndex = FItemIndex;
}

void TebControlGrid::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
}

void TebControlGrid::RepositionPanels(int startIndex) {
  // The second test also covers an empty grid, so FPanels.back() below has a row to return.
  if (FUpdateCount > 0 || startIndex >= Count()) return;
  verticalScrollBar()->setValue(0);
  for (int i = std::max(startIndex, 0); i < Count(); ++i) {
    TebControlPanel* panel = FPanels[static_cast<std::size_t>(i)];
    // Each top comes from the row above, so the rows before startIndex must already be in place.
    const int top = i == 0 ? 0
                           : FPanels[static_cast<std::size_t>(i - 1)]->y() +
                                 FPanels[static_cast<std::size_t>(i - 1)]->height();
    panel->setGeometry(0, top, viewport()->width(), panel->height());
  }
  const TebControlPanel* last = FPanels.back();
  FContent->resize(viewport()->width(), last->y() + last->height());
  // Removing rows can leave the remembered index past the end: with five rows and the last one
  // current, deleting row 1 leaves four, and 4 becomes 3.
  if (FOldItemIndex > Count() - 1) FOldItemIndex = Count() - 1;
  SetItemIndex(FOldItemIndex);
  if (FItemIndex != -1) {
    TebControlPanel* current = FPanels[static_cast<std::size_t>(FItemIndex)];
    if (current->focusPolicy() != Qt::NoFocus && current->isVisible()) {
      current->setFocus(Qt::OtherFocusReason);
      current->ManualFocus();
    }
    // Brings the current row back into view after the scroll to the top above.
    ensureWidgetVisible(current, 0, 0);
  }
}

void TebControlGrid::UpdatepanelWidths() {
  // While hidden the viewport may not have its final width; resizeEvent and showEvent fit the rows
  // later.
  if (!isVisible()) return;
  for (TebControlPanel* panel : FPanels) panel->resize(viewport()->width(), panel->height());
}

void TebControlGrid::PanelEntered(TebControlPanel* panel, bool clearOtherFocus) {
  SetItemIndex(IndexOfPanel(panel));
  if (clearOtherFocus)
    for (TebControlPanel* other : FPanels) ResetColour(other);
  if (FRowSelect) SetPanelColour(panel, FRowSelectColour);
}

void TebControlGrid::PanelExited(TebControlPanel* panel) {
  // The row the focus moved to may have been entered first; it stays the current one.
  if (ItemIndex() == IndexOfPanel(panel)) SetItemIndex(-1);
  ResetColour(panel);
}

void TebControlGrid::DropPanel(TebControlPanel* dragged, TebControlPanel* target, int y) {
  // The upper half of the target means before it: for a height of 41 the half is 20, so y = 19
  // drops before and y = 20 after. A panel from another grid is not found by MovePanel and changes
  // nothing.
  MovePanel(dragged, target, y < target->height() / 2);
}

void TebControlGrid::mousePressEvent(QMouseEvent* event) {
  QScrollArea::mousePressEvent(event);
  if (IsFrameworkStopped()) return;
  if (TRef<IStatusManager> manager = Framework()->StatusManager())
    manager->TriggerStatusEvent(kClickStatusEvent, "", FTag, nullptr);
}

void TebControlGrid::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The rows are as wide as the grid, also those added while it was hidden and narrow (a
  // record's rows read before its form shows).
  for (TebControlPanel* panel : FPanels) panel->resize(viewport()->width(), panel->height());
  if (!FPanels.empty()) {
    const TebControlPanel* last = FPanels.back();
    // The content has to follow the new width too, or the wider rows would be clipped at its edge.
    FContent->resize(viewport()->width(), last->y() + last->height());
  }
}

void TebControlGrid::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // A grid laid out while hidden has its width before it shows; its rows may not have followed.
  for (TebControlPanel* panel : FPanels) panel->resize(viewport()->width(), panel->height());
}

}  // namespace halyard
