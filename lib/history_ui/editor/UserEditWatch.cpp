#include "history_ui/editor/UserEditWatch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

#include "ui/ebDialogs.h"

namespace halyard {

namespace {

constexpr const char* kChangesNothingProperty = "halyardChangesNothing";

bool Marked(const QObject* object) {
  return object && object->property(kChangesNothingProperty).toBool();
}

// The button, or the action it stands for, changes nothing. In a menu, the entry a click or a
// key chooses is the menu's active action; a menu marked as a whole marks the submenus it opens
// (theirs are added to it later, when it is filled).
bool MarkedChangingNothing(const QWidget* widget) {
  if (Marked(widget)) return true;
  if (const auto* tool = qobject_cast<const QToolButton*>(widget))
    return Marked(tool->defaultAction());
  if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
    if (Marked(menu->activeAction())) return true;
    for (const QWidget* at = menu->parentWidget(); qobject_cast<const QMenu*>(at);
         at = at->parentWidget())
      if (Marked(at)) return true;
  }
  return false;
}

bool IsPopup(const QWidget* window) { return window->windowType() == Qt::Popup; }

// A key that edits text: a printable character without Control or Alt, Backspace, Delete.
bool EditingKey(const QKeyEvent& key) {
  return (!key.text().isEmpty() && key.text().at(0).isPrint() &&
          !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) ||
         key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete;
}

bool ChoosingKey(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// What a person does in a dialog that is an edit of it: text typed (not a space that presses a
// push button), a box ticked, a row or an entry chosen, a value stepped; never the dialog's own
// push buttons (OK, Cancel, Close, Copy).
bool EditsInDialog(const QWidget* widget, const QEvent& event, bool popup) {
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  if (event.type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (popup) return EditingKey(key) || ChoosingKey(key);
    if (button) return button->isCheckable() && key.key() == Qt::Key_Space;
    return EditingKey(key);
  }
  if (popup) return true;
  if (button) return button->isCheckable();
  for (const QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(at) || qobject_cast<const QAbstractSpinBox*>(at) ||
        (qobject_cast<const QAbstractSlider*>(at) && !qobject_cast<const QScrollBar*>(at)))
      return true;
  return false;
}

// A dialog's result that leaves what it edited unused.
bool Cancelled(int result) { return result == QDialog::Rejected || result == mrCancel; }

}  // namespace

void MarkChangesNothing(QObject& buttonOrAction) {
  buttonOrAction.setProperty(kChangesNothingProperty, true);
}

TUserEditWatch::TUserEditWatch(QWidget* window) : QObject(window), FWindow(window) {
  qApp->installEventFilter(this);
}

TUserEditWatch::~TUserEditWatch() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TUserEditWatch::Changed() const {
  if (FChanged) return true;
  // An editing dialog still open: its edits may yet reach the window.
  return std::any_of(FEditedDialogs.begin(), FEditedDialogs.end(),
                     [](const QPointer<QDialog>& dialog) { return dialog && dialog->isVisible(); });
}

void TUserEditWatch::Reset() {
  FChanged = false;
  FEditedDialogs.clear();
}

void TUserEditWatch::Ignore(QWidget* widget) { FIgnored.emplace_back(widget); }

bool TUserEditWatch::Owned(const QWidget* widget) const {
  // Across windows too: a combo's list and a date's calendar are windows of their own.
  for (const QWidget* at = widget; at; at = at->parentWidget())
    if (at == FWindow) return true;
  return false;
}

bool TUserEditWatch::Ignored(const QWidget* widget) const {
  for (const QPointer<QWidget>& ignored : FIgnored)
    if (ignored == widget) return true;
  return qobject_cast<const QTabBar*>(widget) || qobject_cast<const QScrollBar*>(widget) ||
         MarkedChangingNothing(widget);
}

QDialog* TUserEditWatch::DialogOf(const QWidget* widget) const {
  const QWidget* window = widget->window();
  while (window && window != FWindow && IsPopup(window))
    window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (!window || window == FWindow) return nullptr;
  return qobject_cast<QDialog*>(const_cast<QWidget*>(window));
}

void TUserEditWatch::NoteDialogEdit(QDialog* dialog) {
  for (const QPointer<QDialog>& edited : FEditedDialogs)
    if (edited == dialog) return;
  FEditedDialogs.emplace_back(dialog);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    if (!Cancelled(result)) FChanged = true;
    FEditedDialogs.erase(std::remove(FEditedDialogs.begin(), FEditedDialogs.end(), dialog),
                         FEditedDialogs.end());
  });
}

bool TUserEditWatch::eventFilter(QObject* watched, QEvent* event) {
  if (FChanged || !FWindow || !watched->isWidgetType()) return false;
  const auto type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // A disabled control does nothing with a click: the window sees it only on its way to the
  // parent.
  if (!widget->isEnabled() || !Owned(widget) || Ignored(widget)) return false;
  // A tool tip only tells: a click on it closes it.
  if (widget->window()->windowType() == Qt::ToolTip) return false;
  const bool popup = widget->window() != FWindow;
  if (QDialog* dialog = DialogOf(widget)) {
    // A message box only tells or asks: its answer, by key or button, is no edit.
    if (qobject_cast<QMessageBox*>(dialog)) return false;
    if (EditsInDialog(widget, *event, IsPopup(widget->window()))) NoteDialogEdit(dialog);
    return false;
  }
  if (type == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (EditingKey(*key) || (popup && ChoosingKey(*key))) FChanged = true;
  } else if (popup || qobject_cast<QAbstractButton*>(widget)) {
    FChanged = true;
  }
  return false;
}

}  // namespace halyard
