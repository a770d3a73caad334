// The GELLO development environment as a person walks it, on a real X display (Xvfb, CTest label
// gui). In this process, the window as the Tindle program makes it, under the application's own
// event loop: a rule opened from the command line, compiled (Ctrl+F9) and run (F9), its value in
// the Results Explorer; the rule broken by typing, compiled again: the errors listed and the
// Results Explorer empty; File > Exit, the question whether to save the change answered "No",
// and the loop ends with 0. Then the built Tindle program itself: started with a rule, its
// window shown on the screen, closed as a window manager's close button does, status 0. Every
// step saves tindle-walk-*.png in the build folder.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gello/Gello_rev2a_norwReduce.h"
#include "gello_ui/RegisterGelloUI.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "platform/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "ui/ScreenGrab.h"
#include "ui/UiTestSupport.h"
#include "ui/X11Windows.h"

namespace halyard {
namespace {

constexpr const char* kRule =
    "let dose : Integer = 500\n"
    "let times : Integer = 3\n"
    "let daily : Integer = dose * times\n"
    "daily\n";

bool SaveScreen(const QRect& area, const char* name) {
  return SaveScreenArea(area, std::string(HALYARD_SCREENSHOT_DIR "/") + name);
}

// The rows of the Results Explorer's top level: "name = value" of each.
std::vector<std::string> ResultRows(TGELLO_IDE& ide) {
  std::vector<std::string> rows;
  const QAbstractItemModel* model = ide.ResultsExplorer()->model();
  for (int row = 0; row < model->rowCount(); ++row)
    rows.push_back(model->index(row, 0).data().toString().toStdString() + " = " +
                   model->index(row, 2).data().toString().toStdString());
  return rows;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Holds(const std::vector<std::string>& rows, const std::string& wanted) {
  for (const std::string& row : rows)
    if (row == wanted) return true;
  return false;
}

TEST(TindleWalkGui, ARuleCompiledAndRunThenBrokenClearsItsResultsAndExitEndsTheLoopWithZero) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  ScopedFolder folder("tindle-walk");
  const std::string rule = folder.Write("daily-dose.gello", kRule);
  // As the Tindle program starts.
  RegisterGello();
  RegisterGelloUI();
  int status = -1;
  {
    TGELLO_IDE ide(folder.Path());
    ide.show();
    ide.OpenCommandLine({rule});
    QTimer::singleShot(0, [&] {
      // The window's shortcuts reach it only while it is the active window.
      const auto active = [&] {
        ide.activateWindow();
        return QTest::qWaitForWindowActive(&ide, 5000);
      };
      const auto walk = [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ide));
        ASSERT_TRUE(active());
        // Placed and painted on the screen a little after it is shown.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
              return QGuiApplication::primaryScreen()->availableGeometry().contains(
                         ide.frameGeometry().topLeft()) &&
                     ScreenShowsPainting(ide.frameGeometry());
            },
            10000))
            << "the window placed and painted on the screen";
        // 1. The window on the screen, its rule open.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(ide.frameGeometry().topLeft()))
            << "the frame's corner, and with it the title bar, is on the screen";
        TGelloTabSheet* tab = ide.CurrentMemo();
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->Memo()->toPlainText().toStdString(), kRule);
        EXPECT_TRUE(SaveScreen(ide.frameGeometry(), "tindle-walk-1-opened.png"));

        // 2. Compiled with Ctrl+F9 and run with F9: the value in the Results Explorer.
        tab->Memo()->setFocus();
        ASSERT_TRUE(active());
        QTest::keyClick(&ide, Qt::Key_F9, Qt::ControlModifier);
        ASSERT_TRUE(PumpUntil([&] { return ide.StatusText() == kCompileValid; }, 10000))
            << ide.StatusText();
        EXPECT_TRUE(ide.MessageLines().empty());
        ASSERT_TRUE(active());
        QTest::keyClick(&ide, Qt::Key_F9);
        ASSERT_TRUE(ide.WaitForRunToSettle());
        ASSERT_TRUE(PumpUntil([&] { return ide.ResultsExplorer()->model()->rowCount() > 0; },
                              10000));
        ASSERT_TRUE(ide.Panel("Results Explorer")->isVisible());
        const std::vector<std::string> results = ResultRows(ide);
        EXPECT_TRUE(Holds(results, "daily = 1500")) << testing::PrintToString(results);
        EXPECT_TRUE(Holds(results, "dose = 500")) << testing::PrintToString(results);
        for (int column = 0; column < 3; ++column)
          ide.ResultsExplorer()->resizeColumnToContents(column);
        ide.repaint();  // now, not at the next frame: the screen's picture follows
        EXPECT_TRUE(SaveScreen(ide.frameGeometry(), "tindle-walk-2-run.png"));

