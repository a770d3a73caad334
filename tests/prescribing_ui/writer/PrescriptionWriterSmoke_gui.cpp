// The prescription writer in a real window (Xvfb, CTest label gui): a new prescription of a
// synthetic pack, dose and frequency typed, RPBS chosen, a screenshot saved in the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "prescribing_ui/PrescriptionWriterTestSupport.h"
#include "prescribing_ui/writer/FPrescriptionWriter.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST_F(TPrescriptionWriterTest, WriterSmokeNewPrescription) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  EnsureApplication();
  ReplyPack("123", R"({"Description":"Widgetol 5 mg tablet","TermType":"MPP",)"
                   R"("PrescribableID":41})");
  Rx->SetPID(
      WriterTestPID("PID|1||MRN-1||Smith^John^Q^^Mr||19700305|M|||5 Side Rd^^Newtown^NSW^2042"));
  TfrmPrescriptionWriter form(nullptr, MakeRef<TRxPackList>(), nullptr, Rx);
  form.Presenter().ValidUsers = [] { return WriterTestUsers(); };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  EXPECT_EQ(form.windowTitle().toStdString(),
            "Prescription for [PATIENT: Mr John Q Smith] [DOB: " + WriterTestBirthText() + "]");

  auto* dose = qobject_cast<QLineEdit*>(form.Widget("edtDose"));
  ASSERT_TRUE(dose);
  QTest::keyClicks(dose, "1 tablet");
  auto* frequency = qobject_cast<QComboBox*>(form.Widget("edtFrequency"));
  ASSERT_TRUE(frequency && frequency->lineEdit());
  EXPECT_EQ(frequency->count(), 36);
  QTest::keyClicks(frequency->lineEdit(), "BD");
  auto* rpbs = qobject_cast<QRadioButton*>(form.Widget("rbRPBS"));
  ASSERT_TRUE(rpbs);
  QTest::mouseClick(rpbs, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const TWriterControls& bound = form.Presenter().Controls();
        return bound.edtDose.Text() == "1 tablet" && bound.edtFrequency.Text() == "BD" &&
               bound.rbRPBS.Checked();
      },
      10000))
      << "the typed dose, frequency and the chosen scheme in the presenter";

  TWriterControls& c = form.Presenter().Controls();
  EXPECT_EQ(c.edtDose.Text(), "1 tablet");
  EXPECT_EQ(c.edtFrequency.Text(), "BD");
  EXPECT_TRUE(c.rbRPBS.Checked());
  EXPECT_FALSE(c.rbPBS.Checked());
  EXPECT_EQ(c.cbPrescribers.ItemIndex(), 0);

  const std::string path = std::string(HALYARD_SCREENSHOT_DIR) + "/prescription_writer.png";
  ASSERT_TRUE(form.grab().save(QString::fromStdString(path)));
  form.reject();
}

}  // namespace
}  // namespace halyard
