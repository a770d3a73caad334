/*
 * Typed text becomes a filter, the filter decides which rows a list shows, and a click or Enter on
 * a row comes back as a choice. An edit hands its text to the box, which stores it, updates its
 * registered edits, calls OnFilterChanged and selects row 0; row texts are fetched only when the
 * view asks. The combo attaches to its own box without registering, so filter changes never
 * rewrite its text, and it moves that box into a popup on first use. FChanging and FLoading mark
 * text set by the program, so that it is not taken for typing.
 */
#include "controls_ui/qdSelectionBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace halyard {
namespace {

// MoveKey adds one to this, so Page Down from row 5 lands on row 16 if the list is long enough.
constexpr int kPageRows = 10;
constexpr int kPopupHeight = 200;

// Accepts one UTF-16 unit only: keys without text, such as the arrows, fail the size test, and
// accented letters fail the ranges.
bool IsFilterCharacter(const QString& text) {
  if (text.size() != 1) return false;
  const char16_t c = text[0].unicode();
  return c == u' ' || c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
         (c >= u'a' && c <= u'z');
}

bool IsEnter(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// ----------------------------------------------------------------------------
// Rows

TSelectionRowsModel::TSelectionRowsModel(TqdSelectionBox& box)
    : QAbstractListModel(&box), FBox(box) {}

// A valid parent is itself a row, and rows of a flat list have no children.
int TSelectionRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FCount;
}

QVariant TSelectionRowsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // Starts empty, so a box without an OnNeedDisplayText handler paints blank rows.
  std::string text;
  FBox.DoNeedDisplayText(index.row(), index.column(), text);
  return QString::fromStdString(text);
}

// The reset makes the view drop its selection and current row, which is why the box selects a row
// again after changing the count.
void TSelectionRowsModel::SetCount(int count) {
  beginResetModel();
  FCount = std::max(count, 0);
  endResetModel();
}

// ----------------------------------------------------------------------------
// The box

TqdSelectionBox::TqdSelectionBox(QWidget* parent, bool singleClickSelect) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  resize(width(), 120);
  FVST = new QListView(this);
  FVST->setFrameShape(QFrame::NoFrame);
  // Lets the view measure one row for all instead of asking for every row's text; it holds only
  // while all rows have the same height.
  FVST->setUniformItemSizes(true);
  FVST->setSelectionMode(QAbstractItemView::SingleSelection);
  FVST->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FVST->setCursor(Qt::PointingHandCursor);
  FModel = new TSelectionRowsModel(*this);
  FVST->setModel(FModel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FVST);
  FVST->installEventFilter(this);
  if (singleClickSelect)
    connect(FVST, &QListView::clicked, this, [this] { ListChoice(); });
  else
    connect(FVST, &QListView::doubleClicked, this, [this] { ListChoice(); });
}

TqdSelectionBox::~TqdSelectionBox() {
  // The edits keep a guarded pointer and drop it themselves.
  FEditList.clear();
}

// The comparison also ends the round trip when an edit that has just been given this filter
// reports it back.
void TqdSelectionBox::SetFilter(const std::string& value) {
  if (value != FFilter) ChangeFilterValue(value);
}

// The filter is stored before anyone is notified, as handlers read it through Filter(). Row 0 is
// selected last because OnFilterChanged may have changed the row count.
void TqdSelectionBox::ChangeFilterValue(const std::string& value) {
  FFilter = value;
  DoFilterChanged();
  SetItemIndex(0);
}

int TqdSelectionBox::ItemIndex() const {
  const QModelIndexList rows = FVST->selectionModel()->selectedRows();
  int first = -1;
  for (const QModelIndex& row : rows)
    if (first < 0 || row.row() < first) first = row.row();
  return first;
}

// The selection is cleared before the range check, so an index past the end leaves nothing
// selected. With 5 rows, -3 selects row 0, 4 selects the last row and 5 selects none. A row that
// is already selected is only scrolled into view.
void TqdSelectionBox::SetItemIndex(int value) {
  const int current = ItemIndex();
  if (current >= 0 && current == value) {
    FVST->scrollTo(FModel->index(current), QAbstractItemView::EnsureVisible);
    return;
  }
  FVST->selectionModel()->clearSelection();
  const int target = std::max(value, 0);
  if (target >= Count()) return;
  const QModelIndex row = FModel->index(target);
  FVST->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  FVST->scrollTo(row, QAbstractItemView::EnsureVisible);
}

int TqdSelectionBox::Count() const {
  return FModel->rowCount();
}

