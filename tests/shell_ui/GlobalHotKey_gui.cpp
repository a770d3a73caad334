// Under Xvfb (CTest label gui): F11 grabbed on the root window, pressed through XTest while a
// text field of another window has the focus, selects all, copies and moves to the end there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>

#include "shell_ui/GlobalHotKey.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"

// Last: Xlib's macros would break the program's own headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace halyard {
namespace {

void PressF11() {
  Display* display = qApp->nativeInterface<QNativeInterface::QX11Application>()->display();
  const KeyCode key = XKeysymToKeycode(display, XK_F11);
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  XSync(display, False);
}

// Counts the presses of `key` that reach `target`: each goes to its focus widget first as a
// shortcut override (the event type that Xlib's macros leave alone).
class TKeyArrivals : public QObject {
 public:
  TKeyArrivals(QObject& target, int key) : FKey(key) { target.installEventFilter(this); }
  int Count() const { return FCount; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == FKey)
      ++FCount;
    return false;
  }

 private:
  int FKey;
  int FCount = 0;
};

TEST(GlobalHotKeyGui, HotKeySelectsAllCopiesAndMovesToTheEndInTheFocusedWindow) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  QLineEdit editor;
  editor.setText(QStringLiteral("Dear Dr Smith, re: John Citizen"));
  editor.setCursorPosition(0);
  editor.resize(400, 40);
  editor.show();
  editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));

  TGlobalHotKey hotKey;
  ASSERT_TRUE(hotKey.Register("F11"));
  int presses = 0;
  QObject::connect(&hotKey, &TGlobalHotKey::activated, [&presses] {
    ++presses;
    TGlobalHotKey::SendSelectAllCopyEnd();
  });
  PressF11();
  // Select all already puts the cursor at the end; only End takes the selection away.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return QGuiApplication::clipboard()->text() == editor.text() &&
           editor.cursorPosition() == editor.text().size() && !editor.hasSelectedText();
  }, static_cast<int>(TestTimeouts::Long().count())));
  EXPECT_EQ(presses, 1);

  // Released, the key reaches the focused window again instead.
  hotKey.Unregister();
  TKeyArrivals arrivals(editor, Qt::Key_F11);
  PressF11();
  EXPECT_TRUE(QTest::qWaitFor([&] { return arrivals.Count() > 0; },
                              static_cast<int>(TestTimeouts::Long().count())))
      << "F11 reached the focused window";
  EXPECT_EQ(presses, 1);
}

// A key another program holds cannot be had; once that program lets it go, it can.
TEST(GlobalHotKeyGui, AKeyAnotherProgramHoldsIsRefused) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  TScopedLogFramework framework;
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const KeyCode f11 = XKeysymToKeycode(other, XK_F11);
  XGrabKey(other, f11, 0, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  TGlobalHotKey hotKey;
  EXPECT_FALSE(hotKey.Register("F11"));
  EXPECT_FALSE(hotKey.Registered());
  EXPECT_TRUE(hotKey.Register("Ctrl+F11")) << "the same key with another modifier is free";
  XUngrabKey(other, f11, 0, DefaultRootWindow(other));
  XCloseDisplay(other);
  EXPECT_TRUE(hotKey.Register("F11"));
}

}  // namespace
}  // namespace halyard
