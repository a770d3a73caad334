// Window helpers: cursors, rectangles, window placement and list columns.
#include "ui/VCLUtilUI.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

namespace {

struct TCursorEntry {
  TCursor Cursor;
  const char* Ident;
  Qt::CursorShape Shape;
};

// Shapes for cursors Qt lacks are the nearest it has; the first entry of a shape wins when a
// shape is turned back into a number.
constexpr TCursorEntry kCursors[] = {
    {crDefault, "crDefault", Qt::ArrowCursor},
    {crNone, "crNone", Qt::BlankCursor},
    {crArrow, "crArrow", Qt::ArrowCursor},
    {crCross, "crCross", Qt::CrossCursor},
    {crIBeam, "crIBeam", Qt::IBeamCursor},
    {crSizeNESW, "crSizeNESW", Qt::SizeBDiagCursor},
    {crSizeNS, "crSizeNS", Qt::SizeVerCursor},
    {crSizeNWSE, "crSizeNWSE", Qt::SizeFDiagCursor},
    {crSizeWE, "crSizeWE", Qt::SizeHorCursor},
    {crUpArrow, "crUpArrow", Qt::UpArrowCursor},
    {crHourGlass, "crHourGlass", Qt::WaitCursor},
    {crDrag, "crDrag", Qt::DragMoveCursor},
    {crNoDrop, "crNoDrop", Qt::ForbiddenCursor},
    {crHSplit, "crHSplit", Qt::SplitHCursor},
    {crVSplit, "crVSplit", Qt::SplitVCursor},
    {crMultiDrag, "crMultiDrag", Qt::DragCopyCursor},
    {crSQLWait, "crSQLWait", Qt::WaitCursor},
    {crNo, "crNo", Qt::ForbiddenCursor},
    {crAppStart, "crAppStart", Qt::BusyCursor},
    {crHelp, "crHelp", Qt::WhatsThisCursor},
    {crHandPoint, "crHandPoint", Qt::PointingHandCursor},
    {crSizeAll, "crSizeAll", Qt::SizeAllCursor},
};

// The screen cursor and the saved ones; touched on the main thread only.
struct TCursorState {
  TCursor Shown = crDefault;
  bool OverrideSet = false;
  std::vector<TCursor> Saved;
};

TCursorState& CursorState() {
  static TCursorState state;
  return state;
}

bool OnMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

void ShowCursor(TCursor cursor) {
  TCursorState& state = CursorState();
  state.Shown = cursor;
  if (cursor == crDefault) {
    if (state.OverrideSet) QGuiApplication::restoreOverrideCursor();
    state.OverrideSet = false;
  } else if (state.OverrideSet) {
    QGuiApplication::changeOverrideCursor(QCursor(CursorShapeOf(cursor)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(CursorShapeOf(cursor)));
    state.OverrideSet = true;
  }
}

}  // namespace

bool CursorToIdent(TCursor cursor, std::string& ident) {
  for (const TCursorEntry& entry : kCursors)
    if (entry.Cursor == cursor) {
      ident = entry.Ident;
      return true;
    }
  return false;
}

bool IdentToCursor(const std::string& ident, TCursor& cursor) {
  for (const TCursorEntry& entry : kCursors)
    if (SameText(ident, entry.Ident)) {
      cursor = entry.Cursor;
      return true;
    }
  return false;
}

Qt::CursorShape CursorShapeOf(TCursor cursor) {
  for (const TCursorEntry& entry : kCursors)
    if (entry.Cursor == cursor) return entry.Shape;
  return Qt::ArrowCursor;
}

TCursor CursorOfShape(Qt::CursorShape shape) {
  for (const TCursorEntry& entry : kCursors)
    if (entry.Shape == shape) return entry.Cursor;
  return crDefault;
}

TCursor ScreenCursor() {
  return CursorState().Shown;
}

void PushCursor(TCursor cursor) {
  if (!OnMainThread()) return;
  TCursorState& state = CursorState();
  state.Saved.push_back(state.Shown);
  ShowCursor(cursor);
}

void PopCursor() {
  if (!OnMainThread()) return;
  TCursorState& state = CursorState();
  if (state.Saved.empty()) throw EListError("List index out of bounds (-1)");
  TCursor saved = state.Saved.back();
  state.Saved.pop_back();
  ShowCursor(saved);
}

TAutoCursor::TAutoCursor(TCursor cursor) {
  PushCursor(cursor);
}

TAutoCursor::~TAutoCursor() {
  try {
    PopCursor();
  } catch (...) {
    // A destructor never raises; an unbalanced pop has nothing to restore.
  }
}

TRef<IInterface> AutoWaitCursor() {
  return MakeRef<TAutoCursor>(crHourGlass);
}

TRect FitRectInside(const TRect& bounds, const TRect& r) {
  return ToTRect(RectWithinArea(ToQRect(bounds), ToQRect(r), QMargins()));
}

QMargins WindowFrameRoom(const QWidget& window) {
  const Qt::WindowType type = window.windowType();
  if (window.windowFlags().testFlag(Qt::FramelessWindowHint) || type == Qt::Popup ||
      type == Qt::ToolTip || type == Qt::SplashScreen)
    return QMargins();
  // The title bar above, the rest of the room below; half the room on either side.
  return QMargins(kWindowFrameRoom / 2, kWindowTitleRoom, kWindowFrameRoom / 2,
                  kWindowFrameRoom - kWindowTitleRoom);
}

QRect RectWithinArea(const QRect& area, const QRect& wanted, const QMargins& frame,
                     QSize minimum) {
  const QRect room = area.marginsRemoved(frame);
  QRect placed(wanted.topLeft(),
               wanted.size().boundedTo(room.size()).expandedTo(minimum.expandedTo(QSize(0, 0))));
  if (placed.right() > room.right()) placed.moveRight(room.right());
  if (placed.bottom() > room.bottom()) placed.moveBottom(room.bottom());
  if (placed.left() < room.left()) placed.moveLeft(room.left());
  if (placed.top() < room.top()) placed.moveTop(room.top());
  return placed;
}

QRect AvailableAreaFor(const QWidget& window, const QRect& wanted) {
  const QScreen* best = nullptr;
  long bestShare = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect share = screen->geometry().intersected(wanted);
    const long size = share.isEmpty() ? 0 : static_cast<long>(share.width()) * share.height();
    if (size > bestShare) {
      best = screen;
      bestShare = size;
    }
  }
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  if (!best && owner) best = owner->screen();
  if (!best) best = window.screen();
  if (!best) best = QGuiApplication::primaryScreen();
  return best ? best->availableGeometry() : wanted;
}