void TqdSelectionBox::SetCount(int value) {
  FModel->SetCount(value);
  // The model reset has dropped the selection. A negative value is stored as 0 rows, and
  // SetItemIndex then stops at its range check.
  if (value != 0) SetItemIndex(0);
}

// An index out of range leaves the present selection alone, where SetItemIndex would clear it.
void TqdSelectionBox::MoveSelection(int target) {
  if (target < 0 || target >= Count()) return;
  const QModelIndex row = FModel->index(target);
  FVST->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  FVST->scrollTo(row, QAbstractItemView::EnsureVisible);
}

std::string TqdSelectionBox::CurrentText() {
  const int index = ItemIndex();
  if (index < 0) return {};
  std::string text;
  DoNeedDisplayText(index, 0, text);
  return text;
}

// Registering twice keeps one entry, and removing an unknown edit does nothing. The list holds
// plain pointers, so an edit has to leave it before it is destroyed; its destructor does that.
void TqdSelectionBox::RegisterSelectionEdit(TqdSelectionEdit* edit, bool unregister) {
  if (!edit) return;
  const auto found = std::find(FEditList.begin(), FEditList.end(), edit);
  if (unregister) {
    if (found != FEditList.end()) FEditList.erase(found);
  } else if (found == FEditList.end()) {
    FEditList.push_back(edit);
  }
}

void TqdSelectionBox::SelectCurrentItem() {
  const int index = ItemIndex();
  if (index < 0) return;
  // Stored before the notification so that the handler can read LastSelectedIndex.
  FLastSelectedIndex = index;
  DoItemSelected();
}

void TqdSelectionBox::DoCustomItemSelected(const std::string& customString) {
  if (OnCustomItemSelected) OnCustomItemSelected(customString);
}

void TqdSelectionBox::DoFilterChanged() {
  // Changing an edit's text can run its OnChange handler, which may register or unregister edits;
  // the copy keeps the loop's iterators valid.
  const std::vector<TqdSelectionEdit*> edits = FEditList;
  for (TqdSelectionEdit* edit : edits) edit->ChangeFilter(FFilter);
  if (OnFilterChanged) OnFilterChanged(this);
}

void TqdSelectionBox::DoNeedDisplayText(int index, int column, std::string& cellText) {
  if (OnNeedDisplayText) OnNeedDisplayText(this, index, column, cellText);
}

void TqdSelectionBox::DoItemSelected() {
  if (OnItemSelected) OnItemSelected(this);
  // Cleared after the handler, which can therefore still read the filter that led to the choice. A
  // non-empty filter goes through the full change, including the move to row 0, but
  // LastSelectedIndex stays.
  if (FClearFilterOnSelect) SetFilter("");
}

void TqdSelectionBox::ListChoice() {
  const int index = ItemIndex();
  if (index < 0) return;
  FLastSelectedIndex = index;
  DoItemSelected();
}

// Lets a focused list be filtered without an edit. These keys notify through DoFilterChanged
// directly, even if the filter was already empty, and do not select row 0 as ChangeFilterValue
// does. False leaves keys such as the arrows to the view.
bool TqdSelectionBox::ListKeyPress(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape || key == Qt::Key_Delete) {
    FFilter.clear();
    DoFilterChanged();
    return true;
  }
  if (key == Qt::Key_Backspace) {
    if (!FFilter.empty()) FFilter.pop_back();
    DoFilterChanged();
    return true;
  }
  if (IsEnter(key)) {
    // Enter with no row selected thus leaves -1 and not the index of an earlier choice.
    FLastSelectedIndex = -1;
    const int index = ItemIndex();
    if (index >= 0) {
      FLastSelectedIndex = index;
      DoItemSelected();
    }
    return true;
  }
  if (IsFilterCharacter(event->text())) {
    FFilter += event->text().toStdString();
    DoFilterChanged();
    return true;
  }
  return false;
}

bool TqdSelectionBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FVST && event->type() == QEvent::KeyPress)
    return ListKeyPress(static_cast<QKeyEvent*>(event));
  return QFrame::eventFilter(watched, event);
}

// ----------------------------------------------------------------------------
// The edit

