// The one way a window the person asked for comes back: a window shown again (the main window
// from the notification area, a letter handed in, a form asked for a second time) may have been
// minimized by its title bar's button since, and show(), raise() and activateWindow() leave a
// minimized window where it is.
#pragma once

class QWidget;

namespace halyard {

// Brings `window`'s top-level window to the front: out of the minimized state (only that: a
// maximized window comes back maximized), on a screen that is there (a window whose middle lies
// on no screen, left on one since unplugged, is placed within an available area by
// PlaceWithinScreen), shown, raised and made the active window.
void BringForward(QWidget& window);

// Keeps `window`'s top-level window above other programs' windows, or no longer, without making
// its native window anew: QWidget::setWindowFlag on a created window destroys the native window
// and makes another, so keys typed and clicks made meanwhile go to a window that is gone, and a
// window manager maps and places it as a new one. The hint goes through the window's platform
// window instead: a shown window asks the window manager (_NET_WM_STATE_ABOVE), a hidden one
// carries it when it is next shown, one not created yet is created with it.
void SetStaysOnTop(QWidget& window, bool onTop);

}  // namespace halyard
