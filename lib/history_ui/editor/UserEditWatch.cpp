#include "history_ui/editor/UserEditWatch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace halyard {

namespace {

constexpr const char* kChangesNothingProperty = "halyardChangesNothing";

// The button, or the action it stands for, changes nothing.
bool MarkedChangingNothing(const QWidget* widget) {
  if (widget->property(kChangesNothingProperty).toBool()) return true;
  if (const auto* tool = qobject_cast<const QToolButton*>(widget))
    if (const QAction* action = tool->defaultAction())
      return action->property(kChangesNothingProperty).toBool();
  return false;
}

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

bool TUserEditWatch::eventFilter(QObject* watched, QEvent* event) {
  if (FChanged || !FWindow || !watched->isWidgetType()) return false;
  const auto type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // A disabled control does nothing with a click: the window sees it only on its way to the
  // parent.
  if (!widget->isEnabled() || !Owned(widget) || Ignored(widget)) return false;
  const bool popup = widget->window() != FWindow;
  if (type == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool editing = (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                          !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) ||
                         key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    const bool choosing = popup && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (editing || choosing) FChanged = true;
  } else if (popup || qobject_cast<QAbstractButton*>(widget)) {
    FChanged = true;
  }
  return false;
}

}  // namespace halyard