TRect ToTRect(const QRect& rect) {
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const TRect& rect) {
  return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

TRect DesktopRect() {
  QRect desktop;
  for (QScreen* screen : QGuiApplication::screens()) desktop = desktop.united(screen->geometry());
  return ToTRect(desktop);
}

TRect KeepRectOnDesktop(const TRect& r) {
  return FitRectInside(DesktopRect(), r);
}

namespace {

// A window placed already: moved by the program or the user, or shown (which places it).
bool Placed(const QWidget& window) {
  return window.testAttribute(Qt::WA_Moved) || window.isVisible();
}

// Where `window` is to be sized: its place when it has one, else over its owner (where Qt
// centres it), else where it stands.
QRect SizingRect(const QWidget& window, QSize wanted) {
  if (Placed(window)) return QRect(window.geometry().topLeft(), wanted);
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  if (owner && owner != &window) {
    QRect over(QPoint(), wanted);
    over.moveCenter(owner->geometry().center());
    return over;
  }
  return QRect(window.geometry().topLeft(), wanted);
}

}  // namespace

QSize SizeWithinScreen(const QWidget& window, QSize wanted) {
  const QRect at = SizingRect(window, wanted);
  return RectWithinArea(AvailableAreaFor(window, at), at, WindowFrameRoom(window),
                        window.minimumSize())
      .size();
}

void ResizeWithinScreen(QWidget& window, QSize wanted) {
  const QRect at = SizingRect(window, wanted);
  const QRect kept =
      RectWithinArea(AvailableAreaFor(window, at), at, WindowFrameRoom(window), window.minimumSize());
  // Any move, even to where the window is, marks it as placed: Qt then no longer centres a
  // dialog over its owner when it shows.
  if (Placed(window))
    window.setGeometry(kept);
  else
    window.resize(kept.size());
}

void PlaceWithinScreen(QWidget& window, const QRect& wanted) {
  window.setGeometry(RectWithinArea(AvailableAreaFor(window, wanted), wanted,
                                    WindowFrameRoom(window), window.minimumSize()));
}

void CentreWithinScreen(QWidget& window, std::optional<QPoint> centre) {
  QRect wanted(QPoint(0, 0), window.size());
  wanted.moveCenter(centre.value_or(AvailableAreaFor(window, window.geometry()).center()));
  PlaceWithinScreen(window, wanted);
}

QWidget* DialogOwnerWindow() {
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
  if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(window) && window->isVisible()) return window;
  return nullptr;
}

