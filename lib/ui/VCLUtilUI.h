// Window helpers of the user-interface code: the screen cursor stack and the wait cursor, the one
// rule for where a window or pop-up goes on its screen, the owner route of modal windows, a
// window's restored rectangle and filling a list's last column.
#pragma once

#include <QCursor>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>

#include "core/ebInterface.h"
#include "core/Graphics.h"

class QTreeView;
class QWidget;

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

// `r` moved inside `bounds` and then cut to it: a rectangle larger than `bounds` ends with its
// top-left corner on that of `bounds`. Right and Bottom lie just outside the rectangle. The rule
// of RectWithinArea with no frame.
TRect FitRectInside(const TRect& bounds, const TRect& r);
// FitRectInside with the rectangle spanning all screens.
TRect KeepRectOnDesktop(const TRect& r);
// The window a dialog about to open belongs to: the modal dialog in front, else the active
// window, else the program's shown main window (none is active for a moment after a dialog
// closes, and the one that was may be hidden already); null without any. A hidden window is
// never the owner.
QWidget* DialogOwnerWindow();
// The window a dialog meant for `preferred` opens over: that window while it is shown, else the
// one DialogOwnerWindow gives (a main window hidden to the tray is no place to open over).
QWidget* ShownOwnerWindow(QWidget* preferred);
// `window`, a top-level window no widget owns (it may outlive the one that opens it), belongs
// to `owner`'s window all the same: transient for it, so that a window manager keeps it above
// the owner (also above an owner kept on top) and raises the two together, and a dialog shown
// afterwards opens centred over it; and when it hides holding the keyboard focus, the focus goes
// back to the owner's window (which a window manager would do, and without one nobody does).
// Nothing without an owner; call it before the first show.
void BelongToWindow(QWidget& window, QWidget* owner);
// The room a window manager's frame takes around a window's client area: its title bar above
// (kWindowTitleRoom) and its borders, kWindowFrameRoom across and down in all. A window without
// a frame (a pop-up, a tool tip, a splash screen) has none.
inline constexpr int kWindowFrameRoom = 40;
inline constexpr int kWindowTitleRoom = 30;
QMargins WindowFrameRoom(const QWidget& window);
// Where a window goes, the one rule for a first size, a growth, a computed position and a
// pop-up's place: the client rectangle `wanted` cut so that it fits `area` with `frame` around
// it, never below `minimum`, then moved as little as it must for the frame to lie inside `area`.
// One that cannot fit even at its minimum keeps its title bar on the area: its frame's top left
// on the area's.
QRect RectWithinArea(const QRect& area, const QRect& wanted, const QMargins& frame,
                     QSize minimum = QSize(0, 0));
// The available area for `window` at `wanted`: that of the screen holding the most of `wanted`
// (a place kept from an earlier session on a second screen stays there), else that of its
// owner's screen, else of its own, else of the primary screen.
QRect AvailableAreaFor(const QWidget& window, const QRect& wanted);
// A window's first size, or its growth after it: `wanted` within the available area by
// RectWithinArea, the frame's room kept, so that the whole window, the buttons at its foot among
// it, shows on a small screen. A window not placed yet (neither moved nor shown) only takes the
// size, so that it still opens where it belongs (centred over its owner, on the owner's screen);
// a placed one keeps its place as far as the new size lets it.
QSize SizeWithinScreen(const QWidget& window, QSize wanted);
void ResizeWithinScreen(QWidget& window, QSize wanted);
// A computed place of a window or a pop-up: `wanted` (its client rectangle) within the available
// area by RectWithinArea.
void PlaceWithinScreen(QWidget& window, const QRect& wanted);
// The window centred on `centre` (without one, on the middle of the available area of the screen
// it stands on), within the area by the same rule.
void CentreWithinScreen(QWidget& window, std::optional<QPoint> centre = std::nullopt);
// The rectangle spanning all screens.
TRect DesktopRect();
TRect ToTRect(const QRect& rect);
QRect ToQRect(const TRect& rect);

// The window's rectangle when restored (neither maximised nor minimised). False for a null widget
// or one that is not a window; `r` is meaningful only when true.
bool GetNormalWindowRect(const QWidget* window, TRect& r);

// Sizes the last column of the view to its client width less the widths of every column other
// than `index` (-1 stands for the last one), but not below `minWidth`. Asserts that the view has
// a column ("Assertion failure") and that `index` is -1 or a column ("Column out of range").
void FitLastListColumn(QTreeView& view, int index, int minWidth);

}  // namespace halyard
