// Smoke test in a real window (Xvfb, CTest label gui): the token delivery question filled for
// SMS and confirmed, saving a screenshot in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "prescribing_ui/FPrescriptionTokenSelection.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

bool TokenSmokeHasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

TEST(PrescriptionTokenSelectionSmoke, SMSChosenAndConfirmed) {
  if (!TokenSmokeHasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  bool shot = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TfrmPrescriptionTokenSelection*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->rbPaper()->click();
    dialog->rbSMS()->click();
    QTest::keyClicks(dialog->edPhoneNumber(), "0412 345 678");
    QTest::qWait(200);
    EXPECT_TRUE(dialog->btnOk()->isEnabled());
    const std::string path = std::string(HALYARD_SCREENSHOT_DIR) + "/prescription_token.png";
    shot = dialog->grab().save(QString::fromStdString(path));
    dialog->btnOk()->click();
  });
  const TTokenSelectionAnswer answer =
      RunPrescriptionTokenSelection(nullptr, {"", "pat@example.org", true});
  EXPECT_TRUE(shot);
  EXPECT_TRUE(answer.Accepted);
  EXPECT_FALSE(answer.Paper);
  EXPECT_EQ(answer.MobileNumber, "0412 345 678");
  EXPECT_EQ(answer.EmailAddress, "");
}

}  // namespace
}  // namespace halyard