QWidget* ShownOwnerWindow(QWidget* preferred) {
  QWidget* window = preferred ? preferred->window() : nullptr;
  return window && window->isVisible() ? window : DialogOwnerWindow();
}

namespace {

// Hands the keyboard focus back to the owner's window when the window it watches hides while it
// holds the focus. A window manager does so for a transient window; without one nobody does: the
// toolkit passes the focus on only from a window a modal one blocks, and a window given an owner
// is not blocked by its owner.
class TFocusBack : public QObject {
 public:
  TFocusBack(QWidget& window, QWidget& owner) : QObject(&window), FOwner(&owner) {
    setObjectName(kName);
    window.installEventFilter(this);
  }
  static constexpr const char* kName = "FocusBackToOwner";
  void SetOwner(QWidget& owner) { FOwner = &owner; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched == parent()) {
      auto* window = static_cast<QWidget*>(watched);
      // The toolkit's focus window is the platform's word, which the hiding has not reached yet.
      const QWindow* focus = QGuiApplication::focusWindow();
      if (FOwner && FOwner->isVisible() && focus && focus == window->windowHandle())
        FOwner->activateWindow();
    }
    return false;
  }

 private:
  QPointer<QWidget> FOwner;
};

}  // namespace

void BelongToWindow(QWidget& window, QWidget* owner) {
  QWidget* top = owner ? owner->window() : nullptr;
  if (!top || top == &window || !window.isWindow()) return;
  // Found by its name: the watcher has no type information of its own.
  if (QObject* watcher = window.findChild<QObject*>(TFocusBack::kName, Qt::FindDirectChildrenOnly))
    static_cast<TFocusBack*>(watcher)->SetOwner(*top);
  else
    new TFocusBack(window, *top);
  // A window made as a widget's child is transient for that widget's window already: the toolkit
  // makes it so when it shows.
  if (const QWidget* parent = window.parentWidget(); parent && parent->window() == top) return;
  // Both native windows exist from here on: the transient parent is a native window's.
  window.winId();
  top->winId();
  if (QWindow* handle = window.windowHandle()) handle->setTransientParent(top->windowHandle());
}

bool GetNormalWindowRect(const QWidget* window, TRect& r) {
  if (!window || !window->isWindow()) return false;
  const bool restored =
      !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
  QRect normal = restored ? window->geometry() : window->normalGeometry();
  if (!normal.isValid()) normal = window->geometry();
  r = ToTRect(normal);
  return true;
}

void FitLastListColumn(QTreeView& view, int index, int minWidth) {
  QHeaderView* header = view.header();
  const int columnCount = header->count();
  HALYARD_ASSERT(columnCount > 0, "Assertion failure");
  HALYARD_ASSERT(index == -1 || (index >= 0 && index < columnCount), "Column out of range");
  const int lastColumn = columnCount - 1;
  if (index == -1) index = lastColumn;
  int width = view.viewport()->width();
  for (int column = 0; column < columnCount; ++column)
    if (column != index) width -= header->sectionSize(column);
  header->setStretchLastSection(false);
  header->resizeSection(lastColumn, std::max(width, minWidth));
}

}  // namespace halyard
