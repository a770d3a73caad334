// Real-window smoke test (Xvfb, CTest label gui): "Order Preview" over a built order, both
// notifications confirmed, Send on the loopback messaging server through the shell's sending
// thread; once the server has accepted it Send reads "Reprint" and Cancel "Close". The window's
// screenshot is saved in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <chrono>
#include <cstdlib>

#include "OrderPreviewWorld.h"
#include "dialogs_ui/orders/FOrderPreview.h"
#include "htmlview_ui/RegisterHTMLView.h"
#include "ui/UiTestSupport.h"
#include "ui/WorkAreaPanel.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

class OrderPreviewSmokeTest : public TOrderPreviewWorldTest {};

TEST_F(OrderPreviewSmokeTest, SendOnTheLoopbackServerShowsReprint) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  RegisterHTMLView();
  Script("ORM", kPreviewWorldAck);
  TFrmOrderPreview form(nullptr, Request(), Services());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), "Order Preview");
  EXPECT_EQ(form.edEMail->text(), "jo@old.example");
  EXPECT_EQ(form.edMobile->text(), "0411112222");
  EXPECT_TRUE(form.edEMail->isReadOnly()) << "no choice yet";
  QTest::mouseClick(form.rbEmailYes, Qt::LeftButton);
  QTest::mouseClick(form.rbSMSYes, Qt::LeftButton);
  EXPECT_FALSE(form.edEMail->isReadOnly());
  QTest::mouseClick(form.btnOK, Qt::LeftButton);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (form.Presenter().Sending() && std::chrono::steady_clock::now() < deadline) {
    FMainThread.PumpUntil([] { return false; }, std::chrono::milliseconds(20));
    QApplication::processEvents();
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/order_preview.png")));
  EXPECT_TRUE(form.Presenter().SendComplete());
  EXPECT_EQ(form.btnOK->text(), "Reprint");
  EXPECT_EQ(form.btnCancel->text(), "Close");
  EXPECT_FALSE(form.rgConsentEmailNotification->isEnabled());
  EXPECT_EQ(Bodies().size(), 1u);
  EXPECT_EQ(Printer->Printed.size(), 1u);
  EXPECT_TRUE(form.Presenter().Outcome(false).sent);
}

// On a 1024 by 768 screen whose panel leaves 736 pixels (the root window's work area), the preview
// opens within the area left: its frame (the window and a window manager's frame around it) and
// Send and Cancel at its foot inside it. Picture order-preview-panel.png.
TEST_F(OrderPreviewSmokeTest, AboveASmallScreensPanelTheFormAndItsButtonsFitInside) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  RegisterHTMLView();
  const QRect area(0, 0, 1024, 736);
  TWorkAreaPanel panel(area);
  ASSERT_TRUE(panel.Applied()) << "the work area reached the screen";
  TFrmOrderPreview form(nullptr, Request(), Services());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QRect window = form.geometry();
  EXPECT_LE(window.height() + kWindowFrameRoom, area.height()) << window.height();
  EXPECT_LE(window.width() + kWindowFrameRoom, area.width()) << window.width();
  EXPECT_TRUE(area.contains(window)) << window.x() << "," << window.y() << " " << window.width()
                                     << "x" << window.height();
  EXPECT_EQ(ButtonOutsideScreen(form), "");
  EXPECT_TRUE(form.btnOK->isVisible() && form.btnCancel->isVisible());
  EXPECT_TRUE(SaveScreenArea(QRect(0, 0, 1024, 768),
                             HALYARD_SCREENSHOT_DIR "/order-preview-panel.png"));
  form.close();
}

}  // namespace
}  // namespace halyard
