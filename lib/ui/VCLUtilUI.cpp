// Window helpers: cursors and list columns.
#include "ui/VCLUtilUI.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QThread>
#include <QTreeView>
#include <QWidget>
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
