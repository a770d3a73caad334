/*
 * Turns keys, text and pointer moves into XTEST events, which the X server handles like input from
 * real devices, so they reach whatever has the focus or lies under the pointer. Key events are
 * queued by FakeKey, and the caller's XSync sends them and waits until the server has processed
 * them. Beyond short fixed pauses nothing here waits for the receiving program.
 */
#include "Halyard/DemoInput.h"

#include <chrono>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace halyard {

Display* OpenXDisplay() { return XOpenDisplay(nullptr); }

void CloseXDisplay(Display* display) {
  if (display) XCloseDisplay(display);
}

namespace {

void FakeKey(Display* display, KeySym keysym, bool down) {
  // A keycode names a physical key, not a character: XK_a and XK_A give the same one, so capitals
  // need Shift held as well.
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
}

}  // namespace

void PressKey(Display* display, KeySym keysym) {
  FakeKey(display, keysym, true);
  XSync(display, False);
}

void ReleaseKey(Display* display, KeySym keysym) {
  FakeKey(display, keysym, false);
  XSync(display, False);
}

void MovePointer(Display* display, int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
}

void ClickPointer(Display* display, unsigned button) {
  XTestFakeButtonEvent(display, button, True, CurrentTime);
  XTestFakeButtonEvent(display, button, False, CurrentTime);
  XSync(display, False);
}

void DragPointer(Display* display, int x, int y, int toX, int toY) {
  // Each step is flushed and given a moment: the window manager follows the pointer's motion.
  const auto pause = [display] {
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  pause();
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  pause();
  constexpr int kSteps = 10;
  for (int step = 1; step <= kSteps; ++step) {
    // Multiplying before dividing keeps the last step exact: from 100 to 205, step 1 gives 110 and
    // step 10 gives 205.
    XTestFakeMotionEvent(display, -1, x + (toX - x) * step / kSteps, y + (toY - y) * step / kSteps,
                         CurrentTime);
    pause();
  }
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  pause();
}

void TKeyboard::Key(KeySym keysym, bool shift) {
  if (shift) FakeKey(FDisplay, XK_Shift_L, true);
  FakeKey(FDisplay, keysym, true);
  FakeKey(FDisplay, keysym, false);
  if (shift) FakeKey(FDisplay, XK_Shift_L, false);
  XSync(FDisplay, False);
  // The other process reads each key before the next comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

void TKeyboard::Type(const std::string& text) {
  for (char c : text) {
    if (c == '/') {
      Key(XK_slash);
    } else if (c == '^') {
      // The shifted digits assume a US layout.
      Key(XK_6, true);
    } else if (c == '%') {
      Key(XK_5, true);
    } else if (c == ' ') {
      Key(XK_space);
    } else {
      const bool upper = c >= 'A' && c <= 'Z';
      const char lower = upper ? static_cast<char>(c - 'A' + 'a') : c;
      // Letters and digits are their own keysym names; punctuation is not (a comma is "comma"), so
      // callers send it through Key.
      Key(XStringToKeysym(std::string(1, lower).c_str()), upper);
    }
  }
}

void TKeyboard::Alt(KeySym keysym) { Held(XK_Alt_L, keysym); }

void TKeyboard::Ctrl(KeySym keysym) { Held(XK_Control_L, keysym); }

void TKeyboard::Held(KeySym modifier, KeySym keysym) {
  FakeKey(FDisplay, modifier, true);
  Key(keysym);
  FakeKey(FDisplay, modifier, false);
  // Key flushed before the modifier's release was queued, so the release needs its own flush.
  XSync(FDisplay, False);
}

}  // namespace halyard
