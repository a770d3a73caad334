#include "history_ui/editor/UserEditWatch.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "controls_ui/ebControlGrid.h"
#include "history_ui/editor/PageTouches.h"
#include "ui/ebDialogs.h"

namespace halyard {

namespace {

constexpr const char* kShowsOnlyProperty = "halyardShowsOnly";
constexpr const char* kShowsChosenItemProperty = "halyardShowsChosenItem";
constexpr const char* kMadeWhenShownProperty = "halyardMadeWhenShown";

// Marked as only choosing what is shown, or, unless `chosenItems`, as showing a model's chosen
// item or made when shown: neither it nor anything inside it is read.
bool MarkedApart(const QWidget& widget, bool chosenItems) {
  if (widget.property(kShowsOnlyProperty).toBool()) return true;
  return !chosenItems && (widget.property(kShowsChosenItemProperty).toBool() ||
                          widget.property(kMadeWhenShownProperty).toBool());
}

void AppendRows(const QAbstractItemModel& model, const QModelIndex& parent, QStringList& lines) {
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
std::optional<QString> ValueOf(const QWidget& widget) {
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

bool IsPopup(const QWidget* window) {
  return window->windowType() == Qt::Popup;
}

// A dialog's result that leaves what it edited unused.
bool Cancelled(int result) {
  return result == QDialog::Rejected || result == mrCancel;
}

}  // namespace

void MarkShowsOnly(QWidget& control) {
  control.setProperty(kShowsOnlyProperty, true);
}

void MarkShowsChosenItem(QWidget& control) { control.setProperty(kShowsChosenItemProperty, true); }

void MarkMadeWhenShown(QWidget& controls) { controls.setProperty(kMadeWhenShownProperty, true); }

namespace {

void AppendValues(QWidget& widget, const QWidget* window, const std::vector<const QWidget*>& apart,
                  bool chosenItems, TControlValues& values) {
  for (QObject* child : widget.children()) {
    if (!child->isWidgetType()) continue;
    auto* control = static_cast<QWidget*>(child);
    // A pop-up, a tool window or a dialog of the window's is no part of what it holds; nor is
    // what is read apart.
    if (control->window() != window || MarkedApart(*control, chosenItems) ||
        std::find(apart.begin(), apart.end(), control) != apart.end())
      continue;
    if (std::optional<QString> value = ValueOf(*control)) values.push_back({control, *value});
    AppendValues(*control, window, apart, chosenItems, values);
  }
}

TControlValues ValuesIn(const QWidget& root, const std::vector<const QWidget*>& apart,
                        bool chosenItems) {
  TControlValues values;
  if (MarkedApart(root, chosenItems)) return values;
  auto& from = const_cast<QWidget&>(root);
  if (std::optional<QString> value = ValueOf(from)) values.push_back({&from, *value});
  AppendValues(from, root.window(), apart, chosenItems, values);
  return values;
}

}  // namespace

TControlValues EditableValues(const QWidget& root, const std::vector<const QWidget*>& apart) {
  return ValuesIn(root, apart, false);
}

TControlValues HeldValues(const QWidget& root) { return ValuesIn(root, {}, true); }

bool SameValues(const TControlValues& then, const TControlValues& now) {
  QHash<const QWidget*, const QString*> held;
  for (const TControlValue& value : now) held.insert(value.Control.data(), &value.Value);
  qsizetype found = 0;
  for (const TControlValue& value : then) {
    // Gone since (its address may hold another control by now).
    if (value.Control.isNull()) return false;
    const auto at = held.constFind(value.Control.data());
    if (at != held.constEnd()) {
      if (**at != value.Value) return false;
      ++found;
      continue;
    }
    // A list a pop-up took for its own when it first opened (a completer's) was never a value.
    if (IsPopup(value.Control->window())) continue;
    return false;
  }
  // No control is new.
  return found == static_cast<qsizetype>(now.size());
}

TUserEditWatch::TUserEditWatch(QWidget* window) : QObject(window), FWindow(window) {
  qApp->installEventFilter(this);
}

TUserEditWatch::~TUserEditWatch() {
  if (qApp) qApp->removeEventFilter(this);
}

std::vector<const QWidget*> TUserEditWatch::RegionRoots() const {
  std::vector<const QWidget*> roots;
  for (const std::vector<TRegion>* regions : {&FParts, &FPages})
    for (const TRegion& region : *regions)
      if (region.Root) roots.push_back(region.Root);
  return roots;
}

bool TUserEditWatch::SameAsTaken(const QWidget& root, const TControlValues& taken, TRead& read,
                                 const std::vector<const QWidget*>& roots) const {
  // Untouched since it was last read: what it held then, it holds now.
  if (FTouches && read.Valid && FTouches->Touches(root) == read.At) return read.Same;
  const bool same = SameValues(taken, EditableValues(root, roots));
  // Counted once read: a page may build what it shows as it is first read.
  if (FTouches) read = TRead{true, TakenAt(const_cast<QWidget&>(root)).At, same};
  return same;
}

bool TUserEditWatch::Changed() const {
  if (FChanged || !FWindow) return FChanged;
  // An editing dialog still open: its edits may yet reach the window.
  for (const TShownDialog& shown : FDialogs)
    if (shown.Dialog && shown.Dialog->isVisible() &&
        !SameValues(shown.Values, EditableValues(*shown.Dialog)))
      return true;
  if (!FBaseline) return true;
  const std::vector<const QWidget*> roots = RegionRoots();
  if (!SameAsTaken(*FWindow, *FBaseline, FWindowRead, roots)) return true;
  for (const std::vector<TRegion>* regions : {&FPages, &FParts})
    for (const TRegion& region : *regions) {
      if (!region.Root) continue;
      if (!region.Values || !SameAsTaken(*region.Root, *region.Values, region.Read, roots))
        return true;
    }
  return false;
}

void TUserEditWatch::ReadsByPage(TPageTouches& touches) { FTouches = &touches; }

void TUserEditWatch::Baseline() {
  if (FBaseline || !FWindow) return;
  FPages.clear();
  if (FTouches) {
    // Each part is counted on its own as well; the pages are the touches' other pages.
    for (const TRegion& part : FParts)
      if (part.Root) FTouches->Watch(*part.Root);
    for (QWidget* page : FTouches->Pages()) {
      bool part = false;
      for (const TRegion& known : FParts) part = part || known.Root == page;
      if (!part) FPages.push_back(TRegion{page, std::nullopt, {}});
    }
  }
  const std::vector<const QWidget*> roots = RegionRoots();
  FBaseline = EditableValues(*FWindow, roots);
  FWindowRead = TakenAt(*FWindow);
  for (TRegion& page : FPages) {
    page.Values = EditableValues(*page.Root, roots);
    page.Read = TakenAt(*page.Root);
  }
  for (TRegion& part : FParts)
    if (part.Root && !part.Values) {
      part.Values = EditableValues(*part.Root, roots);
      part.Read = TakenAt(*part.Root);
    }
}

TUserEditWatch::TRead TUserEditWatch::TakenAt(QWidget& root) const {
  if (!FTouches) return {};
  // What was just taken is what it holds until the next touch; from now on every control of it
  // tells when its value changes.
  FTouches->ConnectNotices(root);
  return TRead{true, FTouches->Touches(root), true};
}

void TUserEditWatch::LoadsApart(QWidget& part) {
  for (const TRegion& known : FParts)
    if (known.Root == &part) return;
  FParts.push_back(TRegion{&part, std::nullopt, {}});
}

void TUserEditWatch::Loaded(QWidget& part) {
  const std::vector<const QWidget*> roots = RegionRoots();
  for (TRegion& known : FParts)
    if (known.Root == &part) {
      known.Values = EditableValues(part, roots);
      known.Read = TakenAt(part);
    }
}

QDialog* TUserEditWatch::DialogOf(const QWidget* widget) const {
  const QWidget* window = widget->window();
  while (window && window != FWindow && IsPopup(window))
    window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (!window || window == FWindow || qobject_cast<const QMessageBox*>(window)) return nullptr;
  // Only the window's own: across windows, a dialog's owner is its parent.
  for (const QWidget* at = window; at; at = at->parentWidget())
    if (at == FWindow) return qobject_cast<QDialog*>(const_cast<QWidget*>(window));
  return nullptr;
}

void TUserEditWatch::WatchDialog(QDialog* dialog) {
  FDialogs.erase(std::remove_if(FDialogs.begin(), FDialogs.end(),
                                [](const TShownDialog& shown) { return shown.Dialog.isNull(); }),
                 FDialogs.end());
  for (TShownDialog& shown : FDialogs)
    if (shown.Dialog == dialog) {
      // Shown again: what it holds now is where its edits start.
      shown.Values = EditableValues(*dialog);
      return;
    }
  FDialogs.push_back(TShownDialog{dialog, EditableValues(*dialog)});
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    for (const TShownDialog& shown : FDialogs)
      if (shown.Dialog == dialog && !Cancelled(result) &&
          !SameValues(shown.Values, EditableValues(*dialog)))
        FChanged = true;
  });
}

bool TUserEditWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || FChanged || !FWindow || !watched->isWidgetType())
    return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (!widget->isWindow()) return false;
  if (QDialog* dialog = DialogOf(widget); dialog == widget) WatchDialog(dialog);
  return false;
}

}  // namespace halyard