        // 3. The rule broken by typing and compiled again: errors, and no results of the run
        // beside them.
        tab->Memo()->setFocus();
        ASSERT_TRUE(active());
        QTest::keyClick(tab->Memo(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(tab->Memo(), "let daily : Integer = dose *");
        ASSERT_EQ(tab->Memo()->toPlainText().toStdString(), "let daily : Integer = dose *");
        QTest::keyClick(&ide, Qt::Key_F9, Qt::ControlModifier);
        ASSERT_TRUE(PumpUntil([&] { return !ide.MessageLines().empty(); }, 10000))
            << ide.StatusText();
        EXPECT_NE(ide.StatusText(), kCompileValid);
        EXPECT_FALSE(ide.ResultsExplorerRoot());
        EXPECT_EQ(ide.ResultsExplorer()->model()->rowCount(), 0)
            << testing::PrintToString(ResultRows(ide));
        ide.repaint();
        EXPECT_TRUE(SaveScreen(ide.frameGeometry(), "tindle-walk-3-compile-error.png"));

        // 4. File > Exit: the changed rule is not saved; the window closes.
        std::string question;
        AnswerNextModal([&](QWidget& dialog) {
          auto* box = qobject_cast<QMessageBox*>(&dialog);
          ASSERT_TRUE(box) << "the save question";
          question = box->text().toStdString();
          EXPECT_TRUE(QTest::qWaitForWindowExposed(box)) << "the save question on the screen";
          box->repaint();
          SaveScreen(ide.frameGeometry().united(box->frameGeometry()),
                     "tindle-walk-4-save-question.png");
          box->button(QMessageBox::No)->click();
        });
        ide.Action("actExit")->trigger();
        EXPECT_FALSE(question.empty()) << "the changed rule was not asked about";
        EXPECT_FALSE(ide.isVisible());
      };
      walk();
      // The last window closed ends the loop; a walk that failed ends it too, without asking.
      if (ide.isVisible()) {
        ide.Prompts().AskSave = [](const std::string&, const std::string&) {
          return TGelloSaveAnswer::No;
        };
        ide.close();
      }
      if (ide.isVisible()) QApplication::exit(3);
    });
    status = QApplication::exec();
  }
  UnregisterGelloUI();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FileText(rule), kRule) << "the change was not saved, as answered";
}

QRect GeometryOf(xcb_connection_t* x, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
  QRect area;
  if (reply) area = QRect(reply->x, reply->y, reply->width, reply->height);
  std::free(reply);
  return area;
}

TEST(TindleWalkGui, TheProgramStartsWithItsRuleOnTheScreenAndItsCloseEndsItWithZero) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr) << "not on X11";
  xcb_connection_t* x = x11->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  // A profile of its own: the program's settings and layout go there.
  ScopedFolder profile("tindle-program");
  ScopedEnv home("HOME", profile.Path());
  ScopedEnv config("XDG_CONFIG_HOME", profile.File("config"));
  const std::string rule = profile.Write("daily-dose.gello", kRule);

  TSpawnRequest request;
  request.Arguments = {HALYARD_TINDLE, rule};
  request.Capture = true;
  TChildProcess program(request);
  xcb_window_t window = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        program.Wait(100);
        window = ShownWindowOf(x, root, program.Id());
        return window != 0;
      },
      WindowWait()))
      << "no window of the program: " << program.Output();
  // The program paints its window after mapping it: the picture is awaited, not a time.
  EXPECT_TRUE(WaitUntil([&] { return ScreenShowsPainting(GeometryOf(x, window)); },
                        WindowWait()))
      << "the window of the program was not painted";
  const QRect area = GeometryOf(x, window);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(screen.contains(area)) << "the window lies on the screen";
  EXPECT_GT(area.left(), 0) << "not in the screen's corner";
  EXPECT_GT(area.top(), 0) << "not in the screen's corner";
  EXPECT_TRUE(SaveScreen(area, "tindle-walk-5-program.png"));

  AskToClose(x, window);
  ASSERT_EQ(program.Wait(20000), TWaitOutcome::Ended) << "the program did not end: "
                                                      << program.Output();
  EXPECT_EQ(program.ExitCode(), 0) << program.Output();
}

}  // namespace
}  // namespace halyard
