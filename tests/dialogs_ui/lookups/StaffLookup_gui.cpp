// Real-window smoke tests (Xvfb, CTest label gui): "Lookup Provider" against the loopback
// server (a name typed, Enter, F5 for the details, OK), the same with its details on a small
// screen below a panel, and "Staff Preview" with three buttons; each saves a screenshot in the
// build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include "controls_ui/ebButtons.h"
#include "controls_ui/ebframeButton.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "dialogs_ui/lookups/frmStaffPreview.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "htmlview_ui/HTMLView.h"
#include "support/FakeSettings.h"
#include "ui/UiTestSupport.h"
#include "ui/WorkAreaPanel.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {
namespace {

const TStaffFixtureRecord kSmokeFirst{
    "Jones",  "Ann", "0001234W", true,        "General Practitioner", "Harbour Clinic", "1 Quay St",
    "Sydney", "NSW", "2000",     "0299991111"};
const TStaffFixtureRecord kSmokeSecond{
    "Jones",    "Bea",   "0004567F", false,  "Cardiologist", "Bay Heart Centre",
    "9 Bay Rd", "Manly", "NSW",      "2095", "0299992222"};

class StaffSmokeTest : public TStaffLoopbackTest {};

TEST_F(StaffSmokeTest, LookupProviderFindsShowsDetailsAndAccepts) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  Script("MFQ", StaffFixtureReply({kSmokeFirst, kSmokeSecond}));
  TFrmStaffLookup dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Without a country table the search goes to all countries.
  EXPECT_EQ(dialog.comboCountry()->currentText().toStdString(), "ALL COUNTRIES");
  dialog.Edit1()->setFocus();
  QTest::keyClicks(dialog.Edit1(), "jones");
  QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
  ASSERT_EQ(dialog.HaveResults(), 1);
  EXPECT_EQ(dialog.StaffListModel()->rowCount(), 2);
  QTest::keyClick(dialog.StaffListView(), Qt::Key_F5);
  ASSERT_TRUE(dialog.P1Visible());
  QCoreApplication::processEvents();
  const QString file = QStringLiteral(HALYARD_SCREENSHOT_DIR) + "/staff_lookup.png";
  ASSERT_TRUE(dialog.grab().save(file));
  QTest::mouseClick(dialog.Buttons()->btnOKButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.SelectedSTF());
  EXPECT_EQ(dialog.SelectedSTF()->GetStaff_Name()->GetGivenName(), "Ann");
}

// On a 1024 by 768 screen below a 32-pixel panel (the root window's work area), F5's details grow
// the look-up only as far as the area left: its title bar's room and its buttons inside it. F5
// again gives the height back; closed with the details open and opened again, the look-up has
// the height it had without them. Picture staff-lookup-panel-details.png.
TEST_F(StaffSmokeTest, AboveASmallScreensPanelTheDetailsGrowWithinTheArea) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  const QRect area(0, 32, 1024, 736);
  TWorkAreaPanel panel(area);
  ASSERT_TRUE(panel.Applied()) << "the work area reached the screen";
  TRef<TFakeSettings> settings = MakeRef<TFakeSettings>();
  RunningTestFramework().FSettings = settings;
  int without = 0;
  for (const bool reopened : {false, true}) {
    SCOPED_TRACE(reopened ? "opened again" : "opened first");
    Script("MFQ", StaffFixtureReply({kSmokeFirst, kSmokeSecond}));
    auto dialog = std::make_unique<TFrmStaffLookup>();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    if (!reopened) without = dialog->height();
    EXPECT_EQ(dialog->height(), without);
    dialog->Edit1()->setFocus();
    QTest::keyClicks(dialog->Edit1(), "jones");
    QTest::keyClick(dialog->Edit1(), Qt::Key_Return);
    ASSERT_EQ(dialog->HaveResults(), 1);
    QTest::keyClick(dialog->StaffListView(), Qt::Key_F5);
    ASSERT_TRUE(dialog->P1Visible());
    // Grown, laid out again and the chosen record's page in the pane.
    ASSERT_TRUE(PumpUntil(
        [&] {
          return dialog->height() > without && dialog->HTMLViewer()->height() > 100 &&
                 dialog->HTMLViewer()->AllText().find("Jones") != std::string::npos;
        },
        5000));
    const QRect window = dialog->geometry();
    EXPECT_TRUE(area.contains(window.adjusted(-kWindowFrameRoom / 2, -kWindowTitleRoom,
                                              kWindowFrameRoom / 2,
                                              kWindowFrameRoom - kWindowTitleRoom)))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    EXPECT_EQ(ButtonOutsideScreen(*dialog), "");
    if (!reopened) {
      dialog->repaint();
      EXPECT_TRUE(SaveScreenArea(QRect(0, 0, 1024, 768), std::string(HALYARD_SCREENSHOT_DIR) +
                                                              "/staff-lookup-panel-details.png"));
      QTest::keyClick(dialog->StaffListView(), Qt::Key_F5);
      EXPECT_FALSE(dialog->P1Visible());
      EXPECT_EQ(dialog->height(), without);
      QTest::keyClick(dialog->StaffListView(), Qt::Key_F5);
      EXPECT_TRUE(dialog->P1Visible());
    }
    dialog.reset();
  }
  RunningTestFramework().FSettings = nullptr;
}

TEST_F(StaffSmokeTest, StaffPreviewShowsTheRecordAndThreeButtons) {
  if (!HasDisplay()) GTEST_SKIP() << "needs an X display (Xvfb)";
  THL7Combo reply;
  reply.LoadFromString(StaffFixtureReply({kSmokeFirst}));
  TFrmStaffPreview form;
  form.SetSTF(Supports<ISTF>(reply.HL7Decoder().GetSegment(2)));
  form.FormText()->setText(
      "The provider number 0001234W is already used by this record.\n"
      "Keep it, change it, or stop?");
  form.FraDynamicButtons()->SetupCustomButtons({"Keep", "Change", "Stop"}, 0);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  const QString file = QStringLiteral(HALYARD_SCREENSHOT_DIR) + "/staff_preview.png";
  ASSERT_TRUE(form.grab().save(file));
  QTest::mouseClick(form.FraDynamicButtons()->Buttons(1), Qt::LeftButton);
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(form.SelectedButtonIndex(), 1);
}

}  // namespace
}  // namespace halyard
