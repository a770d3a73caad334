// Real-window smoke test (Xvfb, CTest label gui): "Select Items to Request" on the loopback
// server; a patient picked through the patient look-up, two tests added from "Path", "Urgent"
// ticked and its prompt filled, notes typed, the form's screenshot saved in the build folder,
// and OK handing the order to the (fake) preview.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "dialogs_ui/AusPathSelectDrive.h"

namespace halyard {
namespace {

class OrderFormSmokeTest : public AusPathSelectFormTest {};

TEST_F(OrderFormSmokeTest, APatientTwoTestsAndAnUrgentPhoneGoToThePreview) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  Script("QRY", kAusPathDrivePatientReply);
  TfrmAusPathSelect form(nullptr, Data);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(DialogsPump([&] { return form.DeferredLoadDone(); }));
  EXPECT_TRUE(Shown.empty()) << Shown.front();
  ASSERT_TRUE(DriveAPatientTwoTestsAndAnUrgentPhone(form));
  EXPECT_TRUE(form.grab().save(QStringLiteral(HALYARD_SCREENSHOT_DIR "/order_form.png")));

  ASSERT_TRUE(form.ebButtons1->btnOKButton()->isEnabled());
  QTest::mouseClick(form.ebButtons1->btnOKButton(), Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_EQ(Previewed.size(), 1u);
  const std::string& order = Previewed[0];
  EXPECT_EQ(LoopbackFieldOf(order, "PID", 5), "CITIZEN");
  EXPECT_NE(order.find("FBE^Full blood count"), std::string::npos);
  EXPECT_NE(order.find("UEC^Urea, electrolytes, creatinine"), std::string::npos);
  // Urgent: priority "S" and the number, without its blanks, as the callback phone of both.
  EXPECT_NE(order.find("|^WPN^PH^^^^0295551234|"), std::string::npos) << order;
  EXPECT_NE(order.find("|^^^^^S|"), std::string::npos);
  EXPECT_NE(order.find("Tired all the time"), std::string::npos);
  EXPECT_EQ(form.OrderMessage(), order);
}

}  // namespace
}  // namespace halyard
