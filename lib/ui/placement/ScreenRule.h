// The one rule for where a window or a pop-up goes on its screen: a first size, a growth, a
// computed position, the frame's room kept, and the rectangles of the screens.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

#include "core/Graphics.h"

class QWidget;

namespace halyard {

// `r` moved inside `bounds` and then cut to it: a rectangle larger than `bounds` ends with its
// top-left corner on that of `bounds`. Right and Bottom lie just outside the rectangle. The rule
// of RectWithinArea with no frame.
TRect FitRectInside(const TRect& bounds, const TRect& r);
// FitRectInside with the rectangle spanning all screens.
TRect KeepRectOnDesktop(const TRect& r);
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

}  // namespace halyard
