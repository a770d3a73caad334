// The top-level windows of other processes on the X display, for the gui tests that drive a
// started program over the X protocol: atoms, the shown window of a process (by its
// _NET_WM_PID) and the close request a window manager's close button sends. Header only: only
// the executables that link xcb include it.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "support/TestHelpers.h"

namespace halyard {

// How long a test waits for what another process shows on the display (a started program's
// window, its answer to a key or a click, a double's answer in its log): one bound for every
// such wait, scaled as the suite's time-outs are (TestTimeouts::Scale: a sanitizer, the slowdown
// of a loaded machine). A program starting on two cores that two busy loops share has taken half
// a minute.
inline std::chrono::milliseconds WindowWait() {
  return std::chrono::milliseconds(60000) * TestTimeouts::Scale();
}
inline int WindowWaitMs() { return static_cast<int>(WindowWait().count()); }

inline xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (reply) atom = reply->atom;
  std::free(reply);
  return atom;
}

inline std::optional<std::uint32_t> WindowPid(xcb_connection_t* x, xcb_window_t window,
                                              xcb_atom_t pidAtom) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      x, xcb_get_property(x, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  std::optional<std::uint32_t> pid;
  if (reply && xcb_get_property_value_length(reply) == 4)
    pid = *static_cast<std::uint32_t*>(xcb_get_property_value(reply));
  std::free(reply);
  return pid;
}

inline bool IsViewable(xcb_connection_t* x, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr);
  const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

// The shown top-level window of process `pid`, or 0.
inline xcb_window_t ShownWindowOf(xcb_connection_t* x, xcb_window_t root, pid_t pid) {
  const xcb_atom_t pidAtom = Atom(x, "_NET_WM_PID");
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
  if (!tree) return 0;
  xcb_window_t found = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i) {
    if (WindowPid(x, children[i], pidAtom) == static_cast<std::uint32_t>(pid) &&
        IsViewable(x, children[i]))
      found = children[i];
  }
  std::free(tree);
  return found;
}

// Asks `window` to close as a window manager's close button does: WM_DELETE_WINDOW.
inline void AskToClose(xcb_connection_t* x, xcb_window_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(x, "WM_PROTOCOLS");
  event.data.data32[0] = Atom(x, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(x);
}

}  // namespace halyard
