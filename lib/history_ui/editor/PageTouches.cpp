#include "history_ui/editor/PageTouches.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

#include "ui/ValueChangedEvent.h"

namespace halyard {

namespace {

// Events that only draw, place or point at a widget: none of them changes what it holds. Every
// other event may (a key, a click, a drop, a timer, a queued call, a child added or removed, a
// page shown or hidden, a focus lost that ends an edit).
bool OnlyDrawsOrPlaces(QEvent::Type type) {
  switch (type) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::ChildPolished:
    case QEvent::LayoutRequest:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::MouseMove:
    case QEvent::ToolTip:
    case QEvent::StatusTip:
    case QEvent::ToolTipChange:
    case QEvent::CursorChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::ZOrderChange:
    case QEvent::Expose:
    case QEvent::PlatformSurface:
    case QEvent::WinIdChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::DynamicPropertyChange:
      return true;
    default:
      return false;
  }
}

// What a person does (a key, a click, a wheel, a drop, a touch, a context menu, a shortcut, a
// window closed), a row built or taken away, and a widget's own notice that what it holds changed.
bool ByAPersonOrOfItsRows(QEvent::Type type) {
  if (type == ValueChangedEventType()) return true;
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::Close:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::DeferredDelete:
      return true;
    default:
      return false;
  }
}

}  // namespace

TPageTouches::TPageTouches(QWidget& window) : QObject(&window), FWindow(&window) {
  qApp->installEventFilter(this);
}

TPageTouches::~TPageTouches() {
  if (qApp) qApp->removeEventFilter(this);
}

void TPageTouches::Watch(QWidget& page) {
  for (const TPage& known : FPages)
    if (known.Root == &page) return;
  FPages.push_back(TPage{&page, 0});
}

std::vector<QWidget*> TPageTouches::Pages() const {
  std::vector<QWidget*> pages;
  for (const TPage& page : FPages)
    if (page.Root) pages.push_back(page.Root);
  return pages;
}

std::uint64_t TPageTouches::Touches(const QWidget& page) const {
  if (&page == FWindow) return FAll + FRest;
  std::uint64_t every = FAll + FRest;
  for (const TPage& known : FPages) {
    if (known.Root == &page) return FAll + known.Count;
    every += known.Count;
  }
  return every;
}

TPageTouches::TPlace TPageTouches::PlaceOf(const QWidget* widget, const QWidget*& inWindow) const {
  // Out of pop-ups (a menu, a drop-down's list, a completer) to the widget that owns them.
  const QWidget* at = widget;
  while (at && at->window() != FWindow && at->window()->windowType() == Qt::Popup)
    at = at->window()->parentWidget();
  if (!at) return TPlace::Elsewhere;
  if (at->window() == FWindow) {
    inWindow = at;
    return TPlace::Window;
  }
  for (const QWidget* owner = at->window()->parentWidget(); owner; owner = owner->parentWidget())
    if (owner == FWindow) return TPlace::Dialog;
  return TPlace::Elsewhere;
}

std::uint64_t TPageTouches::TouchesWithin(const QWidget& part) {
  auto found = FParts.find(&part);
  if (found == FParts.end()) {
    found = FParts.insert(&part, 0);
    connect(&part, &QObject::destroyed, this, [this, address = &part] { FParts.remove(address); });
  }
  return FAll + *found;
}

void TPageTouches::TouchPagesHolding(const QWidget* widget) {
  bool inPage = false;
  for (const QWidget* up = widget; up && up != FWindow; up = up->parentWidget()) {
    if (const auto part = FParts.find(up); part != FParts.end()) ++*part;
    for (TPage& page : FPages)
      if (page.Root == up) {
        ++page.Count;
        inPage = true;
      }
  }
  if (!inPage) ++FRest;
}

void TPageTouches::Touch(const QWidget* widget) {
  if (!FWindow) return;
  const QWidget* inWindow = nullptr;
  switch (PlaceOf(widget, inWindow)) {
    case TPlace::Window:
      TouchPagesHolding(inWindow);
      return;
    case TPlace::Dialog:
      TouchAll();
      return;
    case TPlace::Elsewhere:
      return;
  }
}

