// The prescription writer's widgets follow its presenter's control state (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include "logging/ebStatusManager.h"
#include "prescribing_ui/PrescriptionWriterTestSupport.h"
#include "prescribing_ui/writer/FPrescriptionWriter.h"
#include "support/TestFramework.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST_F(TPrescriptionWriterTest, WidgetsFollowTheModes) {
  EnsureApplication();
  struct TCase {
    TPrescriptionStatusType status;
    const char* saveCaption;
    bool mainEnabled;
    bool doseReadOnly;
    bool saveBold;
  } cases[] = {
      {TPrescriptionStatusType::pstNew, "&Save and Print", true, false, false},
      {TPrescriptionStatusType::pstEdit, "&Save and Print", true, true, false},
      {TPrescriptionStatusType::pstCancel, "Cancel Prescription", false, false, true},
      {TPrescriptionStatusType::pstReissue, "Reissue Prescription", false, false, true},
  };
  for (const TCase& c : cases) {
    ReplyPack("123", R"({"Description":"Widgetol 5 mg tablet","PrescribableID":41})");
    Rx->SetPrescriptionStatusType(c.status);
    TfrmPrescriptionWriter form(nullptr, nullptr, nullptr, Rx);
    form.Presenter().ValidUsers = [] { return WriterTestUsers(); };
    auto* save = qobject_cast<QPushButton*>(form.Widget("btnSaveAndPrint"));
    ASSERT_TRUE(save);
    const int plainWidth = save->minimumWidth();
    form.Presenter().FormShow();
    EXPECT_EQ(save->text().toStdString(), c.saveCaption);
    EXPECT_EQ(save->font().bold(), c.saveBold) << c.saveCaption;
    EXPECT_EQ(save->minimumWidth() > plainWidth, c.saveBold) << c.saveCaption;
    EXPECT_EQ(form.Splitter()->isEnabled(), c.mainEnabled) << c.saveCaption;
    auto* dose = qobject_cast<QLineEdit*>(form.Widget("edtDose"));
    auto* instructions = qobject_cast<QPlainTextEdit*>(form.Widget("memoInstructions"));
    ASSERT_TRUE(dose && instructions);
    EXPECT_EQ(dose->isReadOnly(), c.doseReadOnly) << c.saveCaption;
    EXPECT_FALSE(instructions->isReadOnly()) << c.saveCaption;
    EXPECT_EQ(instructions->toPlainText().toStdString(), "One tablet daily");
    EXPECT_EQ(form.windowTitle().toStdString(), "Prescription Writer");
    EXPECT_FALSE(form.Widget("pnlAuthority")->isVisibleTo(&form));
    EXPECT_TRUE(form.Widget("pnlInteractions")->isVisibleTo(&form));
  }
}

// The writer opens with the keyboard in the medication search: the first letters typed search.
TEST_F(TPrescriptionWriterTest, TheWriterOpensWithTheSearchFocused) {
  EnsureApplication();
  ReplyPack("123", R"({"Description":"Widgetol 5 mg tablet","PrescribableID":41})");
  TfrmPrescriptionWriter form(nullptr, MakeRef<TRxPackList>(), nullptr, Rx);
  form.Presenter().ValidUsers = [] { return WriterTestUsers(); };
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QWidget* search = form.findChild<QWidget*>(QStringLiteral("edMedicationSelection"));
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == search; }, 2000))
      << (QApplication::focusWidget()
              ? QApplication::focusWidget()->objectName().toStdString()
              : std::string("no widget"))
      << " has the keyboard";
}

// The framework's log-out reaches an open writer (it is modal over the record, which hears it
// too): the prescriber list empties and the script names no prescriber.
TEST_F(TPrescriptionWriterTest, ALogOutReachesAnOpenWriter) {
  EnsureApplication();
  RunningTestFramework().FStatusManager = MakeRef<TStatusManager>();
  ReplyPack("123", R"({"Description":"Widgetol 5 mg tablet","PrescribableID":41})");
  bool loggedIn = true;
  {
    TfrmPrescriptionWriter form(nullptr, MakeRef<TRxPackList>(), nullptr, Rx);
    form.Presenter().ValidUsers = [&]() -> TRef<IHL7XCNList> {
      return loggedIn ? WriterTestUsers() : nullptr;
    };
    form.Presenter().FormShow();
    TWriterControls& c = form.Presenter().Controls();
    ASSERT_FALSE(c.cbPrescribers.Items().empty());
    loggedIn = false;
    Framework()->StatusManager()->TriggerStatusEvent(kWriterLoginStatusEvent, "Not logged in", 0,
                                                     nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.cbPrescribers.Items().empty(); }, 2000))
        << "the log-out's list";
    EXPECT_EQ(Rx->GetProviderNumber(), "");
  }
  RunningTestFramework().FStatusManager = nullptr;
}

TEST_F(TPrescriptionWriterTest, TypingWritesTheControlStateAndCodeDoesNotEcho) {
  EnsureApplication();
  TfrmPrescriptionWriter form(nullptr, MakeRef<TRxPackList>(), nullptr, Rx);
  TWriterControls& c = form.Presenter().Controls();
  int changes = 0;
  c.edtQuantity.OnChange = [&] { ++changes; };
  auto* quantity = qobject_cast<QLineEdit*>(form.Widget("edtQuantity"));
  ASSERT_TRUE(quantity);
  quantity->setText("30");
  EXPECT_EQ(c.edtQuantity.Text(), "30");
  EXPECT_EQ(changes, 1);
  c.edtQuantity.SetText("40");  // from code: the widget follows, its signal is not echoed
  EXPECT_EQ(quantity->text().toStdString(), "40");
  EXPECT_EQ(changes, 2);
  auto* ctg = qobject_cast<QCheckBox*>(form.Widget("cbCTG"));
  ASSERT_TRUE(ctg);
  ctg->setChecked(true);
  EXPECT_TRUE(c.cbCTG.Checked());
}

}  // namespace
}  // namespace halyard
