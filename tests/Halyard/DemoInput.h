// The display's keyboard and mouse as the demo walks drive them (the XTEST extension). Xlib itself
// stays in DemoInput.cpp: its macros (None, Bool, Status, ...) break Qt's headers, and a walk that
// includes only this header is compiled in a batch with the others.
#pragma once

#include <X11/keysym.h>

#include <string>

// Xlib's own declarations of the two types the walks hold (X11/Xlib.h, X11/X.h).
typedef struct _XDisplay Display;
typedef unsigned long KeySym;

namespace halyard {

// The display named by DISPLAY; nullptr when it cannot be opened.
Display* OpenXDisplay();
void CloseXDisplay(Display* display);

// A key pressed or let go, and the display's queue flushed.
void PressKey(Display* display, KeySym keysym);
void ReleaseKey(Display* display, KeySym keysym);

// The pointer moved to (x, y) of the root window; a button (the first unless told, 3 the right
// one) clicked where it is.
void MovePointer(Display* display, int x, int y);
void ClickPointer(Display* display, unsigned button = 1);
// The first button held at (x, y) of the root window, the pointer moved in small steps to
// (toX, toY) and the button let go there, as a person drags a window by its title bar.
void DragPointer(Display* display, int x, int y, int toX, int toY);

// The keyboard of the display, as a person types on it.
class TKeyboard {
 public:
  explicit TKeyboard(Display* display) : FDisplay(display) {}
  void Key(KeySym keysym, bool shift = false);
  void Type(const std::string& text);
  // A key held with Alt, as a menu's mnemonic is typed.
  void Alt(KeySym keysym);
  // A key held with Control, as a shortcut is typed.
  void Ctrl(KeySym keysym);

 private:
  void Held(KeySym modifier, KeySym keysym);
  Display* FDisplay;
};

}  // namespace halyard
