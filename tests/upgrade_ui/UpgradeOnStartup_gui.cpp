// Under Xvfb (CTest label gui): the changeover dialog after a failed attempt, "Try again"
// pressed; the screenshot upgrade-on-startup.png is saved in the build folder.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "support/ScopedFolder.h"
#include "ui/UiTestSupport.h"
#include "upgrade/UpgradeOnStartupLogic.h"
#include "upgrade_ui/UpgradeOnStartup.h"

namespace halyard {
namespace {

TEST(UpgradeOnStartupGui, AFailedAttemptIsShownAndTriedAgain) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  ScopedFolder folder("startup-gui");
  TUpgradeOnStartupEnvironment environment;
  environment.Params = {"install=" + folder.File("Halyard")};
  environment.ExecutablePath = folder.File("missing-new-version");
  TUpgradeOnStartupLogic logic(environment);
  logic.TargetFileName = folder.Write("Halyard", "installed");
  logic.SourceFileName = environment.ExecutablePath;
  logic.DoExecute = false;
  logic.SetState(ssReadyForUpgrade);
  logic.TryUpgrade();
  ASSERT_EQ(logic.State(), ssFailed);
  logic.SetState(ssWaitForRetry);

  TfrmUpgradeOnStartup form;
  form.Bind(logic);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Quandrel Update"));
  EXPECT_FALSE(form.lblUpdateInSecs->isVisible());
  EXPECT_TRUE(form.MemoProblems->toPlainText().startsWith(
      QStringLiteral("Error trying to install new version: ")));
  ASSERT_TRUE(form.btnTryAgain->isEnabled());
  EXPECT_EQ(form.btnTryAgain->text(), QStringLiteral("&Try again..."));

  QTest::mouseClick(form.btnTryAgain, Qt::LeftButton);
  EXPECT_EQ(logic.State(), ssWaitForRetry);
  EXPECT_EQ(logic.RetrySecondsRemaining(), 10);
  EXPECT_TRUE(form.MemoProblems->toPlainText().startsWith(
      QStringLiteral("Error trying to install new version: ")));
  // The form's one-second timer shows the count-down on its first tick.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.lblUpdateInSecs->isVisible(); }, 10000));
  EXPECT_TRUE(form.lblUpdateInSecs->isVisible());
  EXPECT_EQ(form.lblUpdateInSecs->text(),
            QStringLiteral("Update will automatically retry in 10 seconds."));
  EXPECT_TRUE(form.Label1->text().contains(
      QStringLiteral("However the following issues were found, waiting may resolve the problem.")))
      << form.Label1->text().toStdString();
  for (QWidget* control : {static_cast<QWidget*>(form.Label1), static_cast<QWidget*>(form.Label2),
                           static_cast<QWidget*>(form.btnTryAgain)})
    EXPECT_TRUE(form.rect().contains(control->geometry()));
  form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/upgrade-on-startup.png"));
  form.Timer1->stop();
}

}  // namespace
}  // namespace halyard
