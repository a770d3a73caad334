// The X11 hot key: XGrabKey on the root window with every lock-key combination, the key press
// read from Qt's XCB event stream, and key strokes sent with XTest.
#include "shell_ui/GlobalHotKey.h"

#include <QGuiApplication>
#include <QKeySequence>

#include <atomic>

#include "core/ebFrame.h"
#include "core/ebLogIntf.h"

// Last: Xlib's macros (Success, None, Bool) would break the program's own headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace halyard {
namespace {

// The lock keys (Caps Lock, Num Lock) that must not stop the hot key.
constexpr unsigned kHotKeyLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

Display* HotKeyDisplay() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

std::atomic<bool> gHotKeyGrabFailed{false};

int RecordGrabError(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) gHotKeyGrabFailed = true;
  return 0;
}

void ReportHotKeyUnavailable() {
  static std::atomic<bool> reported{false};
  if (reported.exchange(true)) return;
  if (TRef<IebLog> log = Framework()->Log()) log->SendString(llInfo, kHotKeyNotAvailableText, "");
}

void SendKey(Display* display, KeySym symbol, bool withControl) {
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode key = XKeysymToKeycode(display, symbol);
  if (withControl) XTestFakeKeyEvent(display, control, True, CurrentTime);
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  if (withControl) XTestFakeKeyEvent(display, control, False, CurrentTime);
  XSync(display, False);
}

}  // namespace

bool HotKeyFromText(const std::string& keyText, std::string& keyName, unsigned& modifiers) {
  const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(keyText));
  if (sequence.count() != 1) return false;
  const QKeyCombination combination = sequence[0];
  modifiers = 0;
  const Qt::KeyboardModifiers keyModifiers = combination.keyboardModifiers();
  if (keyModifiers & Qt::ControlModifier) modifiers |= ControlMask;
  if (keyModifiers & Qt::ShiftModifier) modifiers |= ShiftMask;
  if (keyModifiers & Qt::AltModifier) modifiers |= Mod1Mask;
  if (keyModifiers & Qt::MetaModifier) modifiers |= Mod4Mask;
  keyName = QKeySequence(combination.key()).toString(QKeySequence::PortableText).toStdString();
  return !keyName.empty() && XStringToKeysym(keyName.c_str()) != NoSymbol;
}

TGlobalHotKey::TGlobalHotKey(QObject* parent) : QObject(parent) {
  if (qApp) qApp->installNativeEventFilter(this);
}

TGlobalHotKey::~TGlobalHotKey() {
  Unregister();
  if (qApp) qApp->removeNativeEventFilter(this);
}

bool TGlobalHotKey::Register(const std::string& keyText) {
  Unregister();
  Display* display = HotKeyDisplay();
  std::string keyName;
  unsigned modifiers = 0;
  if (!display || !HotKeyFromText(keyText, keyName, modifiers)) {
    ReportHotKeyUnavailable();
    return false;
  }
  const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keyName.c_str()));
  if (code == 0) {
    ReportHotKeyUnavailable();
    return false;
  }
  const Window root = DefaultRootWindow(display);
  XSync(display, False);
  gHotKeyGrabFailed = false;
  XErrorHandler previous = XSetErrorHandler(RecordGrabError);
  for (unsigned lock : kHotKeyLockMasks)
    XGrabKey(display, code, modifiers | lock, root, True, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (gHotKeyGrabFailed) {
    for (unsigned lock : kHotKeyLockMasks) XUngrabKey(display, code, modifiers | lock, root);
    XSync(display, False);
    ReportHotKeyUnavailable();
    return false;
  }
  FKeyCode = code;
  FModifiers = modifiers;
  return true;
}

void TGlobalHotKey::Unregister() {
  if (FKeyCode == 0) return;
  if (Display* display = HotKeyDisplay()) {
    const Window root = DefaultRootWindow(display);
    for (unsigned lock : kHotKeyLockMasks) XUngrabKey(display, FKeyCode, FModifiers | lock, root);
    XSync(display, False);
  }
  FKeyCode = 0;
  FModifiers = 0;
}

bool TGlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (FKeyCode == 0 || eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
  auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
  const unsigned state = press->state & ~(LockMask | Mod2Mask);
  if (press->detail != FKeyCode || state != FModifiers) return false;
  emit activated();
  return true;
}

bool TGlobalHotKey::SendSelectAllCopyEnd() {
  Display* display = HotKeyDisplay();
  if (!display) return false;
  SendKey(display, XK_a, true);
  SendKey(display, XK_c, true);
  SendKey(display, XK_End, false);
  return true;
}

}  // namespace halyard
