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
// selection of the first screen, as a desktop's panel does, notes every icon that asks to dock
// with the process that shows it (the icon window's _NET_WM_PID) and embeds it (XEmbed) in a
// panel of its own at the screen's bottom right, where the mouse can click it.
class TTrayHost {
 public:
  // The side of the panel and of the icon in it.
  static constexpr std::uint16_t kIconSide = 24;

  TTrayHost() : FX(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(FX)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FX)).data;
    FWindow = xcb_generate_id(FX);
    xcb_create_window(FX, XCB_COPY_FROM_PARENT, FWindow, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The panel: above the windows a window manager places (override-redirect), a grey square
    // a few pixels in from the corner.
    FPanel = xcb_generate_id(FX);
    const std::uint32_t panelValues[] = {0xc0c0c0u, 1u};
    xcb_create_window(FX, XCB_COPY_FROM_PARENT, FPanel, screen->root,
                      static_cast<std::int16_t>(screen->width_in_pixels - kIconSide - 4),
                      static_cast<std::int16_t>(screen->height_in_pixels - kIconSide - 4),
                      kIconSide, kIconSide, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, panelValues);
    xcb_map_window(FX, FPanel);
    FXEmbed = Atom(FX, "_XEMBED");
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
    if (FPanel != 0) xcb_destroy_window(FX, FPanel);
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
          Embed(icon);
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
  // The icon of process `pid` once it shows in the panel (the toolkit maps it when told it is
  // embedded), or 0. The last one embedded shows: a later request replaces the panel's icon.
  xcb_window_t ShownIconOf(pid_t pid) {
    Docked();
    if (FEmbedded == 0 || FDocked[FEmbedded] != static_cast<std::uint32_t>(pid)) return 0;
    return IsViewable(FX, FEmbedded) ? FEmbedded : 0;
  }
  // The panel above every other window, as a desktop keeps its panel.
  void Raise() {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(FX, FPanel, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(FX);
  }
  xcb_window_t Panel() const { return FPanel; }

 private:
  // The icon's window moved into the panel, sized to it, and told it is embedded
  // (XEMBED_EMBEDDED_NOTIFY, protocol version 0), as XEmbed asks of an embedder.
  void Embed(xcb_window_t icon) {
    if (FEmbedded != 0 && FEmbedded != icon) xcb_unmap_window(FX, FEmbedded);
    xcb_reparent_window(FX, icon, FPanel, 0, 0);
    const std::uint32_t geometry[] = {0, 0, kIconSide, kIconSide};
    xcb_configure_window(FX, icon,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         geometry);
    xcb_client_message_event_t notify{};
    notify.response_type = XCB_CLIENT_MESSAGE;
    notify.format = 32;
    notify.window = icon;
    notify.type = FXEmbed;
    notify.data.data32[0] = XCB_CURRENT_TIME;
    notify.data.data32[1] = 0;  // XEMBED_EMBEDDED_NOTIFY
    notify.data.data32[2] = 0;
    notify.data.data32[3] = FPanel;
    notify.data.data32[4] = 0;
    xcb_send_event(FX, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(FX);
    FEmbedded = icon;
  }

  xcb_connection_t* FX;
  xcb_window_t FWindow = 0;
  xcb_window_t FPanel = 0;
  xcb_window_t FEmbedded = 0;
  xcb_atom_t FXEmbed = XCB_ATOM_NONE;
  xcb_atom_t FSelection = XCB_ATOM_NONE;
  xcb_atom_t FOpcode = XCB_ATOM_NONE;
  xcb_atom_t FPidAtom = XCB_ATOM_NONE;
  bool FOwns = false;
  std::map<xcb_window_t, std::uint32_t> FDocked;
};

}  // namespace halyard
