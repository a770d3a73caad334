// Real-window smoke test (Xvfb, CTest label gui): "Select Items to Request" on the loopback
// server; a patient picked through the patient look-up, two tests added from "Path", "Urgent"
// ticked and its prompt filled, notes typed, the form's screenshot saved in the build folder,
// and OK handing the order to the (fake) preview.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <cstdlib>

#include "AusPathSelectFixture.h"
#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "dialogs_ui/FOrderPrompts.h"
#include "dialogs_ui/FPatLKU.h"

namespace halyard {
namespace {

class OrderFormSmokeTest : public AusPathSelectFormTest {};

TEST_F(OrderFormSmokeTest, APatientTwoTestsAndAnUrgentPhoneGoToThePreview) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "needs an X display (Xvfb)";
  Script("QRY",
         "MSH|^~\\&|SRV|FAC||C|20240601||ADR^A19|R1|P|2.3.1\rMSA|AA|1\r"
         "PID|1||2123456701^^^AUSHIC^MC||CITIZEN^John||19700102|M|||"
         "1 Main St^^SYDNEY^NSW^2000\r");
  TfrmAusPathSelect form(nullptr, Data);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(DialogsPump([&] { return form.DeferredLoadDone(); }));
  EXPECT_TRUE(Shown.empty()) << Shown.front();

  // The patient, chosen in the look-up.
  form.fraSmallPIDEditor1->edSurname->setText(QStringLiteral("CIT"));
  AnswerNextModal([](QWidget& shown) {
    auto* dialog = qobject_cast<TfrmPatLKU*>(&shown);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog->edSearch, Qt::Key_Return);
    ASSERT_TRUE(DialogsPump([dialog] { return dialog->lvPatients->topLevelItemCount() == 1; }));
    dialog->lvPatients->setCurrentItem(dialog->lvPatients->topLevelItem(0));
    dialog->ebButtons->btnOKButton()->click();
  });
  form.fraSmallPIDEditor1->edSurname->Button()->trigger();
  ASSERT_TRUE(DialogsPump([&] { return form.HavePatient(); }));
  EXPECT_EQ(form.fraSmallPIDEditor1->edFirstname->text(), QStringLiteral("John"));

  // Two tests from "Path": the catalogue moves to the next row after each.
  QTest::mouseClick(form.tcSource, Qt::LeftButton, {}, form.tcSource->tabRect(1).center());
  ASSERT_TRUE(DialogsPump([&] { return form.HL7RequestSelector1->Count() > 2; }));
  form.HL7RequestSelector1->SetItemIndex(0);
  QTest::mouseClick(form.btnAdd, Qt::LeftButton);
  QTest::mouseClick(form.btnAdd, Qt::LeftButton);
  ASSERT_EQ(form.tlbSelected->count(), 2);
  EXPECT_EQ(form.tlbSelected->item(0)->text(), QStringLiteral("Full blood count"));
  EXPECT_EQ(form.tlbSelected->item(1)->text(), QStringLiteral("Urea, electrolytes, creatinine"));

  // "Urgent ...", phoned through.
  AnswerNextModal([](QWidget& shown) {
    auto& dialog = dynamic_cast<TfrmUrgentdialog&>(shown);
    QTest::mouseClick(dialog.cbPhone, Qt::LeftButton);
    dialog.ebPhoneNo->setFocus();
    QTest::keyClicks(dialog.ebPhoneNo, "02 9555 1234");
    QTest::mouseClick(dialog.ebButtons1->btnOKButton(), Qt::LeftButton);
    if (dialog.isVisible()) dialog.reject();
  });
  // On the box itself: the row is wider than its caption.
  QTest::mouseClick(form.cbUrgent, Qt::LeftButton, {}, QPoint(8, form.cbUrgent->height() / 2));
  EXPECT_TRUE(form.cbUrgent->isChecked());

  form.HL7RichEdit1->setFocus();
  QTest::keyClicks(form.HL7RichEdit1, QStringLiteral("Tired all the time"));
  QTest::qWait(100);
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
