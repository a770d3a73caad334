// A desktop panel's share of the X display for a real-window test: the root window's
// _NET_WORKAREA set over a connection of the test's own, which Qt takes as its screen's available
// area when no window manager runs, and deleted again at the end (the property outlives the
// connection that set it, and every later test on the display would see the smaller screen).
// Header only: only the executables that link xcb include it.
#pragma once

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <cstdint>

#include "ui/UiTestSupport.h"
#include "ui/X11Windows.h"

namespace halyard {

class TWorkAreaPanel {
 public:
  // Sets the work area to `area` and waits until Qt's primary screen has it as its available one.
  explicit TWorkAreaPanel(const QRect& area) : FX(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(FX)) return;
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(FX)).data->root;
    FAtom = Atom(FX, "_NET_WORKAREA");
    const std::uint32_t values[] = {static_cast<std::uint32_t>(area.x()),
                                    static_cast<std::uint32_t>(area.y()),
                                    static_cast<std::uint32_t>(area.width()),
                                    static_cast<std::uint32_t>(area.height())};
    xcb_change_property(FX, XCB_PROP_MODE_REPLACE, FRoot, FAtom, XCB_ATOM_CARDINAL, 32, 4, values);
    xcb_flush(FX);
    FApplied = PumpUntil([&area] { return Available() == area; }, 10000);
  }
  // Deletes the work area and waits until the available area is the whole screen again.
  ~TWorkAreaPanel() {
    if (!xcb_connection_has_error(FX)) {
      xcb_delete_property(FX, FRoot, FAtom);
      xcb_flush(FX);
      PumpUntil([] { return Available() == QGuiApplication::primaryScreen()->geometry(); }, 10000);
    }
    xcb_disconnect(FX);
  }
  TWorkAreaPanel(const TWorkAreaPanel&) = delete;
  TWorkAreaPanel& operator=(const TWorkAreaPanel&) = delete;

  // Qt's screen took the area.
  bool Applied() const { return FApplied; }
  static QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

 private:
  xcb_connection_t* FX;
  xcb_window_t FRoot = 0;
  xcb_atom_t FAtom = XCB_ATOM_NONE;
  bool FApplied = false;
};

}  // namespace halyard