TqdSelectionEdit::TqdSelectionEdit(QWidget* parent) : QLineEdit(parent) {
  setFixedHeight(std::max(21, sizeHint().height()));
  setFrame(true);
  // The lambda calls the virtual TextChanged, so the combo's override runs for the same signal.
  connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

TqdSelectionEdit::~TqdSelectionEdit() {
  if (TqdSelectionBox* box = FSelectionBox.data()) box->RegisterSelectionEdit(this, true);
}

// Leaves the old box first, then takes over the new box's filter as its text. Null only detaches
// and keeps the text.
void TqdSelectionEdit::SetSelectionBox(TqdSelectionBox* value) {
  if (TqdSelectionBox* old = FSelectionBox.data()) old->RegisterSelectionEdit(this, true);
  FSelectionBox = value;
  if (value) {
    value->RegisterSelectionEdit(this, false);
    ChangeFilter(value->Filter());
  }
}

std::string TqdSelectionEdit::GetStatusText(int) {
  return {};
}

void TqdSelectionEdit::ChangeFilter(const std::string& newFilter) {
  // setText emits textChanged before it returns, and the flag stops TextChanged from sending the
  // text back to the box. It is lowered on an exception too, or later typing would no longer reach
  // the box.
  FChanging = true;
  try {
    setText(QString::fromStdString(newFilter));
  } catch (...) {
    FChanging = false;
    throw;
  }
  FChanging = false;
}

void TqdSelectionEdit::SetStatusText(const std::string&) {}

void TqdSelectionEdit::ClearFilter() {
  // Emptied before the text, so that the SetFilter("") caused by clear() finds an equal value and
  // notifies nobody.
  if (TqdSelectionBox* box = FSelectionBox.data()) box->ClearFilter();
  clear();
}

void TqdSelectionEdit::TextChanged() {
  TqdSelectionBox* box = FSelectionBox.data();
  if (!FChanging && box) {
    SetStatusText("");
    box->SetFilter(text().toStdString());
  }
  // Runs for text set by the program as well as for typing.
  if (OnChange) OnChange(this);
}

bool TqdSelectionEdit::MoveKey(int key) {
  TqdSelectionBox* box = FSelectionBox.data();
  if (!box) return false;
  int step = 0;
  switch (key) {
    case Qt::Key_Down:
      step = 1;
      break;
    case Qt::Key_Up:
      step = -1;
      break;
    case Qt::Key_PageDown:
      step = kPageRows + 1;
      break;
    case Qt::Key_PageUp:
      step = -(kPageRows + 1);
      break;
    default:
      return false;
  }
  const int from = box->ItemIndex();
  if (from >= 0) {
    // Stops at the ends: with 8 rows, Page Down from row 3 aims at 14 and lands on 7. A selected
    // row implies a count of at least 1, so the upper bound is not below the lower one. With
    // nothing selected the key is consumed without a move.
    const int target = std::clamp(from + step, 0, box->Count() - 1);
    if (target != from) box->MoveSelection(target);
  }
  return true;
}

void TqdSelectionEdit::keyPressEvent(QKeyEvent* event) {
  TqdSelectionBox* box = FSelectionBox.data();
  if (IsEnter(event->key())) {
    if (box) {
      const int index = box->ItemIndex();
      if (index >= 0) {
        box->SetLastSelectedIndex(index);
        box->DoItemSelected();
      } else {
        box->DoCustomItemSelected(text().toStdString());
      }
    }
    // Accepted even without a box, so Enter does not travel on to a parent such as a dialog.
    event->accept();
    return;
  }
  if (!MoveKey(event->key())) QLineEdit::keyPressEvent(event);
  // Read again because the key may have run handlers that detached or destroyed the box.
  if (TqdSelectionBox* attached = FSelectionBox.data()) {
    const int index = attached->ItemIndex();
    SetStatusText(index >= 0 ? GetStatusText(index) : std::string());
  }
}

// ----------------------------------------------------------------------------
// The combo

TqdSelectionComboBase::TqdSelectionComboBase(QWidget* parent, bool singleClickSelect)
    : TqdSelectionEdit(parent) {
  FBox = new TqdSelectionBox(nullptr, singleClickSelect);
  FBox->setParent(this);
  FBox->hide();
  // Otherwise a choice would empty the filter, call OnFilterChanged and move the selection to row
  // 0.
  FBox->SetClearFilterOnSelect(false);
  // A registered combo would get ChangeFilter on every filter change, which marks a value as held
  // and closes the list while the user is still typing.
  AttachBoxDirectly(FBox);
}

TqdSelectionComboBase::~TqdSelectionComboBase() = default;

int TqdSelectionComboBase::ExampleWidth() const {
  const QFontMetrics metrics(FPopup ? FPopup->font() : font());
  return metrics.horizontalAdvance(QString::fromStdString(FPopupWidthMaxExample));
}

void TqdSelectionComboBase::SetPopupWidthMaxExample(const std::string& value) {
  if (value == FPopupWidthMaxExample) return;
  FPopupWidthMaxExample = value;
  if (FPopup) FPopup->resize(std::max(width(), ExampleWidth()), FPopup->height());
}

void TqdSelectionComboBase::SetCount(int value) {
  Box()->SetCount(value);
  if (value == 0) HidePopup();
}

// setText runs TextChanged, which can pass the text to the box and open the drop-down, so
// HidePopup comes last. FHaveValue lets the text survive the loss of focus.
void TqdSelectionComboBase::ChangeFilter(const std::string& newFilter) {
  setText(QString::fromStdString(newFilter));
  FLastValue = newFilter;
  FHaveValue = true;
  HidePopup();
}

void TqdSelectionComboBase::HidePopup() {
  if (!FPopupShowing) return;
  if (FPopup) FPopup->hide();
  FPopupShowing = false;
}

void TqdSelectionComboBase::ShowPopup() {
  if (FPopupShowing || Changing()) return;
  DropDown();
  setFocus(Qt::OtherFocusReason);
}

void TqdSelectionComboBase::ResetSelection() {
  setText(QString());
}

void TqdSelectionComboBase::DropDown() {
  if (!FPopup) {
    FPopup = new QFrame(this, Qt::Popup);
    static_cast<QFrame*>(FPopup)->setFrameShape(QFrame::Box);
    FPopup->setFocusProxy(this);
    FPopup->installEventFilter(this);
    // Qt runs the filter installed last first, so keys on the list reach the combo before the
    // box's own ListKeyPress.
    FBox->VST()->installEventFilter(this);
    // The keyboard stays in the combo while its list is open: a click on a row would otherwise
    // take the focus into the list, and the combo, left without a value, would empty itself
    // before the click chose the row.
    FBox->VST()->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(FPopup);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  // Placed by its client area, directly under the combo.
  const QPoint topLeft = mapToGlobal(QPoint(0, height()));
  int popupWidth = std::max(ExampleWidth(), width());
  const QScreen* screen = this->screen();
  const int screenWidth = screen ? screen->geometry().width() : popupWidth;
  if (popupWidth > screenWidth) popupWidth = screenWidth - topLeft.x();
  FPopup->setGeometry(QRect(topLeft, QSize(popupWidth, kPopupHeight)));
  // Needed once, on the first drop-down. Changing a widget's parent hides it, hence the show().
  if (FBox->parentWidget() != FPopup) {
    FBox->setParent(FPopup);
    FPopup->layout()->addWidget(FBox);
    FBox->show();
  }
  if (Count() < 1)
    FPopup->hide();
  else
    FPopup->show();
  // Taken from the real state: with no rows the popup stays hidden and the flag false, so a later
  // ShowPopup tries again.
  FPopupShowing = FPopup->isVisible();
}

void TqdSelectionComboBase::TextChanged() {
  // While loading, a text change touches neither popup nor filter and does not reach OnChange.
  if (FLoading) return;
  if (!text().isEmpty()) {
    if (!FPopup || !FPopup->isVisible()) ShowPopup();
  } else if (FHidePopupOnBlankFilter) {
    HidePopup();
  }
  // Passing on the filter comes last; an owner that answers with SetCount(0) closes the list just
  // opened.
  TqdSelectionEdit::TextChanged();
}

void TqdSelectionComboBase::keyPressEvent(QKeyEvent* event) {
  // Escape closes an open list; with none open it is the window's (a dialog's Cancel).
  if (event->key() == Qt::Key_Escape && FPopupShowing) {
    HidePopup();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Down) {
    if (FPopup && FPopup->isVisible()) {
      if (FBox->OnKeyDown) FBox->OnKeyDown(event);
    } else {
      ShowPopup();
    }
  }
  TqdSelectionEdit::keyPressEvent(event);
}

void TqdSelectionComboBase::focusOutEvent(QFocusEvent* event) {
  // The drop-down taking the keyboard is not leaving the combo.
  if (event->reason() != Qt::PopupFocusReason) {
    HidePopup();
    // Text stays only if a value is marked as held; otherwise what was typed is emptied on
    // leaving.
    if (!FHaveValue || text().isEmpty()) ResetSelection();
  }
  TqdSelectionEdit::focusOutEvent(event);
}

bool TqdSelectionComboBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FPopup || watched == FBox->VST()) {
    if (event->type() == QEvent::KeyPress) {
      // Keys typed while the drop-down is open belong to the combo, as they would without it.
      keyPressEvent(static_cast<QKeyEvent*>(event));
      return true;
    }
    // Qt closes a popup by itself on a click outside, without HidePopup. A flag left true would
    // make ShowPopup return at once.
    if (watched == FPopup && event->type() == QEvent::Hide) FPopupShowing = false;
  }
  return TqdSelectionEdit::eventFilter(watched, event);
}

}  // namespace halyard
