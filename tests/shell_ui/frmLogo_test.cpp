// The tray form's widgets over the real (offscreen) clipboard: a letter copied after the start
// shows the shaped logo, a double click hands it to the main window, Alt+F4 only hides.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <string>
#include <vector>

#include "collections/ebPxaPool.h"
#include "core/ApplicationEnd.h"
#include "core/UserMessages.h"
#include "config/RegisterConfig.h"
#include "shell_ui/ShapedImageForm.h"
#include "shell_ui/frmLogo.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class TRecordingMainWindow : public ITrayMainWindow {
 public:
  std::vector<std::string> Calls;
  void Capture() override { Calls.push_back("Capture"); }
  void ShowWindow(bool stayOnTop) override { Calls.push_back(stayOnTop ? "Show top" : "Show"); }
  void SetupForPDFMessage(const std::string& name) override { Calls.push_back("PDF " + name); }
  void CloseWindow() override { Calls.push_back("Close"); }
  bool EnableTrayIcon() override { return true; }
  bool EnsureLoggedIntoLocalTolvaneServer() override { return false; }
};

class TrayFormWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    QGuiApplication::clipboard()->setText(QStringLiteral("Copied before the start, re: old"));
  }
  TTrayFormHost Host() {
    TTrayFormHost host;
    host.CreateMainWindow = [this] { return &FMainWindow; };
    return host;
  }

  // The form reads its settings through the held configuration, which the configuration's
  // shut-down procedure drops. A tick hands the repository update to the global pool, whose
  // worker holds the framework: as in the program, the stop waits for it.
  TUiFramework FFramework{[] {
    RegisterConfig();
    RegisterGlobalThreadPool();
  }};
  TRecordingMainWindow FMainWindow;
};

TEST_F(TrayFormWidgetTest, CopiedLetterShowsTheLogoAndDoubleClickSendsIt) {
  TfrmMain form(Host());
  form.RunTick();
  EXPECT_FALSE(form.isVisible());
  QGuiApplication::clipboard()->setText(QStringLiteral("Dear Dr Smith,\nRe: John Citizen"));
  form.RunTick();
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.size(), QSize(240, 96));
  EXPECT_FALSE(form.mask().isEmpty());
  EXPECT_FALSE(form.mask().contains(QPoint(0, 0)));
  EXPECT_EQ(form.tmCapture.interval(), 1000);
  QTest::mouseDClick(form.ShapedImageForm1, Qt::LeftButton, {}, QPoint(120, 48));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(FMainWindow.Calls, (std::vector<std::string>{"Capture", "Show"}));
}

TEST_F(TrayFormWidgetTest, RightClickIgnoresAndCloseOnlyHides) {
  TfrmMain form(Host());
  QGuiApplication::clipboard()->setText(QStringLiteral("re: first letter"));
  form.RunTick();
  ASSERT_TRUE(form.isVisible());
  QTest::mouseClick(form.ShapedImageForm1, Qt::RightButton, {}, QPoint(120, 48));
  form.RunTick();
  EXPECT_FALSE(form.isVisible());
  QGuiApplication::clipboard()->setText(QStringLiteral("re: second letter"));
  form.RunTick();
  ASSERT_TRUE(form.isVisible());
  EXPECT_FALSE(form.close());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(FMainWindow.Calls, std::vector<std::string>{"Close"});
  form.RunTick();
  EXPECT_FALSE(form.isVisible());
}

// A restart whose new copy did not start leaves the program going, not ending (a record's Yes
// holds no longer), and tells the person why; one that started ends the program.
TEST_F(TrayFormWidgetTest, ARestartThatDidNotStartTellsWhyAndTheProgramGoesOn) {
  struct TClearEnding {
    ~TClearEnding() { ClearApplicationEnding(); }
  } clear;
  std::vector<std::string> shown;
  SetMessageBoxHook([&](TMsgDlgType, const std::string& text) { shown.push_back(text); });
  TTrayFormHost host = Host();
  int started = 0;
  host.StartOwnCopy = [&](std::string& reason) {
    reason = "Permission denied";
    return started;
  };
  TfrmMain form(std::move(host));
  EXPECT_FALSE(form.Presenter().AppRestart());
  EXPECT_FALSE(ApplicationEnding());
  EXPECT_EQ(shown, std::vector<std::string>{"Halyard could not be restarted: Permission denied"});
  started = 4242;
  EXPECT_TRUE(form.Presenter().AppRestart());
  EXPECT_TRUE(ApplicationEnding()) << "the program ends";
  EXPECT_EQ(shown.size(), 1u);
  SetMessageBoxHook(nullptr);
}

}  // namespace
}  // namespace halyard
