// Under Xvfb (CTest label gui): with a modal window up (as the health-record editor is) the tray
// icon's menu still opens, over the modal window, with Show and Shutdown usable; Show brings the
// main window back and leaves the modal one in front (tray-menu-modal.png); and every door to the
// main window brings it back from minimized.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>

#include "Halyard/FHalyardMain.h"
#include "Halyard/TrayHost.h"
#include "PKI/PKIGlobal.h"
#include "config/RegisterConfig.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "parsers/DateEditParser.h"
#include "ui/ScreenGrab.h"
#include "ui/UiTestSupport.h"

#include <unistd.h>

namespace halyard {
namespace {

bool InMenu(const QMenu& menu, const QAction* wanted) {
  for (QAction* action : menu.actions()) {
    if (action == wanted) return true;
    if (action->menu() && InMenu(*action->menu(), wanted)) return true;
  }
  return false;
}

class TrayModalGui : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
    EnsureApplication();
  }
  void TearDown() override { ReleasePKIGlobals(); }
  TUiFramework FFramework{[] {
    RegisterDateEditParser();
    RegisterConfig();
    RegisterHL7();
    RegisterHL7Registrar();
  }};
};

TEST_F(TrayModalGui, TheTrayMenuOpensOverAModalWindowWithShowAndShutdownUsable) {
  TMainWindowHost host;
  host.TrayAvailable = true;
  TfrmHalyard window(host);
  QDialog editor;
  editor.setWindowTitle(QStringLiteral("Health record"));
  editor.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&editor);
  layout->addWidget(new QLabel(QStringLiteral("A modal editor is up."), &editor));
  editor.resize(420, 200);

  bool opened = false;
  bool showUsable = false;
  bool shutdownUsable = false;
  bool editorInFront = false;
  bool windowShown = false;
  QTimer::singleShot(0, &editor, [&] {
    if (!QTest::qWaitForWindowExposed(&editor)) {
      editor.reject();
      return;
    }
    QPointer<QMenu> menu = window.PopupTrayMenu(editor.geometry().center());
    opened = QTest::qWaitFor([&] { return menu && menu->isVisible(); }, 5000);
    QAction* show = window.ActionByName("actShowWindow");
    QAction* shutdown = window.ActionByName("actShutdown");
    showUsable = menu && InMenu(*menu, show) && show->isEnabled() && show->isVisible();
    shutdownUsable =
        menu && InMenu(*menu, shutdown) && shutdown->isEnabled() && shutdown->isVisible();
    if (menu) {
      EXPECT_TRUE(WaitForScreenPainting(menu)) << "the tray menu painted on the screen";
    }
    editor.screen()->grabWindow(0).save(
        QStringLiteral(HALYARD_SCREENSHOT_DIR "/tray-menu-modal.png"));
    if (show) {
      if (menu) menu->close();
      show->trigger();
      windowShown = QTest::qWaitFor([&] { return window.isVisible(); }, 5000);
      editorInFront = QApplication::activeModalWidget() == &editor && editor.isVisible();
    }
    editor.reject();
  });
  editor.exec();
  EXPECT_TRUE(opened) << "the tray menu opens while a modal window is up";
  EXPECT_TRUE(showUsable);
  EXPECT_TRUE(shutdownUsable);
  EXPECT_TRUE(windowShown);
  EXPECT_TRUE(editorInFront);
  // No health-record editor with changes is open: shutting down needs no question.
  EXPECT_TRUE(window.ConfirmShutdown());
}

