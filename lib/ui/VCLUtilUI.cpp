// Window helpers: cursors, rectangles, window placement and list columns.
#include "ui/VCLUtilUI.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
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
  TRect result = r;
  auto moveBy = [&result](int dx, int dy) {
    result.Left += dx;
    result.Right += dx;
    result.Top += dy;
    result.Bottom += dy;
  };
  moveBy(std::max(0, bounds.Left - result.Left), std::max(0, bounds.Top - result.Top));
  moveBy(std::min(0, bounds.Right - result.Right), std::min(0, bounds.Bottom - result.Bottom));
  result.Left = std::max(result.Left, bounds.Left);
  result.Top = std::max(result.Top, bounds.Top);
  result.Right = std::min(result.Right, bounds.Right);
  result.Bottom = std::min(result.Bottom, bounds.Bottom);
  return result;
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

QSize SizeWithinScreen(const QWidget& window, QSize wanted) {
  const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : &window;
  const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return wanted;
  const QRect area = screen->availableGeometry();
  QSize fitted = wanted.boundedTo(QSize(area.width() - kWindowFrameRoom,
                                        area.height() - kWindowFrameRoom));
  return fitted.expandedTo(window.minimumSize());
}

void ResizeWithinScreen(QWidget& window, QSize wanted) {
  window.resize(SizeWithinScreen(window, wanted));
}

void KeepWindowOnDesktop(QWidget& window) {
  const QRect kept = ToQRect(KeepRectOnDesktop(ToTRect(window.geometry())));
  // Any move, even to where the window is, marks it as placed: Qt then no longer centres a
  // dialog over its owner when it shows.
  if (window.testAttribute(Qt::WA_Moved) || window.isVisible())
    window.setGeometry(kept);
  else
    window.resize(kept.size());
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

void BelongToWindow(QWidget& window, QWidget* owner) {
  QWidget* top = owner ? owner->window() : nullptr;
  if (!top || top == &window || !window.isWindow()) return;
  // A window made as a widget's child is transient for that widget's window already: the toolkit
  // makes it so when it shows, and hands the focus back to it when it closes.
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
