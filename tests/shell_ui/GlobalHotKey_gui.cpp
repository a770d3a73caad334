// Under Xvfb (CTest label gui): F11 grabbed on the root window, pressed through XTest while a
// text field of another window has the focus, selects all, copies and moves to the end there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>

#include "shell_ui/GlobalHotKey.h"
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
  PressF11();
  QTest::qWait(100);
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace halyard
