// A system tray of the test's own, for the gui tests that need the program's tray icon (X11, on
// a connection of its own). Header only: only the executables that link xcb include it.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <map>

#include "ui/X11Windows.h"

namespace halyard {

// A system tray of the test's own on the display, on a connection of its own: it owns the tray
// selection of the first screen, as a desktop's panel does, and notes every icon that asks to dock
// with the process that shows it (the icon window's _NET_WM_PID).
class TTrayHost {
 public:
  TTrayHost() : FX(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(FX)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FX)).data;
    FWindow = xcb_generate_id(FX);
    xcb_create_window(FX, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    FSelection = Atom(FX, "_NET_SYSTEM_TRAY_S0");
    FOpcode = Atom(FX, "_NET_SYSTEM_TRAY_OPCODE");
    FPidAtom = Atom(FX, "_NET_WM_PID");
    xcb_set_selection_owner(FX, FWindow, FSelection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(FX, xcb_get_selection_owner(FX, FSelection), nullptr);
    FOwns = owner && owner->owner == FWindow;
    std::free(owner);
    // The announcement a tray makes when it starts, for clients that watch for one.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = screen->root;
    manager.type = Atom(FX, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = FSelection;
    manager.data.data32[2] = FWindow;
    xcb_send_event(FX, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    xcb_flush(FX);
  }
  ~TTrayHost() {
    if (FWindow != 0) xcb_destroy_window(FX, FWindow);
    xcb_disconnect(FX);
  }
  TTrayHost(const TTrayHost&) = delete;
  TTrayHost& operator=(const TTrayHost&) = delete;

  bool Owns() const { return FOwns; }
  // Reads the requests that came: every icon window that asked to dock, with its process (an
  // icon shown again asks again; it is still one icon).
  const std::map<xcb_window_t, std::uint32_t>& Docked() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(FX)) {
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        // data32[1] 0 is SYSTEM_TRAY_REQUEST_DOCK; data32[2] the icon's window.
        if (message->type == FOpcode && message->data.data32[1] == 0) {
          const xcb_window_t icon = message->data.data32[2];
          FDocked[icon] = WindowPid(FX, icon, FPidAtom).value_or(0);
        }
      }
      std::free(event);
    }
    return FDocked;
  }
  std::size_t DockedBy(pid_t pid) {
    std::size_t icons = 0;
    for (const auto& [icon, owner] : Docked())
      if (owner == static_cast<std::uint32_t>(pid)) ++icons;
    return icons;
  }

 private:
  xcb_connection_t* FX;
  xcb_window_t FWindow = 0;
  xcb_atom_t FSelection = XCB_ATOM_NONE;
  xcb_atom_t FOpcode = XCB_ATOM_NONE;
  xcb_atom_t FPidAtom = XCB_ATOM_NONE;
  bool FOwns = false;
  std::map<xcb_window_t, std::uint32_t> FDocked;
};

}  // namespace halyard
