// The notice a widget gives of a change to what it holds when none of its controls tells of it (a
// row that keeps its entry until its controls are made): an event sent to the widget itself, for
// whoever watches the window's events to hear.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace halyard {

inline QEvent::Type ValueChangedEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

inline void NotifyValueChanged(QWidget& widget) {
  QEvent notice(ValueChangedEventType());
  QCoreApplication::sendEvent(&widget, &notice);
}

}  // namespace halyard
