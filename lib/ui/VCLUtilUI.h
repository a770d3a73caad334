// Window helpers of the user-interface code: the screen cursor stack and the wait cursor, and
// filling a list's last column. Where windows go: ui/placement/.
#pragma once

#include <QCursor>
#include <string>

#include "core/ebInterface.h"

class QTreeView;

namespace halyard {

// The class library's cursor numbers, which settings and callers use.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// "crHourGlass" and so on; false for a number without a name.
bool CursorToIdent(TCursor cursor, std::string& ident);
// The number of a cursor name, compared without regard to case.
bool IdentToCursor(const std::string& ident, TCursor& cursor);
// The Qt shape shown for a cursor number (the arrow for numbers Qt has no shape for) and back.
Qt::CursorShape CursorShapeOf(TCursor cursor);
TCursor CursorOfShape(Qt::CursorShape shape);

// The cursor the application shows now (crDefault when nothing overrides the widgets' own).
TCursor ScreenCursor();
// On the main thread: saves the shown cursor and shows `cursor`. On other threads, or without a
// running application, nothing happens.
void PushCursor(TCursor cursor);
// On the main thread: shows the most recently saved cursor again and forgets it. With nothing
// saved it raises EListError "List index out of bounds (-1)".
void PopCursor();

// Pushes a cursor while it lives.
class TAutoCursor : public TebInterfacedObject {
 public:
  explicit TAutoCursor(TCursor cursor);
  ~TAutoCursor() override;
};
// Shows the hourglass until the caller's last reference goes.
TRef<IInterface> AutoWaitCursor();

// Sizes the last column of the view to its client width less the widths of every column other
// than `index` (-1 stands for the last one), but not below `minWidth`. Asserts that the view has
// a column ("Assertion failure") and that `index` is -1 or a column ("Column out of range").
void FitLastListColumn(QTreeView& view, int index, int minWidth);

}  // namespace halyard
