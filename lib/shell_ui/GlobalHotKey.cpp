// The X11 hot key: XGrabKey on the root window with every lock-key combination, the key press
// read from Qt's XCB event stream, and the keystroke sender's key events sent with XTest.
#include "shell_ui/GlobalHotKey.h"

#include <QGuiApplication>
#include <QKeySequence>

#include <atomic>
#include <memory>

#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "shell_ui/SendKeys.h"

// Last: Xlib's macros (Success, None, Bool) would break the program's own headers.
#include <X11/XKBlib.h>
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

// The X key of a virtual-key code.
KeySym KeySymOfVirtualKey(std::uint8_t code) {
  if (code >= 'A' && code <= 'Z') return XK_a + (code - 'A');
  if (code >= '0' && code <= '9') return XK_0 + (code - '0');
  if (code >= 112 && code <= 127) return XK_F1 + (code - 112);
  switch (code) {
    case 3: return XK_Break;
    case 8: return XK_BackSpace;
    case 9: return XK_Tab;
    case 12: return XK_Clear;
    case 13: return XK_Return;
    case 16: return XK_Shift_L;
    case 17: return XK_Control_L;
    case 18: return XK_Alt_L;
    case 20: return XK_Caps_Lock;
    case 27: return XK_Escape;
    case 32: return XK_space;
    case 33: return XK_Prior;
    case 34: return XK_Next;
    case 35: return XK_End;
    case 36: return XK_Home;
    case 37: return XK_Left;
    case 38: return XK_Up;
    case 39: return XK_Right;
    case 40: return XK_Down;
    case 42: return XK_Print;
    case 45: return XK_Insert;
    case 46: return XK_Delete;
    case 47: return XK_Help;
    case 144: return XK_Num_Lock;
    case 145: return XK_Scroll_Lock;
    case 0xBA: return XK_semicolon;
    case 0xBB: return XK_equal;
    case 0xBC: return XK_comma;
    case 0xBD: return XK_minus;
    case 0xBE: return XK_period;
    case 0xBF: return XK_slash;
    case 0xC0: return XK_grave;
    case 0xDB: return XK_bracketleft;
    case 0xDC: return XK_backslash;
    case 0xDD: return XK_bracketright;
    case 0xDE: return XK_apostrophe;
    default: return NoSymbol;
  }
}

// Key events through XTest, each flushed to the server; waiting also runs one pass of the event
// loop, so that the program's own windows handle them.
class TXTestKeyEventSink : public IKeyEventSink {
 public:
  explicit TXTestKeyEventSink(Display* display) : FDisplay(display) {}

  void KeyEvent(std::uint8_t code, bool down, bool) override {
    const KeySym symbol = KeySymOfVirtualKey(code);
    const KeyCode key = symbol == NoSymbol ? 0 : XKeysymToKeycode(FDisplay, symbol);
    if (key == 0) return;
    // A toolkit reading the display takes a release followed within a few milliseconds by a
    // press of the same key for auto-repeat (Qt: 10 ms) and marks both so, as if the key were
    // held; a key typed twice is two keystrokes, so the server is asked to hold the second press
    // until the gap is past, wherever the two events wait before they are read.
    const unsigned long delayMs = down && key == FLastReleased ? kSameKeyGapMs : 0;
    XTestFakeKeyEvent(FDisplay, key, down ? True : False, delayMs);
    XFlush(FDisplay);
    FLastReleased = down ? 0 : key;
  }

  void ToggleNumLock() override {
    const unsigned mask = XkbKeysymToModifiers(FDisplay, XK_Num_Lock);
    if (mask == 0) return;
    XkbStateRec state;
    if (XkbGetState(FDisplay, XkbUseCoreKbd, &state) != 0) return;
    XkbLockModifiers(FDisplay, XkbUseCoreKbd, mask, (state.locked_mods & mask) ? 0 : mask);
    XSync(FDisplay, False);
  }

  void Drain() override {
    XSync(FDisplay, False);
    QCoreApplication::processEvents();
  }

  void ShowError(const std::string& text) override {
    ShowMessageBox(TMsgDlgType::mtError, kSendKeysCaption, text);
  }

 private:
  static constexpr unsigned long kSameKeyGapMs = 25;

  Display* FDisplay;
  KeyCode FLastReleased = 0;
};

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
  // The grabbed key's press gives this program the whole keyboard until the key is released: the
  // key strokes the handler sends would come back here instead of reaching the window in front.
  // (A press that reached one of this program's own grabs, an open menu's, leaves that alone.)
  if (Display* display = HotKeyDisplay(); display && press->event == press->root) {
    XUngrabKeyboard(display, press->time);
    XSync(display, False);
  }
  emit activated();
  return true;
}

bool TGlobalHotKey::SendSelectAllCopyEnd() {
  if (!SendKeys("^a", true)) return false;
  SendKeys("^c)", true);
  SendKeys("{END}", true);
  return true;
}

std::unique_ptr<IKeyEventSink> MakeXTestKeyEventSink() {
  Display* display = HotKeyDisplay();
  if (!display) return nullptr;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) return nullptr;
  return std::make_unique<TXTestKeyEventSink>(display);
}

}  // namespace halyard