bool TPageTouches::eventFilter(QObject* watched, QEvent* event) {
  if (!FWindow || OnlyDrawsOrPlaces(event->type())) return false;
  // An object that is no widget (a timer, a model) belongs to the widget it hangs under.
  const QObject* at = watched;
  while (at && !at->isWidgetType()) at = at->parent();
  if (!at) return false;
  const QWidget* inWindow = nullptr;
  switch (PlaceOf(static_cast<const QWidget*>(at), inWindow)) {
    case TPlace::Window:
      // The window's controls tell their own changes; what they cannot tell is what a person
      // does to a control that holds its value out of sight, and a row built or taken away.
      if (ByAPersonOrOfItsRows(event->type())) TouchPagesHolding(inWindow);
      return false;
    case TPlace::Dialog:
      // A dialog's controls are not heard: whatever reaches it may be an edit.
      TouchAll();
      return false;
    case TPlace::Elsewhere:
      return false;
  }
  return false;
}

void TPageTouches::ConnectModel(QObject& view) {
  auto* itemView = qobject_cast<QAbstractItemView*>(&view);
  QAbstractItemModel* model = itemView ? itemView->model() : nullptr;
  if (!model) return;
  // A view's model may be replaced: each model it shows is connected once, for that view.
  constexpr const char* kConnectedModel = "halyardTouchesModel";
  if (view.property(kConnectedModel).value<QObject*>() == model) return;
  view.setProperty(kConnectedModel, QVariant::fromValue<QObject*>(model));
  auto touch = [this, itemView] { Touch(itemView); };
  connect(model, &QAbstractItemModel::dataChanged, itemView, touch);
  connect(model, &QAbstractItemModel::rowsInserted, itemView, touch);
  connect(model, &QAbstractItemModel::rowsRemoved, itemView, touch);
  connect(model, &QAbstractItemModel::rowsMoved, itemView, touch);
  connect(model, &QAbstractItemModel::columnsInserted, itemView, touch);
  connect(model, &QAbstractItemModel::columnsRemoved, itemView, touch);
  connect(model, &QAbstractItemModel::columnsMoved, itemView, touch);
  connect(model, &QAbstractItemModel::modelReset, itemView, touch);
  connect(model, &QAbstractItemModel::layoutChanged, itemView, touch);
}

void TPageTouches::ConnectControl(QWidget& control) {
  if (auto* view = qobject_cast<QAbstractItemView*>(&control)) ConnectModel(*view);
  if (FConnected.contains(&control)) return;
  FConnected.insert(&control);
  connect(&control, &QObject::destroyed, this,
          [this, address = static_cast<const QObject*>(&control)] { FConnected.remove(address); });
  auto touch = [this, &control] { Touch(&control); };
  if (auto* line = qobject_cast<QLineEdit*>(&control))
    connect(line, &QLineEdit::textChanged, this, touch);
  else if (auto* spin = qobject_cast<QSpinBox*>(&control))
    connect(spin, &QSpinBox::valueChanged, this, touch);
  else if (auto* spin = qobject_cast<QDoubleSpinBox*>(&control))
    connect(spin, &QDoubleSpinBox::valueChanged, this, touch);
  else if (auto* date = qobject_cast<QDateTimeEdit*>(&control))
    connect(date, &QDateTimeEdit::dateTimeChanged, this, touch);
  else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
    connect(combo, &QComboBox::currentIndexChanged, this, touch);
    connect(combo, &QComboBox::currentTextChanged, this, touch);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&control))
    connect(button, &QAbstractButton::toggled, this, touch);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
    connect(plain, &QPlainTextEdit::textChanged, this, touch);
  else if (auto* text = qobject_cast<QTextEdit*>(&control))
    connect(text, &QTextEdit::textChanged, this, touch);
  else if (auto* slider = qobject_cast<QAbstractSlider*>(&control))
    connect(slider, &QAbstractSlider::valueChanged, this, touch);
  if (auto* graphics = qobject_cast<QGraphicsView*>(&control); graphics && graphics->scene())
    connect(graphics->scene(), &QGraphicsScene::changed, this, touch);
}

void TPageTouches::ConnectNotices(QWidget& root) {
  ConnectUnder(root, &root == FWindow);
}

void TPageTouches::ConnectUnder(QWidget& control, bool outsidePages) {
  ConnectControl(control);
  for (QObject* child : control.children()) {
    if (!child->isWidgetType()) continue;
    auto* inside = static_cast<QWidget*>(child);
    // The window's rest leaves its pages to their own readers.
    if (outsidePages && std::any_of(FPages.begin(), FPages.end(),
                                    [inside](const TPage& page) { return page.Root == inside; }))
      continue;
    ConnectUnder(*inside, outsidePages);
  }
}

}  // namespace halyard
