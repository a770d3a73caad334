// What a person can set in a part of a window, read control by control, for tests that compare
// what a page shows before and after (a save and a reopening, a reading that must change nothing):
// line edits, spin and date boxes, drop-down lists, check boxes and radio buttons, editable
// texts, the rows of item views and the order of a grid's rows, in the part's own window only
// (not its pop-ups or dialogs).
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <optional>
#include <vector>

#include "controls_ui/ebControlGrid.h"

namespace halyard {

// One control's value: its text, choice, date, tick, its view's rows or its grid's order.
struct TControlValue {
  QPointer<QWidget> Control;
  QString Value;
};
using TControlValues = std::vector<TControlValue>;

namespace held_values {

inline void AppendRows(const QAbstractItemModel& model, const QModelIndex& parent, QStringList& lines) {
  const int rows = model.rowCount(parent);
  const int columns = model.columnCount(parent);
  for (int row = 0; row < rows; ++row) {
    QString line = QStringLiteral("row");
    for (int column = 0; column < columns; ++column) {
      const QModelIndex index = model.index(row, column, parent);
      line += QLatin1Char('\t') + index.data(Qt::DisplayRole).toString();
      const QVariant check = index.data(Qt::CheckStateRole);
      if (check.isValid()) line += QLatin1Char('\t') + QString::number(check.toInt());
    }
    lines.push_back(line);
    const QModelIndex first = model.index(row, 0, parent);
    if (model.hasChildren(first)) AppendRows(model, first, lines);
  }
}

// The value a person can set in `widget`, when it holds one.
inline std::optional<QString> ValueOf(const QWidget& widget) {
  const QString kind = QString::fromLatin1(widget.metaObject()->className()) + QLatin1Char(':');
  if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
    // A spin box's or a drop-down list's own line is read as that control.
    if (qobject_cast<const QAbstractSpinBox*>(widget.parentWidget()) ||
        qobject_cast<const QComboBox*>(widget.parentWidget()))
      return std::nullopt;
    return kind + line->text();
  }
  // A spin box's text is written only once it shows: its value is read.
  if (const auto* spin = qobject_cast<const QSpinBox*>(&widget))
    return kind + QString::number(spin->value());
  if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(&widget))
    return kind + QString::number(spin->value(), 'g', 17);
  if (const auto* date = qobject_cast<const QDateTimeEdit*>(&widget))
    return kind + date->dateTime().toString(Qt::ISODateWithMs);
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&widget)) return kind + spin->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget))
    return kind + combo->currentText();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    // A tool button is a command or a view's toggle (a sort, a tool bar's extension), not a value.
    if (!button->isCheckable() || qobject_cast<const QToolButton*>(button)) return std::nullopt;
    return kind + (button->isChecked() ? "1" : "0");
  }
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
    if (plain->isReadOnly()) return std::nullopt;
    return kind + plain->toPlainText();
  }
  if (const auto* text = qobject_cast<const QTextEdit*>(&widget)) {
    if (text->isReadOnly()) return std::nullopt;
    return kind + text->toPlainText();
  }
  if (const auto* slider = qobject_cast<const QAbstractSlider*>(&widget)) {
    if (qobject_cast<const QScrollBar*>(&widget)) return std::nullopt;
    return kind + QString::number(slider->value());
  }
  if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
    // A drop-down list's rows are its choices, not its value: they go to its pop-up when it
    // first opens.
    for (const QWidget* at = view->parentWidget(); at; at = at->parentWidget())
      if (qobject_cast<const QComboBox*>(at)) return std::nullopt;
    QStringList rows;
    if (view->model()) AppendRows(*view->model(), view->rootIndex(), rows);
    return kind + rows.join(QLatin1Char('\n'));
  }
  if (const auto* grid = qobject_cast<const TebControlGrid*>(&widget)) {
    // The rows' order: each row's own values are read from its controls.
    QString order = kind;
    for (int index = 0; index < grid->Count(); ++index)
      order +=
          QString::number(reinterpret_cast<quintptr>(grid->Panel(index)), 16) + QLatin1Char(' ');
    return order;
  }
  return std::nullopt;
}

inline void AppendValues(QWidget& widget, const QWidget* window, TControlValues& values) {
  for (QObject* child : widget.children()) {
    if (!child->isWidgetType()) continue;
    auto* control = static_cast<QWidget*>(child);
    // A pop-up, a tool window or a dialog of the window's is no part of what it holds.
    if (control->window() != window) continue;
    if (std::optional<QString> value = ValueOf(*control)) values.push_back({control, *value});
    AppendValues(*control, window, values);
  }
}

}  // namespace held_values

// Every value `root` shows, a control each, in the order of its children.
inline TControlValues HeldValues(const QWidget& root) {
  TControlValues values;
  auto& from = const_cast<QWidget&>(root);
  if (std::optional<QString> value = held_values::ValueOf(from)) values.push_back({&from, *value});
  held_values::AppendValues(from, root.window(), values);
  return values;
}

}  // namespace halyard