// With a desktop tray on the display the icon is a window of the program's own; a click on it
// while a modal window (the health record) is up opens its menu over the modal window, with
// Shutdown in it: the modal window does not block the icon, nor does a question asked over it,
// during its life or after it.
TEST_F(TrayModalGui, AClickOnTheTrayIconOpensItsMenuOverAModalWindow) {
  TTrayHost tray;
  ASSERT_TRUE(tray.Owns()) << "another tray owns the selection";
  TMainWindowHost host;
  host.TrayAvailable = true;
  TfrmHalyard window(host);
  ASSERT_TRUE(window.EnableTrayIcon());
  ASSERT_TRUE(QTest::qWaitFor([&] { return tray.DockedBy(getpid()) > 0; }, 10000)) << "docked";
  const auto iconWindow = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->inherits("QSystemTrayIconSys") && widget->windowHandle())
        return widget->windowHandle();
    return static_cast<QWindow*>(nullptr);
  };
  ASSERT_NE(iconWindow(), nullptr) << "the icon has a window of its own";
  QDialog editor;
  editor.setWindowTitle(QStringLiteral("Health record"));
  editor.setWindowModality(Qt::ApplicationModal);
  editor.resize(420, 200);
  bool opened = false;
  bool shutdownOffered = false;
  bool openedOverQuestion = false;
  bool openedAfterQuestion = false;
  QTimer::singleShot(0, &editor, [&] {
    if (!QTest::qWaitForWindowExposed(&editor)) {
      editor.reject();
      return;
    }
    // The click through the window system, where a blocked window drops it; made again until
    // the menu shows (the modal window's blocking is settled once its events have run).
    const auto menuOpens = [&] {
      bool shown = false;
      for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
        if (QWindow* icon = iconWindow()) QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(4, 4));
        shown = QTest::qWaitFor(
            [&] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              return menu && menu->isVisible();
            },
            250);
      }
      return shown;
    };
    opened = menuOpens();
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      shutdownOffered = InMenu(*menu, window.ActionByName("actShutdown"));
      menu->close();
    }
    // A question over the modal window (as Shutdown asks about the editor's changes), answered
    // and gone: the icon still opens its menu over the modal window left in front.
    {
      QDialog question(&editor);
      question.setWindowModality(Qt::ApplicationModal);
      question.resize(200, 80);
      QTimer::singleShot(0, &question, [&] {
        static_cast<void>(QTest::qWaitForWindowExposed(&question));
        // Blocked by the question too, until it goes.
        openedOverQuestion = menuOpens();
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        question.reject();
      });
      question.exec();
    }
    openedAfterQuestion = menuOpens();
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    editor.reject();
  });
  editor.exec();
  EXPECT_TRUE(opened) << "the tray icon's menu opened over the modal window";
  EXPECT_TRUE(shutdownOffered);
  EXPECT_TRUE(openedOverQuestion) << "the menu opened over a question asked over the modal window";
  EXPECT_TRUE(openedAfterQuestion) << "the menu opened once the question went";
}

// Without a window manager: the main window minimized (by its title bar's button, as Qt records
// it) comes back by every door the program has to it: the tray's Show and Create new message
// (blank), a letter captured from the clipboard, a PDF hand-in's window kept on top, a send's
// outcome and Help; minimized from maximized it comes back maximized (main-window-door-back.png).
TEST_F(TrayModalGui, EveryDoorBringsTheMinimizedMainWindowBack) {
  TMainWindowHost host;
  host.TrayAvailable = true;
  TfrmHalyard window(host);
  const struct {
    const char* Door;
    std::function<void(TfrmHalyard&)> Open;
  } doors[] = {
      {"the tray's Show Halyard",
       [](TfrmHalyard& w) { w.ActionByName("actShowWindow")->trigger(); }},
      {"the tray's Create new message (blank)",
       [](TfrmHalyard& w) { w.ActionByName("actNewMessage")->trigger(); }},
      {"a letter captured from the clipboard",
       [](TfrmHalyard& w) {
         QGuiApplication::clipboard()->setText(QStringLiteral("Dear Doctor, a letter."));
         w.StartMessageFromClipboard();
       }},
      {"a PDF hand-in, kept on top", [](TfrmHalyard& w) { w.ShowWindow(true); }},
      {"a send's outcome", [](TfrmHalyard& w) { w.ShowWindowForOutcome(); }},
      {"Help", [](TfrmHalyard& w) { w.ActionByName("actHelp")->trigger(); }},
  };
  for (const bool maximized : {false, true}) {
    for (const auto& door : doors) {
      SCOPED_TRACE(std::string(door.Door) + (maximized ? ", maximized before" : ""));
      window.ShowWindow(false);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      window.setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
      // Minimized as the title bar's button does it: the state the window system reports.
      window.setWindowState(window.windowState() | Qt::WindowMinimized);
      ASSERT_TRUE(window.windowState().testFlag(Qt::WindowMinimized));
      door.Open(window);
      EXPECT_FALSE(window.windowState().testFlag(Qt::WindowMinimized)) << "still minimized";
      EXPECT_EQ(window.windowState().testFlag(Qt::WindowMaximized), maximized)
          << "the maximized state as it was";
      EXPECT_TRUE(window.isVisible());
      EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "the active window";
      EXPECT_NE(QGuiApplication::screenAt(window.frameGeometry().center()), nullptr)
          << "on a screen";
    }
  }
  EXPECT_TRUE(
      window.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/main-window-door-back.png")));
  window.ShowWindow(false);
  window.hide();
}

}  // namespace
}  // namespace halyard
